#include "vesk/rect_item.h"

#include <QFileInfo>
#include <algorithm>

#include "automation/dispatch_codes.h"
#include "vesk/plot_commands.h"

namespace vesk {
namespace {

// Beyond these a position or size comes from a damaged file: the page is
// 800 x 1050 and items live on or near it.
constexpr int kFarthest = 1000000;
constexpr int kLargestSize = 100000;      // logical units, about 25 m
constexpr int kLargestExtent = 25400000;  // the same in 0.01 mm
// Changes of a plot come in bursts (every point a client adds): the
// picture is asked for once the burst is over.
constexpr int kRefreshDelayMs = 150;
// The resolution pictures are drawn at: pixels of a screen at 100 %.
constexpr int kPictureDpi = 96;

QSize Bounded(QSize s, int largest) {
  return {std::clamp(s.width(), 0, largest), std::clamp(s.height(), 0, largest)};
}

bool Valid(QSize s) { return s.width() > 0 && s.height() > 0; }

}  // namespace

QSize ExtentToLogical(QSize extent) {
  return {std::max(1, extent.width() * 10 / 254), std::max(1, extent.height() * 10 / 254)};
}

CRectItem::CRectItem(ItemRecord record, QObject* parent)
    : QObject(parent), record_(std::move(record)) {
  RectFields& r = record_.rect;
  r.position = QPoint(std::clamp(r.position.x(), -kFarthest, kFarthest),
                      std::clamp(r.position.y(), -kFarthest, kFarthest));
  r.extent = Bounded(r.extent, kLargestExtent);
  r.naturalExtent = Bounded(r.naturalExtent, kLargestExtent);
  r.pictureSize = Bounded(r.pictureSize, kLargestSize);
  r.contentSize = Bounded(r.contentSize, kLargestSize);
  if (!Valid(r.contentSize))
    r.contentSize = Valid(r.extent) ? ExtentToLogical(r.extent) : QSize(100, 100);
  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshDelayMs);
  connect(&refresh_, &QTimer::timeout, this, [this] { RefreshLater(); });
  connect(&linkWatch_, &QFileSystemWatcher::fileChanged, this, [this] {
    // A save replaces the file: look again once it is complete.
    QTimer::singleShot(300, this, [this] { LinkedFileChanged(); });
  });
  if (IsLinked()) WatchLink();
}

CRectItem::~CRectItem() {
  blockSignals(true);
  Release();
}

QRect CRectItem::PageRect() const {
  const RectFields& r = record_.rect;
  return {r.position.x(), -r.position.y(), r.contentSize.width(), r.contentSize.height()};
}

void CRectItem::MoveTo(QPoint pageTopLeft) {
  record_.rect.position = QPoint(std::clamp(pageTopLeft.x(), -kFarthest, kFarthest),
                                 -std::clamp(pageTopLeft.y(), -kFarthest, kFarthest));
  emit Updated();
}

void CRectItem::Resize(QSize logical) {
  RectFields& r = record_.rect;
  r.contentSize = QSize(std::clamp(logical.width(), 1, kLargestSize),
                        std::clamp(logical.height(), 1, kLargestSize));
  r.extent = QSize(r.contentSize.width() * 254 / 10, r.contentSize.height() * 254 / 10);
  emit Updated();
}

void CRectItem::SetExtent(QSize extent) {
  RectFields& r = record_.rect;
  r.extent = QSize(std::clamp(extent.width(), 1, kLargestExtent),
                   std::clamp(extent.height(), 1, kLargestExtent));
  r.contentSize = ExtentToLogical(r.extent);
  emit Updated();
}

bool CRectItem::RestoreSize() {
  if (!Valid(record_.rect.naturalExtent)) return false;
  SetExtent(record_.rect.naturalExtent);
  return true;
}

QSize CRectItem::PictureSize() const {
  const QSize s = record_.rect.contentSize;
  return {std::max(1, s.width() * kPictureDpi / 100), std::max(1, s.height() * kPictureDpi / 100)};
}

// --- the server -------------------------------------------------------------------------

void CRectItem::Adopt(std::unique_ptr<tracemont::CreatedItem> made) {
  made_ = std::move(made);
  unavailable_ = false;
  connect(made_->item.get(), &tracemont::ItemProxy::Changed, this, [this] { ServerChanged(); });
  connect(made_->item.get(), &tracemont::ItemProxy::Gone, this, [this] { ServerGone(); });
}

