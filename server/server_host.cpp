#include "server/server_host.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "acquire/ui/digitizing.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_view.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"

namespace tracemont {

ServerHost::ServerHost(CMainDoc& doc, QString programFolder, std::function<bool()> hasClients,
                       QObject* parent)
    : QObject(parent),
      doc_(doc),
      programFolder_(std::move(programFolder)),
      hasClients_(std::move(hasClients)) {}

ServerHost::~ServerHost() {
  if (frame_) frame_->removeEventFilter(this);
}

CMainFrame& ServerHost::MakeFrame() {
  if (!frame_) {
    settings_ = std::make_unique<AppSettings>();
    frame_ = std::make_unique<CMainFrame>(doc_, *settings_, programFolder_);
    frame_->installEventFilter(this);
  }
  return *frame_;
}

bool ServerHost::Visible() const { return frame_ && frame_->isVisible(); }

void ServerHost::SetVisible(bool visible) {
  if (!visible) {
    if (frame_) frame_->hide();
    userControl_ = false;
    return;
  }
  CMainFrame& frame = MakeFrame();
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
  if (hasClients_ && hasClients_()) {
    // The clients keep their document: the window only goes away.
    frame_->hide();
    userControl_ = false;
    event->ignore();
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
