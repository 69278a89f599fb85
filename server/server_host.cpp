#include "server/server_host.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "acquire/ui/digitizing.h"
#include "app/ui/main_view.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/foreign_window.h"

namespace tracemont {
namespace {

// How often an in-place plot looks at its container's window size.
constexpr int kSizeWatchMs = 100;

}  // namespace

ServerHost::ServerHost(CMainDoc& doc, QString programFolder, std::function<bool()> hasClients,
                       QObject* parent)
    : QObject(parent),
      doc_(doc),
      programFolder_(std::move(programFolder)),
      hasClients_(std::move(hasClients)) {
  connect(&sizeWatch_, &QTimer::timeout, this, [this] { FollowContainerSize(); });
}

ServerHost::~ServerHost() {
  EndInPlace();
  DropFrame();
}

CMainFrame& ServerHost::MakeFrame(FrameRole role) {
  if (frame_ && frame_->Role() != role) {
    if (InPlaceActive())
      EndInPlace();
    else
      DropFrame();
  }
  if (!frame_) {
    if (!settings_) settings_ = std::make_unique<AppSettings>();
    frame_ = std::make_unique<CMainFrame>(doc_, *settings_, programFolder_, nullptr, role);
    frame_->installEventFilter(this);
    connect(frame_.get(), &CMainFrame::ContainerUpdateRequested, this,
            &ServerHost::ContainerUpdateRequested);
    if (role == FrameRole::Standalone && !linkedPath_.isEmpty()) frame_->AdoptPath(linkedPath_);
  }
  return *frame_;
}

void ServerHost::DropFrame() {
  if (!frame_) return;
  frame_->removeEventFilter(this);
  frame_.reset();
}

bool ServerHost::Visible() const { return frame_ && frame_->isVisible() && !InPlaceActive(); }

void ServerHost::SetVisible(bool visible) {
  if (!visible) {
    if (frame_ && !InPlaceActive()) frame_->hide();
    userControl_ = false;
    return;
  }
  CMainFrame& frame = MakeFrame(windowRole_);
  if (!frame.isVisible()) frame.ShowWithSavedPlacement();
  frame.raise();
  frame.activateWindow();
  userControl_ = true;
}

void ServerHost::NewDocument() {
  if (frame_)
    frame_->NewFile();
  else
    doc_.NewDocument();
}

bool ServerHost::OpenDocumentFile(const std::string& path) {
  const QString file = QString::fromStdString(path);
  if (frame_) return frame_->OpenFile(file, false);
  return doc_.Open(path).ok;
}

FileResult ServerHost::LoadArchive(std::span<const std::uint8_t> bytes) {
  linkedPath_.clear();
  windowRole_ = FrameRole::Opened;
  return doc_.OpenArchive(bytes);
}

FileResult ServerHost::OpenLinkedFile(const QString& path) {
  FileResult opened = doc_.Open(path.toStdString());
  linkedPath_ = opened.ok ? QFileInfo(path).absoluteFilePath() : QString();
  // A linked plot is edited as its file, in the program's own window.
  windowRole_ = FrameRole::Standalone;
  if (frame_ && frame_->Role() == FrameRole::Standalone) frame_->AdoptPath(linkedPath_);
  return opened;
}

void ServerHost::ShowOpen() {
  CMainFrame& frame = MakeFrame(windowRole_);
  if (!frame.isVisible()) frame.ShowWithSavedPlacement();
  frame.raise();
  frame.activateWindow();
}

bool ServerHost::EmbedInto(unsigned long long window) {
  if (window == 0) {
    EndInPlace();
    return true;
  }
  if (!CanEmbedInForeignWindows()) return false;
  if (frame_ && frame_->isVisible() && !InPlaceActive()) return false;
  const std::optional<QSize> size = ForeignWindowSize(window);
  if (!size) return false;
  if (InPlaceActive() && inPlaceWindow_ == window) {
    FollowContainerSize();
    return true;
  }
  EndInPlace();
  std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(window)));
  if (!host) return false;
  CMainFrame& frame = MakeFrame(FrameRole::InPlace);
  frame.winId();
  frame.windowHandle()->setParent(host.get());
  frame.move(0, 0);
  frame.resize(*size);
  frame.show();
  inPlaceHost_ = std::move(host);
  inPlaceWindow_ = window;
  sizeWatch_.start(kSizeWatchMs);
  return true;
}

void ServerHost::EndInPlace() {
  if (!inPlaceHost_) return;
  sizeWatch_.stop();
  // The frame is a child of the container's window: it goes first.
  DropFrame();
  inPlaceHost_.reset();
  inPlaceWindow_ = 0;
}

void ServerHost::FollowContainerSize() {
  if (!frame_ || !InPlaceActive()) return;
  const std::optional<QSize> size = ForeignWindowSize(inPlaceWindow_);
  if (!size) {
    // The container's window is gone.
    EndInPlace();
    return;
  }
  if (frame_->size() != *size) frame_->resize(*size);
}

void ServerHost::Quit() {
  quitting_ = true;
  if (frame_ && frame_->isVisible()) frame_->close();
  emit QuitRequested();
}

CPlotDot* ServerHost::DigitizePicture(const DigitizeStyle& style) {
  // The resolution of the window's view, else of the screen it would open on.
  int dpiX = 96, dpiY = 96;
  if (frame_ && frame_->View()) {
    dpiX = frame_->View()->PixelsPerInchX();
    dpiY = frame_->View()->PixelsPerInchY();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    dpiX = static_cast<int>(screen->logicalDotsPerInchX());
    dpiY = static_cast<int>(screen->logicalDotsPerInchY());
  }
  return tracemont::DigitizePicture(doc_, style, dpiX, dpiY, nullptr);
}

bool ServerHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched != frame_.get() || event->type() != QEvent::Close || quitting_)
    return QObject::eventFilter(watched, event);
  if (InPlaceActive()) {
    // Only the container ends in-place editing.
    event->ignore();
    return true;
  }
  if (hasClients_ && hasClients_()) {
    // The clients keep their document: the window only goes away, once a
    // linked plot's file has been saved if the user wants it.
    if (!linkedPath_.isEmpty() && !frame_->MaybeSave()) {
      event->ignore();
      return true;
    }
    frame_->hide();
    userControl_ = false;
    event->ignore();
    emit ContainerUpdateRequested();
    return true;
  }
  // The window handles the close (it may ask to save, and the user may
  // cancel); whether it went is seen once it has.
  QTimer::singleShot(0, this, [this] {
    if (frame_ && !frame_->isVisible()) {
      userControl_ = false;
      emit WindowClosed();
    }
  });
  return false;
}

}  // namespace tracemont