bool CRectItem::Run(QString* error) {
  if (made_) return true;
  auto made = std::make_unique<tracemont::CreatedItem>(tracemont::CreateItem(ProgId()));
  if (!made->item) {
    if (error) *error = made->error;
    return false;
  }
  const ClientItem& c = record_.client;
  bool loaded = true;
  if (IsLinked())
    loaded = made->item->LinkTo(c.linkPath, error);
  else if (!c.data.isEmpty())
    loaded = made->item->LoadItem(c.data, error);
  // Unreadable data: the server goes again and the item keeps its picture.
  if (!loaded) return false;
  Adopt(std::move(made));
  emit Updated();
  return true;
}

bool CRectItem::CreateNew(QString* error) {
  auto made = std::make_unique<tracemont::CreatedItem>(tracemont::CreateItem(ProgId()));
  if (!made->item) {
    if (error) *error = made->error;
    return false;
  }
  Adopt(std::move(made));
  if (!UpdateNow()) {
    if (error) *error = QStringLiteral("the new object did not answer");
    return false;
  }
  RestoreSize();
  UpdateNow();  // the picture at the object's own size
  return true;
}

bool CRectItem::UpdateNow() {
  if (!made_) return false;
  tracemont::ItemProxy& server = *made_->item;
  const std::optional<QSize> extent = server.Extent();
  if (!extent) return false;
  record_.rect.naturalExtent = Bounded(*extent, kLargestExtent);
  if (!IsLinked()) {
    const std::optional<QByteArray> data = server.SaveItem();
    if (!data) return false;
    record_.client.data = *data;
  }
  const std::optional<QByteArray> picture = server.Picture(PictureSize());
  if (!picture) return false;
  record_.client.picture = *picture;
  record_.rect.pictureSize = PictureSize();
  emit Updated();
  return true;
}

void CRectItem::ServerChanged() {
  if (!IsLinked()) emit Modified();
  refresh_.start();
}

void CRectItem::RefreshLater() {
  if (!made_) return;
  const QSize size = PictureSize();
  made_->item->PictureLater(size, [this, size](std::optional<QByteArray> svg) {
    if (!svg || svg->isEmpty()) return;
    record_.client.picture = *svg;
    record_.rect.pictureSize = size;
    emit Updated();
  });
  if (!IsLinked()) {
    // The last data is kept, so that a server that dies loses nothing the
    // user already saw.
    made_->item->SaveItemLater([this](std::optional<QByteArray> data) {
      if (data && !data->isEmpty()) record_.client.data = *data;
    });
  }
  // The user may have closed the server's own window.
  if (open_)
    made_->object->InvokeLater(dispid::kVisible, tracemont::invoke::kPropertyGet, {}, this,
                               [this](const tracemont::CallResult& visible) {
                                 if (!visible.ok || visible.value.Int() != 0 || !open_) return;
                                 open_ = false;
                                 emit Updated();
                               });
}

void CRectItem::ServerGone() {
  if (!made_) return;
  unavailable_ = true;
  open_ = false;
  inPlace_ = false;
  refresh_.stop();
  // The proxies go once the signal that told of it is over.
  auto gone = std::shared_ptr<tracemont::CreatedItem>(made_.release());
  QTimer::singleShot(0, this, [gone] {});
  emit ServerLost();
  emit Updated();
}

void CRectItem::Release() {
  EndInPlace();
  refresh_.stop();
  made_.reset();
  open_ = false;
}

bool CRectItem::ShowOpen(QString* error) {
  if (!Run(error)) return false;
  if (inPlace_) EndInPlace();
  if (!made_->item->ShowOpen(error)) return false;
  open_ = true;
  emit Updated();
  return true;
}

bool CRectItem::EmbedInto(quint64 window) {
  QString error;
  if (!Run(&error) || !made_->item->EmbedInto(window)) return false;
  inPlace_ = true;
  open_ = false;
  emit Updated();
  return true;
}

void CRectItem::EndInPlace() {
  if (!inPlace_) return;
  inPlace_ = false;
  if (made_) {
    made_->item->EmbedInto(0);
    refresh_.start();
  }
  emit Updated();
}

// --- links ---------------------------------------------------------------------------

void CRectItem::WatchLink() {
  const QString path = record_.client.linkPath;
  if (!path.isEmpty() && QFileInfo::exists(path) && !linkWatch_.files().contains(path))
    linkWatch_.addPath(path);
}

void CRectItem::LinkedFileChanged() {
  WatchLink();
  if (!QFileInfo::exists(record_.client.linkPath)) return;
  // The server's own window saved the file: its signals showed the change.
  if (open_) return;
  const bool wasRunning = Running();
  QString error;
  if (wasRunning) {
    if (!made_->item->LinkTo(record_.client.linkPath, &error)) return;
  } else if (!Run(&error)) {
    return;
  }
  UpdateNow();
  // A link is drawn from its file; no server stays for it.
  if (!wasRunning) Release();
}

}  // namespace vesk
