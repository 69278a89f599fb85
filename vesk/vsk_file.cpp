/*
 * Serializes item records into the .vsk byte layout and parses them back. WriteVsk drives a Writer
 * that appends each field little-endian in record order. ReadVsk drives a Reader that walks the
 * same fields in the same order; the first short read sticks and makes every later read return
 * zero. ReadVsk bounds the item count before it reserves space, reads each whole record, and only
 * then checks the version, kind and marker.
 */
#include "vesk/vsk_file.h"

#include <QtEndian>
#include <cstring>
#include <optional>

namespace vesk {
namespace {

// The smallest item on disk: the client-item record with empty texts and
// blobs, then the CRectItem record.
constexpr qsizetype kSmallestItem = 2 + 1 + 4 * 4 + 2 + 2 * 4 + 4 * 8;

class Writer {
 public:
  void Word(quint16 v) { Put(qToLittleEndian(v)); }
  void Byte(quint8 v) { bytes_.append(static_cast<char>(v)); }
  void Dword(quint32 v) { Put(qToLittleEndian(v)); }
  void Int(qint32 v) { Put(qToLittleEndian(v)); }
  void Blob(const QByteArray& b) {
    Dword(static_cast<quint32>(b.size()));
    bytes_.append(b);
  }
  void String(const QString& s) { Blob(s.toUtf8()); }
  void Size(QSize s) {
    Int(s.width());
    Int(s.height());
  }
  QByteArray Bytes() const { return bytes_; }

 private:
  template <class T>
  void Put(T v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  QByteArray bytes_;
};

// Reads with every length checked against what is left; the first failure
// sticks and every later read gives zeros.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes) : bytes_(bytes) {}

  quint16 Word() { return Get<quint16>(); }
  quint8 Byte() { return Get<quint8>(); }
  quint32 Dword() { return Get<quint32>(); }
  qint32 Int() { return Get<qint32>(); }
  // The length is checked before any copy, so a corrupt length cannot make the read run past the
  // end or allocate more than is left.
  QByteArray Blob() {
    const quint32 n = Dword();
    // Compared as 64-bit so that a length near 4 GiB is rejected rather than wrapping; an earlier
    // failure also ends here.
    if (failed_ || n > static_cast<quint64>(Left())) {
      failed_ = true;
      return {};
    }
    QByteArray b = bytes_.mid(at_, n);
    at_ += n;
    return b;
  }
  QString String() { return QString::fromUtf8(Blob()); }
  QSize Size() {
    const qint32 w = Int();
    // The width is read first, matching Writer::Size, which writes width then height.
    return {w, Int()};
  }
  qsizetype Left() const { return bytes_.size() - at_; }
  bool Failed() const { return failed_; }

 private:
  template <class T>
  T Get() {
    if (failed_ || Left() < static_cast<qsizetype>(sizeof(T))) {
      failed_ = true;
      return T{};
    }
    T v;
    // memcpy reads from any offset, whatever the alignment of the buffer.
    std::memcpy(&v, bytes_.constData() + at_, sizeof v);
    at_ += sizeof v;
    return qFromLittleEndian(v);
  }
  // Only a reference is kept, so the array passed in must outlive the Reader.
  const QByteArray& bytes_;
  qsizetype at_ = 0;
  bool failed_ = false;
};

// Returns ok false with no items, so a caller sees the message and nothing that was partly read.
VskReadResult Failure(const char* message) {
  VskReadResult r;
  r.message = QString::fromLatin1(message);
  return r;
}

}  // namespace

QByteArray WriteVsk(const std::vector<ItemRecord>& items) {
  Writer w;
  w.Word(kVskMagic);
  w.Dword(static_cast<quint32>(items.size()));
  for (const ItemRecord& item : items) {
    const ClientItem& c = item.client;
    w.Word(kClientItemVersion);
    w.Byte(static_cast<quint8>(c.kind));
    w.String(c.progId);
    w.String(c.linkPath);
    w.Blob(c.data);
    w.Blob(c.picture);
    const RectFields& r = item.rect;
    w.Word(kRectItemMarker);
    w.Int(r.position.x());
    w.Int(r.position.y());
    w.Size(r.contentSize);
    w.Size(r.naturalExtent);
    w.Size(r.extent);
    w.Size(r.pictureSize);
  }
  return w.Bytes();
}

VskReadResult ReadVsk(const QByteArray& bytes) {
  Reader in(bytes);
  // Fewer than two bytes gives "unexpected format"; a readable word that is not the magic gives
  // "failed to open".
  if (in.Word() != kVskMagic) return Failure(in.Failed() ? kMsgUnexpectedFormat : kMsgFailedToOpen);
  const quint32 count = in.Dword();
  // Each item needs at least 61 bytes, so with 610 bytes left a count above 10 is rejected before
  // reserve() can allocate for it.
  if (in.Failed() || count > static_cast<quint64>(in.Left() / kSmallestItem))
    return Failure(kMsgUnexpectedFormat);
  VskReadResult result;
  result.items.reserve(count);
  for (quint32 i = 0; i < count; ++i) {
    ItemRecord item;
    ClientItem& c = item.client;
    const quint16 version = in.Word();
    // A newer version is rejected at once, before its possibly different fields are read; a failed
    // read gives version 0 and is caught later.
    if (!in.Failed() && version > kClientItemVersion) return Failure(kMsgNewerVersion);
    const quint8 kind = in.Byte();
    // Any value other than 1 becomes Embedded here; values above 1 are rejected after the record
    // is read.
    c.kind = kind == 1 ? ItemKind::Linked : ItemKind::Embedded;
    c.progId = in.String();
    c.linkPath = in.String();
    c.data = in.Blob();
    c.picture = in.Blob();
    RectFields& r = item.rect;
    const quint16 marker = in.Word();
    r.position.setX(in.Int());
    r.position.setY(in.Int());
    r.contentSize = in.Size();
    r.naturalExtent = in.Size();
    r.extent = in.Size();
    r.pictureSize = in.Size();
    // A record cut short anywhere fails as a whole, so no partly read item is kept.
    if (in.Failed()) return Failure(kMsgUnexpectedFormat);
    // The marker is checked once the record is read, as the framework does.
    if (marker != kRectItemMarker || version == 0 || kind > 1) return Failure(kMsgFailedToOpen);
    result.items.push_back(std::move(item));
  }
  result.ok = true;
  return result;
}

}  // namespace vesk
