// The .vsk container document on disk (little-endian):
//
//   WORD magic 3503 (0x0DAF)
//   DWORD item count, then for each item
//     the client-item record:  WORD version (1); BYTE kind (0 embedded,
//       1 linked); STRING class (the programmatic identifier); STRING link
//       (the linked file, empty when embedded); BLOB data (the embedded
//       plot's archive, the bytes of its .tmr file; empty when linked or
//       blank); BLOB picture (the cached SVG picture)
//     the CRectItem record: WORD marker 21760 (0x5500); INT x; INT y; then
//       the four sizes (INT width, INT height each) in the order first,
//       third, second, fourth of their declaration
//   STRING and BLOB: DWORD byte count, then the bytes (UTF-8 for STRING).
//
// The same bytes with one item are the private clipboard format
// "Vesk Item Data".
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

namespace vesk {

inline constexpr quint16 kVskMagic = 3503;
inline constexpr quint16 kRectItemMarker = 21760;
inline constexpr quint16 kClientItemVersion = 1;

// The messages of documents that cannot be read or written.
inline constexpr char kMsgFailedToOpen[] = "Failed to open document.";
inline constexpr char kMsgUnexpectedFormat[] = "Unexpected file format.";
inline constexpr char kMsgFailedToSave[] = "Failed to save document.";
inline constexpr char kMsgNewerVersion[] =
    "The document holds an item written by a newer version of Vesk; it cannot be read here.";

enum class ItemKind : quint8 { Embedded = 0, Linked = 1 };

// What the framework keeps of an embedded or linked object.
struct ClientItem {
  QString progId;
  ItemKind kind = ItemKind::Embedded;
  QString linkPath;
  QByteArray data;
  QByteArray picture;

  // Nothing to restore the object from: an embedding without data, a link
  // without a file.
  bool Blank() const { return kind == ItemKind::Embedded ? data.isEmpty() : linkPath.isEmpty(); }
};

// CRectItem's own fields, in declared order.
struct RectFields {
  // Top left corner on the page (logical units of 0.01 inch, y up).
  QPoint position{10, -10};
  // The rectangle's width and height on the page (logical units).
  QSize contentSize;
  // The same rectangle in 0.01 mm, as it was set (so that an extent set by
  // a command survives the rounding to logical units).
  QSize extent;
  // The object's own extent (0.01 mm): "Restore the size" returns to it.
  QSize naturalExtent;
  // The pixel size the cached picture was drawn at.
  QSize pictureSize;
};

struct ItemRecord {
  ClientItem client;
  RectFields rect;
};

struct VskReadResult {
  bool ok = false;
  QString message;  // for the user when not ok
  std::vector<ItemRecord> items;
};

QByteArray WriteVsk(const std::vector<ItemRecord>& items);
// Never throws and never allocates much more than `bytes` holds: counts and
// lengths are checked against what is left.
VskReadResult ReadVsk(const QByteArray& bytes);

}  // namespace vesk
