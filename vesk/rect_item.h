// CRectItem: one embedded or linked object of a Vesk document, shown as a
// rectangle on the page. It keeps what the file keeps (vsk_file.h: the
// class, the plot's archive or the linked file, the cached picture, the
// position and sizes) and, while it is in use, the server process that
// edits and draws it (a document server started for this item alone).
//
// The cached picture is what the page shows whenever no server runs, so a
// document shows its plots without starting any. A server that ends while
// in use leaves the picture and the last data it sent, and the item is
// marked unavailable until it is used again.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <memory>

#include "platform/client/item_proxy.h"
#include "vesk/vsk_file.h"

namespace vesk {

// The class Vesk drives through its three commands.
inline constexpr char kTracemontClass[] = "Tracemont.Document";
inline constexpr char kSpreadsheetClass[] = "Excel.sheet";

// Logical units (0.01 inch) of an extent in 0.01 mm, as the page shows it.
QSize ExtentToLogical(QSize extent);

class CRectItem : public QObject {
  Q_OBJECT

 public:
  // Sizes and position are kept within the page's reach (a hostile file
  // cannot make them overflow).
  explicit CRectItem(ItemRecord record, QObject* parent = nullptr);
  ~CRectItem() override;

  const ItemRecord& Record() const { return record_; }
  const QString& ProgId() const { return record_.client.progId; }
  bool IsTracemont() const { return ProgId() == QLatin1String(kTracemontClass); }
  bool IsLinked() const { return record_.client.kind == ItemKind::Linked; }
  bool Blank() const { return record_.client.Blank(); }

  // The rectangle on the page in logical units with y growing downwards
  // (the stored position has y up).
  QRect PageRect() const;
  void MoveTo(QPoint pageTopLeft);
  // A new size on the page (logical units); the extent follows.
  void Resize(QSize logical);
  // A new extent (0.01 mm); the size on the page follows.
  void SetExtent(QSize extent);
  // Back to the object's own extent; false when it has none.
  bool RestoreSize();

  // --- the server ---
  bool Running() const { return made_ != nullptr; }
  bool Unavailable() const { return unavailable_; }
  // Opened for editing in the server's own window.
  bool Open() const { return open_; }
  bool InPlace() const { return inPlace_; }
  // Starts the server when none runs and gives it the item's data. False,
  // with the reason in `error`, when the class is not registered, the server
  // cannot start or cannot read the data.
  bool Run(QString* error);
  // A new object of the class: the server started, the picture, size and
  // data taken from it. False with the reason.
  bool CreateNew(QString* error);
  // The automation interface (null when not running).
  tracemont::DispatchProxy* Automation() const { return made_ ? made_->object.get() : nullptr; }
  // Open editing in the server's window.
  bool ShowOpen(QString* error);
  // In-place editing inside `window`; false when the server cannot do it.
  bool EmbedInto(quint64 window);
  void EndInPlace();
  // Takes the data, picture and extent from the server now (after a
  // command, before saving). False when the server did not answer.
  bool UpdateNow();
  // Stops using the server (it ends when no one else holds it).
  void Release();
  // The server for this item, or null.
  const tracemont::CreatedItem* Server() const { return made_.get(); }

 signals:
  // The picture, the size or the state changed: repaint.
  void Updated();
  // The object changed in its server: the container's document changed.
  void Modified();
  // The server ended while in use.
  void ServerLost();

 private:
  void Adopt(std::unique_ptr<tracemont::CreatedItem> made);
  void ServerChanged();
  void RefreshLater();
  void ServerGone();
  void WatchLink();
  void LinkedFileChanged();
  // The pixel size pictures are asked for.
  QSize PictureSize() const;

  ItemRecord record_;
  std::unique_ptr<tracemont::CreatedItem> made_;
  bool unavailable_ = false;
  bool open_ = false;
  bool inPlace_ = false;
  QTimer refresh_;
  QFileSystemWatcher linkWatch_;
};

}  // namespace vesk
