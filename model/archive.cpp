/*
 * Reads and writes a plot document as a tagged binary archive made of little-endian numbers,
 * length-prefixed strings in code page 1251 or UTF-16, counted arrays, and a class table. In that
 * table each object is announced by a tag that names a new class or an earlier one. WriteDocument
 * and ReadDocument walk the same fixed order: header, visual settings, axes, four object lists,
 * editor, distribution settings and legend. Each plot object writes its own fields before its
 * base's. ArchiveReader gates fields by file version, bounds counts by the bytes left, and throws
 * ArchiveError on data it cannot use.
 */
#include "model/archive.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#include "base/cp1251.h"
#include "model/object_ids.h"

namespace tracemont {
namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Plot coordinates read from files are kept within this range.
constexpr std::int64_t kCoordLimit = 1'000'000'000;
// Font faces are taken into font records of 32 characters with terminator.
constexpr std::size_t kFaceLength = 31;

// Reference tags.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigObjectTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint32_t kBigIndex = 0x7FFF;
constexpr std::uint16_t kWideMarker = 0xFFFE;

constexpr std::string_view kSeriesClass = "CPlotDot";
constexpr std::string_view kAreaClass = "CPlotClip";
constexpr std::string_view kFunctionClass = "CPlotFunc";
constexpr std::string_view kCommentaryClass = "CPlotText";

bool IsPlotClass(std::string_view name) {
  return name == kSeriesClass || name == kAreaClass || name == kFunctionClass ||
         name == kCommentaryClass;
}

// Widens to 64 bits for the clamp; a stored 2000000000 comes back as 1000000000.
int ClampCoord(std::int32_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

template <class T>
T FromLittle(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  if constexpr (std::is_same_v<T, double>)
    return std::bit_cast<double>(v);
  else
    return static_cast<T>(v);
}

template <class T>
void ToLittle(T value, std::uint8_t* p) {
  std::uint64_t v = 0;
  if constexpr (std::is_same_v<T, double>)
    v = std::bit_cast<std::uint64_t>(value);
  else
    v = static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// New memory costs a page fault per page on first touch; for the big
// arrays of a document, large pages make that a few hundred faults instead
// of tens of thousands. Only advice: nothing changes where it is not taken.
void AdviseLargePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  // Rounds the start up and the end down to 2 MiB boundaries, so only whole large pages inside the
  // buffer are advised. For a 5 MiB buffer at 0x1000, begin is 0x200000 and end is 0x400000: one
  // large page. A buffer with no aligned 2 MiB stretch, an empty one included, gets no call.
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kLarge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

// --- errors ------------------------------------------------------------------------

ArchiveError::ArchiveError(Kind kind, const std::string& detail)
    : std::runtime_error(detail), kind_(kind) {}

// Generic errors, such as a wrong magic word, give the failed-to-open message; every other kind
// gives the unexpected-format one.
const char* ArchiveError::UserMessage() const {
  return kind_ == Kind::Generic ? kMsgFailedToOpen : kMsgUnexpectedFormat;
}

// --- writer ------------------------------------------------------------------------

void ArchiveWriter::Byte(std::uint8_t v) { Raw(&v, 1); }

void ArchiveWriter::Word(std::uint16_t v) {
  std::uint8_t b[2];
  ToLittle(v, b);
  Raw(b, 2);
}

void ArchiveWriter::Dword(std::uint32_t v) {
  std::uint8_t b[4];
  ToLittle(v, b);
  Raw(b, 4);
}

void ArchiveWriter::Int(std::int32_t v) { Dword(static_cast<std::uint32_t>(v)); }

void ArchiveWriter::Double(double v) {
  std::uint8_t b[8];
  ToLittle(v, b);
  Raw(b, 8);
}

void ArchiveWriter::RectItem(const Rect& r) {
  Int(r.left);
  Int(r.top);
  Int(r.right);
  Int(r.bottom);
}

void ArchiveWriter::PointItem(Point p) {
  Int(p.x);
  Int(p.y);
}

void ArchiveWriter::LengthPrefix(std::uint64_t n) {
  // Lengths below 0xFF take one byte. Lengths up to 0xFFFD take a 0xFF byte and a word, and larger
  // ones take 0xFF, 0xFFFF and a dword. 0xFFFE is never written as a length because the reader
  // takes it as the wide marker. For 300 the bytes are FF 2C 01.
  if (n < 0xFF) {
    Byte(static_cast<std::uint8_t>(n));
    return;
  }
  Byte(0xFF);
  if (n < 0xFFFE) {
    Word(static_cast<std::uint16_t>(n));
    return;
  }
  if (n > 0xFFFFFFFFull) throw ArchiveError(ArchiveError::Kind::BadCount, "string too long");
  Word(0xFFFF);
  Dword(static_cast<std::uint32_t>(n));
}

void ArchiveWriter::String(std::string_view utf8) {
  // The single-byte form is chosen whenever Utf8ToCp1251 succeeds.
  if (const auto bytes = Utf8ToCp1251(utf8)) {
    LengthPrefix(bytes->size());
    Raw(bytes->data(), bytes->size());
    return;
  }
  // The wide form keeps characters the code page has no byte for.
  const std::u16string units = Utf8ToUtf16(utf8);
  // The wide form is 0xFF, then the marker 0xFFFE, then the length in UTF-16 units in the usual
  // prefix form, then the units little-endian.
  Byte(0xFF);
  Word(kWideMarker);
  LengthPrefix(units.size());
  std::vector<std::uint8_t> raw(units.size() * 2);
  for (std::size_t i = 0; i < units.size(); ++i) ToLittle<std::uint16_t>(units[i], &raw[2 * i]);
  Raw(raw.data(), raw.size());
}

void ArchiveWriter::Count(std::uint64_t n) {
  // Counts below 0xFFFF fit in a word; larger ones are 0xFFFF followed by a dword, so 70000 is
  // written as FF FF 70 11 01 00.
  if (n < 0xFFFF) {
    Word(static_cast<std::uint16_t>(n));
    return;
  }
  if (n > 0xFFFFFFFFull) throw ArchiveError(ArchiveError::Kind::BadCount, "array too long");
  Word(0xFFFF);
  Dword(static_cast<std::uint32_t>(n));
}

void ArchiveWriter::Points(std::span<const Point> points) {
  Count(points.size());
  if constexpr (kLittleEndian) {
    // On a little-endian host the in-memory Point is exactly the file's two int32s, so the whole
    // array goes out in one write.
    static_assert(sizeof(Point) == 8);
    Raw(points.data(), points.size() * sizeof(Point));
  } else {
    for (const Point& p : points) PointItem(p);
  }
}

void ArchiveWriter::Doubles(const std::vector<double>& values) {
  Count(values.size());
  for (const double v : values) Double(v);
}

void ArchiveWriter::Dwords(const std::vector<std::int32_t>& values) {
  Count(values.size());
  for (const std::int32_t v : values) Int(v);
}

void ArchiveWriter::Values(std::span<const DotValue> values) {
  Count(values.size());
  Records(values);
}

void ArchiveWriter::FreshValues(std::span<const XyzValue> values) {
  Count(values.size());
  // A block that stays in the cache while it is made and written.
  constexpr std::size_t kBlock = 4096;
  // The block holds at most 4096 records and never more than there are values, so an empty input
  // makes no block and the loop does not run. Fields other than x, y and z keep what the vector's
  // construction gave them.
  std::vector<DotValue> block(std::min(values.size(), kBlock));
  for (std::size_t from = 0; from < values.size(); from += block.size()) {
    const std::size_t n = std::min(block.size(), values.size() - from);
    for (std::size_t i = 0; i < n; ++i) {
      const XyzValue& v = values[from + i];
      block[i].x = v.x;
      block[i].y = v.y;
      block[i].z = v.z;
    }
    Records(std::span<const DotValue>(block.data(), n));
  }
}

void ArchiveWriter::Records(std::span<const DotValue> values) {
  if constexpr (kLittleEndian) {
    // On little-endian hosts the DotValue memory layout is the file record, so it is written raw;
    // elsewhere each field is written in that same order.
    Raw(values.data(), values.size() * sizeof(DotValue));
  } else {
    for (const DotValue& v : values) {
      Int(v.count);
      Int(v.reserved0);
      Double(v.x);
      Double(v.y);
      Double(v.z);
      for (const double r : v.reserved) Double(r);
      Int(v.flag);
      Int(v.reserved1);
    }
  }
}

void ArchiveWriter::StreamPoints(const StreamedPoints& streamed) {
  // The series to stream is remembered even when it is null, and earlier streamed data is cleared,
  // so a writer streams for at most one series.
  streamedSeries_ = streamed.series;
  streamed_ = {};
  if (!streamed.series) return;
  streamed_.series = streamed.series;
  streamed_.values = streamed.values;
  // The bounds come from the streamed values, and WritePlot writes them in place of the series'
  // own.
  streamed_.bounds = streamed.series->OutlineBoundsFor(streamed.values);
}

void ArchiveWriter::PlacedOutline(const PlacedPoints& placed) {
  Count(placed.values.size());
  constexpr std::size_t kBlock = 4096;
  std::array<Point, kBlock> block;
  // Each value goes through the series' ToOutline, a block of 4096 points at a time, and is
  // written raw or field by field as in Points.
  for (std::size_t from = 0; from < placed.values.size(); from += kBlock) {
    const std::size_t n = std::min(kBlock, placed.values.size() - from);
    for (std::size_t i = 0; i < n; ++i)
      block[i] = placed.series->ToOutline(placed.values[from + i].x, placed.values[from + i].y);
    if constexpr (kLittleEndian) {
      static_assert(sizeof(Point) == 8);
      Raw(block.data(), n * sizeof(Point));
    } else {
      for (std::size_t i = 0; i < n; ++i) PointItem(block[i]);
    }
  }
}

void ArchiveWriter::NewObject(const std::string& className) {
  // The first use of a class writes the new-class tag, a zero schema and the name, and the class
  // takes a table index. Later uses write the class index with the 0x8000 bit, or, once the index
  // reaches 0x7FFF, the big tag and a dword. NextObject builds the same table when reading.
  const auto known = classIndex_.find(className);
  if (known == classIndex_.end()) {
    Word(kNewClassTag);
    Word(0);  // schema of every plot object class
    Word(static_cast<std::uint16_t>(className.size()));
    Raw(className.data(), className.size());
    classIndex_.emplace(className, nextIndex_++);
  } else if (known->second < kBigIndex) {
    Word(static_cast<std::uint16_t>(kClassTag | known->second));
  } else {
    Word(kBigObjectTag);
    Dword(kBigClassTag | known->second);
  }
  // Each object also takes an index, which keeps the writer's numbering in step with the reader's
  // table, where one entry is appended per object.
  ++nextIndex_;  // the object's own index
}

// --- reader ------------------------------------------------------------------------

void ArchiveReader::Raw(void* data, std::size_t n) {
  // Reaching the end of the source inside an item becomes an EndOfFile ArchiveError.
  try {
    source_.Read(data, n);
  } catch (const StreamEnd&) {
    throw ArchiveError(ArchiveError::Kind::EndOfFile, "the data ends inside an item");
  }
}

void ArchiveReader::RequireRoom(std::uint64_t n, std::uint64_t size) const {
  // Compared by division so that n times size cannot overflow. With 100 bytes left and a size of
  // 8, an n of 13 throws and 12 passes. A size of 0 is never checked.
  if (size != 0 && n > Remaining() / size)
    throw ArchiveError(ArchiveError::Kind::BadCount, "a count exceeds the rest of the data");
}

void ArchiveReader::CountSampled(std::size_t records) {
  // The curve records planned by every function are summed over the whole read; the limit is a
  // million records plus an eighth of size_.
  sampled_ += records;
  if (sampled_ > 1'000'000 + size_ / 8)
    throw ArchiveError(ArchiveError::Kind::BadCount, "function curves beyond what the file can describe");
}

std::uint8_t ArchiveReader::Byte() {
  std::uint8_t v;
  Raw(&v, 1);
  return v;
}

std::uint16_t ArchiveReader::Word() {
  std::uint8_t b[2];
  Raw(b, 2);
  return FromLittle<std::uint16_t>(b);
}

std::uint32_t ArchiveReader::Dword() {
  std::uint8_t b[4];
  Raw(b, 4);
  return FromLittle<std::uint32_t>(b);
}

std::int32_t ArchiveReader::Int() { return static_cast<std::int32_t>(Dword()); }

double ArchiveReader::Double() {
  std::uint8_t b[8];
  Raw(b, 8);
  return FromLittle<double>(b);
}

Rect ArchiveReader::RectItem() {
  Rect r;
  r.left = ClampCoord(Int());
  r.top = ClampCoord(Int());
  r.right = ClampCoord(Int());
  r.bottom = ClampCoord(Int());
  return r;
}

Point ArchiveReader::PointItem() {
  const int x = ClampCoord(Int());
  const int y = ClampCoord(Int());
  return {x, y};
}

std::uint64_t ArchiveReader::LengthPrefix(bool& wide) {
  const std::uint8_t b = Byte();
  // Mirrors ArchiveWriter::LengthPrefix, and sets `wide` when the marker is met.
  if (b < 0xFF) return b;
  const std::uint16_t w = Word();
  if (w == kWideMarker) {
    // The wide marker comes once; the length follows in the usual form.
    if (wide) throw ArchiveError(ArchiveError::Kind::BadCount, "wide marker repeated");
    wide = true;
    return LengthPrefix(wide);
  }
  // Words below 0xFFFF are the length itself; 0xFFFF means a dword follows.
  if (w < 0xFFFF) return w;
  return Dword();
}

std::string ArchiveReader::String() {
  bool wide = false;
  const std::uint64_t n = LengthPrefix(wide);
  // The length is bounded by the data left before any memory is made for it, at two bytes per unit
  // in the wide form.
  RequireRoom(n, wide ? 2 : 1);
  if (!wide) {
    std::string bytes(static_cast<std::size_t>(n), '\0');
    Raw(bytes.data(), bytes.size());
    return Cp1251ToUtf8(bytes);
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * 2);
  Raw(raw.data(), raw.size());
  std::u16string units(static_cast<std::size_t>(n), u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(FromLittle<std::uint16_t>(&raw[2 * i]));
  return Utf16ToUtf8(units);
}

std::uint64_t ArchiveReader::Count() {
  const std::uint16_t w = Word();
  if (w < 0xFFFF) return w;
  return Dword();
}

std::vector<Point> ArchiveReader::Points() {
  const std::uint64_t n = Count();
  RequireRoom(n, 8);
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(n));
  // reserve comes first so that data() points at the final buffer when the advice is given.
  AdviseLargePages(points.data(), static_cast<std::size_t>(n) * sizeof(Point));
  points.resize(static_cast<std::size_t>(n));
  if constexpr (kLittleEndian) {
    Raw(points.data(), points.size() * sizeof(Point));
    // Coordinates are clamped after the raw read, as PointItem does field by field.
    for (Point& p : points) p = {ClampCoord(p.x), ClampCoord(p.y)};
  } else {
    for (Point& p : points) p = PointItem();
  }
  return points;
}

std::vector<double> ArchiveReader::Doubles() {
  const std::uint64_t n = Count();
  RequireRoom(n, 8);
  // The count is bounded by the bytes left before the vector is sized, as in every array read.
  std::vector<double> values(static_cast<std::size_t>(n));
  for (double& v : values) v = Double();
  return values;
}

std::vector<std::int32_t> ArchiveReader::Dwords() {
  const std::uint64_t n = Count();
  RequireRoom(n, 4);
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  for (std::int32_t& v : values) v = Int();
  return values;
}

std::vector<DotValue> ArchiveReader::Values() {
  const std::uint64_t n = Count();
  RequireRoom(n, sizeof(DotValue));
  std::vector<DotValue> values;
  if constexpr (kLittleEndian) {
    // Made and filled a slice at a time: the slice is still in the cache
    // when the bytes arrive, so the memory is walked once, not twice.
    constexpr std::size_t kSlice = 4096;
    values.reserve(static_cast<std::size_t>(n));
    AdviseLargePages(values.data(), static_cast<std::size_t>(n) * sizeof(DotValue));
    while (values.size() < n) {
      const std::size_t at = values.size();
      const std::size_t count = std::min<std::size_t>(kSlice, static_cast<std::size_t>(n) - at);
      // The vector grows by at most 4096 records and the read fills exactly the new slice. The
      // reserve keeps the buffer in place, so the advice given above stays on it.
      values.resize(at + count);
      Raw(values.data() + at, count * sizeof(DotValue));
    }
  } else {
    values.resize(static_cast<std::size_t>(n));
    for (DotValue& v : values) {
      v.count = Int();
      v.reserved0 = Int();
      v.x = Double();
      v.y = Double();
      v.z = Double();
      for (double& r : v.reserved) r = Double();
      v.flag = Int();
      v.reserved1 = Int();
    }
  }
  return values;
}

std::string ArchiveReader::NextObject() {
  const std::uint16_t tag = Word();
  // A short tag carries its top bit as the class flag and 15 bits of index, while the 0x7FFF tag
  // means a dword follows with the flag at bit 31. So 0x8003 names class 3, 0x0000 is a null
  // reference, and the new-class tag 0xFFFF decodes with the flag set.
  const std::uint32_t v =
      tag == kBigObjectTag ? Dword() : ((static_cast<std::uint32_t>(tag & 0x8000) << 16) | (tag & 0x7FFF));
  if ((v & kBigClassTag) == 0) {
    if (v == 0) return {};
    // Every object belongs to exactly one list, so a reference to an object
    // read before (or to anything else) cannot be honoured.
    throw ArchiveError(ArchiveError::Kind::BadIndex, "object reference to index " + std::to_string(v));
  }
  std::string className;
  if (tag == kNewClassTag) {
    Word();  // schema: the body layout follows the file version alone
    const std::uint16_t length = Word();
    // The name's length is checked against the data left, and only the four plot classes are
    // accepted.
    RequireRoom(length, 1);
    className.assign(length, '\0');
    Raw(className.data(), className.size());
    if (!IsPlotClass(className))
      throw ArchiveError(ArchiveError::Kind::BadClass, "unknown class");
    // The class takes a table entry marked as a class, matching the index the writer's classIndex_
    // gives it.
    table_.push_back(className);
    isClass_.push_back(true);
  } else {
    const std::uint32_t index = v & ~kBigClassTag;
    // Index 0 and entries that belong to objects are never valid class references.
    if (index == 0 || index >= table_.size() || !isClass_[index])
      throw ArchiveError(ArchiveError::Kind::BadClass, "bad class index " + std::to_string(index));
    className = table_[index];
  }
  // Every object, with a new class or an earlier one, takes an entry marked as no class, matching
  // the writer's extra index.
  table_.emplace_back();
  isClass_.push_back(false);
  return className;
}

// --- bodies --------------------------------------------------------------------------

namespace {

// Keeps the prefix that Utf8Prefix gives for kFaceLength, the face size of a font record.
std::string FaceOf(const std::string& face) { return Utf8Prefix(face, kFaceLength); }

void WriteScale(ArchiveWriter& w, const CAxeScale& s) {
  w.Int(s.direction);
  w.Int(s.type);
  w.Double(s.k);
  w.Double(s.b);
  w.Double(s.lo);
  w.Double(s.hi);
  // Two int slots and two double slots are written as zeros; ReadScale reads them and drops them.
  w.Int(0);
  w.Int(0);
  w.Double(0.0);
  w.Double(0.0);
  w.Double(s.base);
}

CAxeScale ReadScale(ArchiveReader& r) {
  CAxeScale s;
  s.direction = r.Int();
  s.type = r.Int();
  s.k = r.Double();
  s.b = r.Double();
  s.lo = r.Double();
  s.hi = r.Double();
  r.Int();
  r.Int();
  r.Double();
  r.Double();
  // The base is stored only from version 103 on, so older files keep the CAxeScale default;
  // Normalise runs on every scale read.
  if (r.version > 102) s.base = r.Double();
  s.Normalise();
  return s;
}

void WriteVisu(ArchiveWriter& w, const CVisuPara& v) {
  w.String(v.font.face);
  w.Int(v.font.weight);
  w.Byte(static_cast<std::uint8_t>(v.font.italic));
  w.Byte(static_cast<std::uint8_t>(v.font.underline));
  for (const Colour c : v.textColours) w.Dword(c);
  for (const std::int32_t s : v.textSizes) w.Int(s);
  for (const CLinePara& l : v.lines) {
    w.Dword(l.colour);
    w.Int(l.width);
    w.Int(l.style);
  }
}

void ReadVisu(ArchiveReader& r, CVisuPara& v) {
  v.font.face = FaceOf(r.String());
  v.font.weight = r.Int();
  v.font.italic = r.Byte();
  v.font.underline = r.Byte();
  for (Colour& c : v.textColours) c = r.Dword();
  for (std::int32_t& s : v.textSizes) s = r.Int();
  for (CLinePara& l : v.lines) {
    l.colour = r.Dword();
    l.width = r.Int();
    l.style = r.Int();
  }
}

void WriteIndent(ArchiveWriter& w, const CIndent& i) {
  w.Int(i.kind);
  w.Double(i.factor);
  w.Int(i.flag);
}

void ReadIndent(ArchiveReader& r, CIndent& i) {
  i.kind = r.Int();
  i.factor = r.Double();
  i.flag = r.Int();
}

void WriteAxis(ArchiveWriter& w, const CPlaneAxe& a) {
  w.Int(a.position);
  w.Int(a.titleMode);
  w.Int(a.tickLines);
  w.String(a.name);
  // The name is written twice; ReadAxis drops the first copy.
  w.String(a.name);
  w.String(a.unit);
  w.String(a.note);
  w.Double(a.band);
  w.Double(a.tickStep);
  WriteScale(w, a.scale);
  w.Int(a.arrow);
}

void ReadAxis(ArchiveReader& r, CPlaneAxe& a) {
  a.position = r.Int();
  a.titleMode = r.Int();
  a.tickLines = r.Int();
  r.String();  // the first copy of the name; the second one counts
  a.name = r.String();
  a.unit = r.String();
  a.note = r.String();
  a.band = r.Double();
  a.tickStep = r.Double();
  a.scale = ReadScale(r);
  if (r.version > 102) a.arrow = r.Int();
  // Painting trusts these ranges: a tick-line count of 2^31 - 1 would paint
  // for ever.
  a.NormaliseFields();
}

void WriteEditor(ArchiveWriter& w, const CPlotEdit& e) {
  w.Int(e.drawingStep);
  w.Int(e.areasMarks);
  w.Int(e.pictureShown);
  w.Int(e.pictureCentred);
  w.Int(e.pictureStretched);
  w.String(e.pictureFile);
}

void ReadEditor(ArchiveReader& r, CPlotEdit& e) {
  e.drawingStep = r.Int();
  e.areasMarks = r.Int();
  e.pictureShown = r.Int();
  e.pictureCentred = r.Int();
  e.pictureStretched = r.Int();
  e.pictureFile = r.String();
}

void WriteCommon(ArchiveWriter& w, const CHbaseSettings& c) {
  w.Int(c.areaProportional);
  w.Int(c.sizeFollowsScale);
  w.Int(c.byColour);
  w.Int(c.labelMaximum);
}

void ReadCommon(ArchiveReader& r, CHbaseSettings& c) {
  c.areaProportional = r.Int();
  c.sizeFollowsScale = r.Int();
  c.byColour = r.Int();
  c.labelMaximum = r.Int();
}

void WriteCell(ArchiveWriter& w, const CHCell& c) {
  w.Double(c.width);
  w.Double(c.height);
}

CHCell ReadCell(ArchiveReader& r) {
  CHCell c;
  c.width = r.Double();
  c.height = r.Double();
  return c;
}

void WriteDistribution(ArchiveWriter& w, const CHistoSettings& h) {
  w.Int(h.mode);
  const CHdistSettings& d = h.density;
  WriteCommon(w, d);
  w.Int(d.quality);
  WriteCell(w, d.fine);
  WriteCell(w, d.coarse);
  w.Int(d.kernelKind);
  w.Int(d.transparent);
  w.Int(d.showMode);
  w.Int(d.selectOutside);
  const CMathScale& s = d.colourScale;
  w.Double(s.first);
  w.Double(s.second);
  w.Int(s.flag);
  // The first colour is written alone, then the whole palette, so version 100 files, which have
  // only the first colour, still read.
  w.Int(s.values.empty() ? 0 : s.values.front());
  w.Dwords(s.values);
  w.Double(d.range.minimum);
  w.Double(d.range.maximum);
  w.Int(d.range.enabled);
  w.Dword(d.range.colour);

  const CHstatSettings& g = h.diagram;
  WriteCommon(w, g);
  w.Int(g.symbols);
  WriteCell(w, g.cell);
  w.Int(g.fixedPosition);
  w.Int(g.centreLines);
  w.Int(g.trendLines);
}

void ReadDistribution(ArchiveReader& r, CHistoSettings& h) {
  h.mode = r.Int();
  CHdistSettings& d = h.density;
  ReadCommon(r, d);
  d.quality = r.Int();
  d.fine = ReadCell(r);
  d.coarse = ReadCell(r);
  d.kernelKind = r.Int();
  d.transparent = r.Int();
  d.showMode = r.Int();
  d.selectOutside = r.Int();
  CMathScale& s = d.colourScale;
  s.first = r.Double();
  s.second = r.Double();
  s.flag = r.Int();
  const std::int32_t firstColour = r.Int();
  s.values = {firstColour};
  // From version 101 a palette follows; an empty palette leaves the single first colour in place.
  if (r.version > 100) {
    std::vector<std::int32_t> palette = r.Dwords();
    if (!palette.empty()) s.values = std::move(palette);
  }
  d.range.minimum = r.Double();
  d.range.maximum = r.Double();
  d.range.enabled = r.Int();
  d.range.colour = r.Dword();
  // DeriveCells and ClampCell run on the values just read, and recomputeNeeded is set on every
  // read.
  d.DeriveCells();

  CHstatSettings& g = h.diagram;
  ReadCommon(r, g);
  g.symbols = r.Int();
  g.cell = ReadCell(r);
  g.fixedPosition = r.Int();
  g.centreLines = r.Int();
  g.trendLines = r.Int();
  g.ClampCell();
  h.recomputeNeeded = true;
}

// --- plot objects: own fields first, then the base body ---

void WritePlot(ArchiveWriter& w, const CPlot& o) {
  // When this object is the streamed series, its streamed bounds and outline are written in place
  // of its own.
  const ArchiveWriter::PlacedPoints* streamed = w.StreamedFor(o);
  w.Dword(o.id);
  w.Word(static_cast<std::uint16_t>(o.ColourIndex()));
  w.String(o.name);
  w.RectItem(streamed ? streamed->bounds : o.Bounds());
  w.Word(static_cast<std::uint16_t>(o.lineWidth));
  w.Int(o.step);
  w.PointItem(o.position);
  if (streamed)
    w.PlacedOutline(*streamed);
  else
    w.Points(o.Outline());
  w.Int(o.visible);
}

// Reads the CPlot body; the outline goes to the caller, who pairs it with
// the values read before it.
std::vector<Point> ReadPlot(ArchiveReader& r, CPlot& o) {
  o.id = r.Dword();
  const int colourIndex = r.Word();
  // The base operation: a function keeps the colour stored in its own body.
  o.CPlot::SetColourCommand(ColourCommandOfIndex(colourIndex));
  o.name = r.String();
  r.RectItem();  // recomputed when the edit is finished
  o.lineWidth = r.Word();
  o.step = r.Int();
  o.position = r.PointItem();
  // The caller, not this function, checks the outline's length against the values.
  std::vector<Point> outline = r.Points();
  // Files before version 110 have no visibility field, so the object's default stays.
  if (r.version >= 110) o.visible = r.Int();
  ObjectIds().Raise(o.id);
  return outline;
}

void WriteVal(ArchiveWriter& w, const CPlotVal& o) {
  w.Word(static_cast<std::uint16_t>(o.source));
  w.Int(o.nextNumber);
  w.Int(o.sortKey);
  w.Int(o.sortDirection);
  WriteScale(w, o.xScale);
  WriteScale(w, o.yScale);
  if (const ArchiveWriter::PlacedPoints* streamed = w.StreamedFor(o))
    w.FreshValues(streamed->values);
  else
    w.Values(o.Values());
  WritePlot(w, o);
}

void ReadVal(ArchiveReader& r, CPlotVal& o) {
  o.source = r.Word();
  o.nextNumber = r.Int();
  o.sortKey = r.Int();
  o.sortDirection = r.Int();
  o.xScale = ReadScale(r);
  o.yScale = ReadScale(r);
  // Values come before the CPlot body in the file, so they are read first and held until the
  // outline arrives.
  std::vector<DotValue> values = r.Values();
  std::vector<Point> outline = ReadPlot(r, o);
  // Every operation indexes both lists alike; a file that pairs them
  // differently cannot be used safely.
  if (!o.RestorePoints(std::move(outline), std::move(values)))
    throw ArchiveError(ArchiveError::Kind::BadCount, "outline and values differ in length");
}

void WriteDot(ArchiveWriter& w, const CPlotDot& o) {
  w.Word(static_cast<std::uint16_t>(o.ShapeIndex()));
  w.Word(static_cast<std::uint16_t>(o.size));
  w.Double(o.aspect);
  w.Double(o.sizeX);
  w.Double(o.sizeY);
  w.Int(o.connect);
  w.Int(o.connectWidth);
  WriteVal(w, o);
}

std::unique_ptr<CPlotDot> ReadDot(ArchiveReader& r) {
  // Made with a default colour, shape and source; the file's shape index is applied after the body
  // is read.
  auto o = std::make_unique<CPlotDot>(cmd::kBlackPoints, cmd::kRoundPoints, source::kDropped);
  const int shapeIndex = r.Word();
  o->size = r.Word();
  o->aspect = r.Double();
  o->sizeX = r.Double();
  o->sizeY = r.Double();
  o->connect = r.Int();
  // connectWidth exists from version 103 on; older files keep the default.
  if (r.version > 102) o->connectWidth = r.Int();
  ReadVal(r, *o);
  // Shape, marker and FinishEdit come after ReadVal, once the values and outline are in place;
  // FinishEdit recomputes the bounds that ReadPlot skipped.
  o->SetShape(ShapeCommandOfIndex(shapeIndex));
  o->RecalcMarker();
  o->FinishEdit();
  return o;
}

void WriteClipOwn(ArchiveWriter& w, const CPlotClip& o) {
  w.Int(o.fill);
  WriteVal(w, o);
}

void ReadClipOwn(ArchiveReader& r, CPlotClip& o) {
  o.fill = r.Int();
  ReadVal(r, o);
}

std::unique_ptr<CPlotClip> ReadClip(ArchiveReader& r) {
  auto o = std::make_unique<CPlotClip>(cmd::kBlackPoints, 0);
  ReadClipOwn(r, *o);
  o->FinishEdit();
  return o;
}

void WriteFunc(ArchiveWriter& w, const CPlotFunc& o) {
  w.Doubles(o.params);
  w.Values(o.rangeCorners);
  w.Dword(o.colour);
  w.Int(o.corridor);
  w.Int(o.samplerOption);
  WriteClipOwn(w, o);
}

std::unique_ptr<CPlotFunc> ReadFunc(ArchiveReader& r) {
  // CPlotFunc is read through ReadClipOwn, so its own fields come before the area fields and the
  // CPlotVal body.
  auto o = std::make_unique<CPlotFunc>(cmd::kBlackPoints, 0);
  o->params = r.Doubles();
  o->rangeCorners = r.Values();
  o->colour = r.Dword();
  o->corridor = r.Int();
  o->samplerOption = r.Int();
  ReadClipOwn(r, *o);
  // The curve is not stored, and not evaluated here either: a costly one
  // must not hold up reading. It is sampled when first drawn; what it will
  // take is known already.
  o->MarkCurveStale();
  // The planned records are added to the reader's total before FinishEdit; a negative plan counts
  // as 0.
  r.CountSampled(static_cast<std::size_t>(std::max(0LL, o->PlannedCurveRecords())));
  o->FinishEdit();
  return o;
}

void WriteText(ArchiveWriter& w, const CPlotText& o) {
  w.Int(o.anchor.x);
  w.Int(o.anchor.y);
  w.String(o.text);
  w.String(o.font.face);
  w.Int(o.font.weight);
  w.Byte(static_cast<std::uint8_t>(o.font.italic));
  w.Byte(static_cast<std::uint8_t>(o.font.underline));
  w.Dword(o.textColour);
  w.Int(o.textSize);
  w.Int(o.angle);
  w.Int(o.drawText);
  w.Dword(o.backgroundColour);
  w.Dword(o.reserved);
  w.Int(o.position);
  w.Int(o.background);
  w.Int(o.shadow);
  WriteVal(w, o);
}

std::unique_ptr<CPlotText> ReadText(ArchiveReader& r) {
  auto o = std::make_unique<CPlotText>(Point{}, CPlotText::kMadeByUser);
  // The anchor is clamped like every other coordinate read.
  const int x = ClampCoord(r.Int());
  const int y = ClampCoord(r.Int());
  o->anchor = {x, y};
  o->text = r.String();
  o->font.face = FaceOf(r.String());
  o->font.weight = r.Int();
  o->font.italic = r.Byte();
  o->font.underline = r.Byte();
  o->textColour = r.Dword();
  o->textSize = r.Int();
  o->angle = r.Int();
  o->drawText = r.Int();
  o->backgroundColour = r.Dword();
  o->reserved = r.Dword();
  o->position = r.Int();
  o->background = r.Int();
  o->shadow = r.Int();
  ReadVal(r, *o);
  o->RebuildLines();
  o->FinishEdit();
  return o;
}

template <class T, class WriteBody>
void WriteList(ArchiveWriter& w, const PlotList<T>& list, const std::string& className,
               WriteBody writeBody) {
  // Series and areas that IsPurgeable reports are dropped unless they are the streamed object;
  // functions and commentaries are always kept.
  const auto kept = [&w](const T& o) {
    if constexpr (std::is_same_v<T, CPlotDot> || std::is_same_v<T, CPlotClip>)
      return !IsPurgeable(o) || w.StreamedFor(o);
    else
      return true;
  };
  std::uint64_t count = 0;
  // The count uses the same test as the loop, so it matches the number of objects written.
  for (const auto& o : list) count += kept(*o) ? 1 : 0;
  w.Count(count);
  for (const auto& o : list) {
    if (!kept(*o)) continue;
    w.NewObject(className);
    writeBody(w, *o);
  }
}

template <class T, class ReadBody>
void ReadList(ArchiveReader& r, PlotList<T>& list, std::string_view className, ReadBody readBody) {
  const std::uint64_t count = r.Count();
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string found = r.NextObject();
    if (found.empty()) continue;  // a null reference holds no object
    // An object of any other class in this list is rejected, even a known plot class.
    if (found != className)
      throw ArchiveError(ArchiveError::Kind::ClassMismatch, found + " in the list of " + std::string(className));
    list.push_back(readBody(r));
  }
}

}  // namespace

void WriteDocument(ByteSink& sink, const DocumentData& doc, const StreamedPoints& streamed) {
  ArchiveWriter w(sink);
  // Streaming is set up before anything is written, so StreamedFor can answer for every object.
  w.StreamPoints(streamed);
  w.Word(kArchiveMagic);
  // The version is split into a major and a minor word; ReadDocument accepts major 1 with a minor
  // up to 10.
  w.Word(kArchiveVersion / 100);
  w.Word(kArchiveVersion % 100);
  w.String(kArchiveMarker);
  // Any inches value other than 1 is stored as 0; reading normalises the same way.
  w.Int(doc.inches == 1 ? 1 : 0);
  w.Int(doc.pageWidth);
  w.Int(doc.pageHeight);
  w.String(doc.title);
  w.String(doc.comment);

  WriteVisu(w, doc.visu);
  for (const CIndent& indent : doc.indents) WriteIndent(w, indent);
  WriteAxis(w, doc.axisX);
  WriteAxis(w, doc.axisY);
  WriteList(w, doc.series, std::string(kSeriesClass), WriteDot);
  WriteList(w, doc.areas, std::string(kAreaClass), WriteClipOwn);
  WriteList(w, doc.functions, std::string(kFunctionClass), WriteFunc);
  WriteList(w, doc.commentaries, std::string(kCommentaryClass), WriteText);
  WriteEditor(w, doc.editor);
  WriteDistribution(w, doc.histo);
  w.Int(doc.legend.visible);
  w.RectItem(doc.legend.rect);
  w.Dword(0);  // the items containers hold are never stored in the plot's file
}

ReadReport ReadDocument(ByteSource& source, DocumentData& doc) {
  ArchiveReader r(source);
  ReadReport report;
  // A wrong magic word is a Generic error, shown as a failed open rather than as a bad format.
  if (r.Word() != kArchiveMagic) throw ArchiveError(ArchiveError::Kind::Generic, "not a document");
  const int major = r.Word();
  const int minor = r.Word();
  if (major != 1 || minor > 10)
    throw ArchiveError(ArchiveError::Kind::BadVersion,
                       "version " + std::to_string(major) + "." + std::to_string(minor));
  // The version becomes major*100+minor, so 1.02 is 102. Tracing the version tests, a 102 file has
  // no scale bases, axis arrows, connect widths, legend or visibility, but does have a palette.
  r.version = major * 100 + minor;
  report.version = r.version;
  r.String();  // reserved marker
  doc.inches = r.Int() == 1 ? 1 : 0;
  doc.pageWidth = r.Int();
  doc.pageHeight = r.Int();
  doc.title = r.String();
  doc.comment = r.String();

  ReadVisu(r, doc.visu);
  for (CIndent& indent : doc.indents) ReadIndent(r, indent);
  ReadAxis(r, doc.axisX);
  ReadAxis(r, doc.axisY);
  ReadList(r, doc.series, kSeriesClass, ReadDot);
  ReadList(r, doc.areas, kAreaClass, ReadClip);
  ReadList(r, doc.functions, kFunctionClass, ReadFunc);
  ReadList(r, doc.commentaries, kCommentaryClass, ReadText);
  ReadEditor(r, doc.editor);
  ReadDistribution(r, doc.histo);
  // The legend exists from version 104 on; older files keep the defaults.
  if (r.version > 103) {
    doc.legend.visible = r.Int();
    doc.legend.rect = r.RectItem();
  }
  // A non-zero count of contained items is reported in the notes, and the items are not read.
  const std::uint32_t items = r.Dword();
  if (items != 0)
    report.notes.push_back("The file holds " + std::to_string(items) +
                           " contained items; they were ignored.");
  // BindVisu runs last, after every part has been read.
  doc.BindVisu();
  return report;
}

}  // namespace tracemont
