#include "acquire/points_import.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>

#include "base/byte_count.h"
#include "base/byte_stream.h"
#include "base/fresh_record.h"
#include "base/memory_advice.h"
#include "base/text.h"
#include "model/main_doc.h"
#include "model/points_export.h"

namespace tracemont {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the row's fields make a point, and the point.
template <class Field>
std::optional<DotValue> PointOfFields(const std::vector<Field>& fields, std::size_t nonEmpty,
                                      const ColumnChoice& choice) {
  const auto within = [&](int column) {
    return column >= 1 && static_cast<std::size_t>(column) <= nonEmpty &&
           static_cast<std::size_t>(column) <= fields.size();
  };
  if (!within(choice.xColumn) || !within(choice.yColumn)) return std::nullopt;
  const auto value = [&](int column) {
    return FieldToDouble(fields[static_cast<std::size_t>(column - 1)]);
  };
  return DotValue(value(choice.xColumn), value(choice.yColumn),
                  within(choice.zColumn) ? value(choice.zColumn) : 0.0);
}

// Appends the point as a fresh record (made in place) or as coordinates.
template <class Record>
void AppendRecord(std::vector<Record>& out, double x, double y, double z) {
  if constexpr (std::is_same_v<Record, DotValue>)
    out.emplace_back(x, y, z);
  else
    out.push_back(Record{x, y, z});
}

std::size_t FirstRowIndex(const ColumnChoice& choice) {
  return choice.firstDataLine <= 1 ? 0 : static_cast<std::size_t>(choice.firstDataLine - 1);
}

// The lines of a text, each without its end: LF, CR LF, or a CR alone (old
// spreadsheets' files), which is a line end like the others.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text)
      : rest_(text), hasCr_(text.find('\r') != std::string_view::npos) {}
  bool Done() const { return rest_.empty(); }
  std::string_view Next() {
    const std::size_t end = hasCr_ ? rest_.find_first_of("\r\n") : rest_.find('\n');
    if (end == std::string_view::npos) {
      const std::string_view line = rest_;
      rest_ = {};
      return line;
    }
    const std::string_view line = rest_.substr(0, end);
    const bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
    rest_.remove_prefix(end + (crlf ? 2 : 1));
    return line;
  }
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
  bool hasCr_;
};

// At most how many lines (and so points) a text holds: its line ends, and
// one line may follow the last.
std::size_t MostLines(std::string_view text) { return CountLineEnds(text) + 1; }

SkippedRow Skipped(long long row, long long line, SkipReason reason) { return {row, line, reason, 0, {}}; }

// Why fields make no point (the text path only knows blank and short rows).
SkipReason TextSkipReason(std::size_t fields) {
  return fields == 0 ? SkipReason::kBlank : SkipReason::kTooFewFields;
}

}  // namespace

// --- the report --------------------------------------------------------------

long long ImportReport::Skipped() const {
  long long n = 0;
  for (const long long k : skipped) n += k;
  return n;
}

void ImportReport::Skip(SkippedRow row) {
  ++read;
  ++skipped[static_cast<std::size_t>(row.reason)];
  if (examples.size() < kMaxExamples) examples.push_back(std::move(row));
}

void ImportReport::Append(const ImportReport& later, long long lines, long long rowsRead) {
  read += later.read;
  kept += later.kept;
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) skipped[i] += later.skipped[i];
  for (SkippedRow row : later.examples) {
    if (examples.size() >= kMaxExamples) break;
    row.line += lines;
    row.row += rowsRead;
    examples.push_back(std::move(row));
  }
}

std::string DescribeReport(const ImportReport& report) {
  const char* unit = report.rows ? "rows" : "lines";
  std::string text = std::to_string(report.read) + " " + unit + " read, " + std::to_string(report.kept) +
                     " kept, " + std::to_string(report.Skipped()) + " skipped";
  if (report.Skipped() == 0) return text;
  // Text path, CSV row, CSV rows.
  static const char* const kWhy[kSkipReasonCount][3] = {
      {"before the first data line", "header row", "header rows"},
      {"comment lines", "comment line", "comment lines"},
      {"blank", "blank line", "blank lines"},
      {"with too few fields", "with too few fields", "with too few fields"},
      {"with a missing value", "with a missing value", "with a missing value"},
      {"not a number", "not a number", "not a number"}};
  std::string why;
  for (std::size_t i = 0; i < kSkipReasonCount; ++i) {
    const long long n = report.skipped[i];
    if (n == 0) continue;
    if (!why.empty()) why += ", ";
    why += std::to_string(n) + " " + kWhy[i][report.rows ? (n == 1 ? 1 : 2) : 0];
  }
  return text + " (" + why + ")";
}

std::string DescribeSkipped(const SkippedRow& skipped, bool rows) {
  std::string where;
  const bool byRow = rows && skipped.reason != SkipReason::kComment && skipped.reason != SkipReason::kBlank;
  if (byRow)
    where = "row " + std::to_string(skipped.row) + " (line " + std::to_string(skipped.line) + ")";
  else
    where = "line " + std::to_string(skipped.line);
  const std::string column = " in column " + std::to_string(skipped.column);
  switch (skipped.reason) {
    case SkipReason::kBeforeData: return where + (rows ? ": header" : ": before the first data line");
    case SkipReason::kComment: return where + ": comment";
    case SkipReason::kBlank: return where + ": blank";
    case SkipReason::kTooFewFields: return where + ": too few fields";
    case SkipReason::kMissing: return where + ": missing value" + column;
    case SkipReason::kNotANumber: {
      // Line ends and tabs of a quoted field, shown as escapes.
      std::string field;
      for (const char c : skipped.field) {
        if (c == '\n') field += "\\n";
        else if (c == '\r') field += "\\r";
        else if (c == '\t') field += "\\t";
        else field += c;
      }
      return where + ": not a number" + column + ": '" + field + "'";
    }
  }
  return where;
}

void SplitFieldViews(std::string_view line, std::vector<std::string_view>& out,
                     std::string_view separators) {
  std::string_view rest = Trim(line);
  while (!rest.empty()) {
    const std::size_t p = rest.find_first_of(separators);
    if (p == std::string_view::npos) {
      out.push_back(rest);
      return;
    }
    const std::string_view field = Trim(rest.substr(0, p));
    if (!field.empty()) out.push_back(field);
    rest = Trim(rest.substr(p + 1));
  }
}

int SplitFields(std::string& line, std::vector<std::string>& out, std::string_view separators) {
  line = std::string(Trim(line));
  std::vector<std::string_view> views;
  SplitFieldViews(line, views, separators);
  for (const std::string_view v : views) out.emplace_back(v);
  return static_cast<int>(out.size());
}

bool LooksNumeric(std::string_view field) {
  return !field.empty() && (IsDigit(field.front()) || field.front() == '-' || field.front() == '.' ||
                            field.starts_with(kTypographicMinus));
}

bool IsNumberText(std::string_view text) {
  if (text.empty()) return true;
  text = Trim(text);
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return IsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
  });
}

std::vector<std::string> ClipboardLines(std::string_view text) {
  std::vector<std::string_view> views;
  SplitFieldViews(text, views, "\r\n");
  std::vector<std::string> lines;
  lines.reserve(views.size());
  for (const std::string_view v : views) {
    std::string line(v);
    std::replace(line.begin(), line.end(), ',', '.');
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string RowsToClipboardText(const std::vector<std::vector<std::string>>& rows,
                                std::size_t firstColumn) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t c = firstColumn; c < row.size(); ++c) {
      if (c > firstColumn) out += '\t';
      out += row[c];
    }
    out += "\r\n";
  }
  std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

namespace {

// Reads a regular file as runs of whole lines, refusing what is no text: a
// line longer than kMaxImportLineLength, UTF-16 text, NUL bytes. Memory is
// one run plus the line that straddles two reads.
class TextChunkReader {
 public:
  TextChunkReader(const std::string& path, std::size_t chunkSize)
      : file_(OpenRegularFile(path)), chunkSize_(std::max<std::size_t>(chunkSize, 1 << 16)) {
    if (file_.notRegular)
      error_ = kMsgNotRegularFile;
    else if (!file_.IsOpen())
      error_ = ExportErrorMessage(file_.error);
  }

  const std::string& Error() const { return error_; }
  long long FileSize() const { return static_cast<long long>(file_.size); }
  // Lines ended in the runs given so far (a last line without its end counts).
  long long Lines() const { return lines_; }

  // The next run of whole lines, each with its line feed except perhaps the
  // file's last one. False at the end of the file or on an error.
  bool Next(std::string_view& run) {
    if (!error_.empty()) return false;
    Consume();
    std::size_t runEnd = 0;  // one past the last line feed
    for (;;) {
      runEnd = LastLineEnd();
      if (eof_ || (runEnd > 0 && size_ >= chunkSize_ / 2)) break;
      if (runEnd == 0 && static_cast<long long>(size_) > kMaxImportLineLength)
        return Fail(StrFormat(kMsgLineTooLongFormat, lines_ + 1, kMaxImportLineLength));
      if (!Fill()) return false;
    }
    const std::size_t length = runEnd > 0 && !eof_ ? runEnd : size_;
    if (length == 0) return false;
    run = std::string_view(data_.get(), length);
    if (!Check(run)) return false;
    consumed_ = length;
    return true;
  }

  // Whether nothing is left to read (reads ahead when it must know).
  bool Exhausted() {
    if (consumed_ < size_) return false;
    Consume();
    if (!eof_ && error_.empty()) Fill();
    return size_ == 0 && eof_;
  }

 private:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Moves what was not handed out yet to the front.
  void Consume() {
    if (consumed_ == 0) return;
    std::memmove(data_.get(), data_.get() + consumed_, size_ - consumed_);
    size_ -= consumed_;
    consumed_ = 0;
  }

  // One past the last line end (LF, or a CR alone as old spreadsheets
  // write). A CR as the very last byte read may be the first half of a
  // CR LF, so it ends a line only at the end of the file.
  std::size_t LastLineEnd() const {
    for (std::size_t i = size_; i > 0; --i) {
      const char c = data_[i - 1];
      if (c == '\n') return i;
      if (c == '\r' && (i < size_ || eof_)) return i;
    }
    return 0;
  }

  // Appends what one read gives; sets eof_ at the end of the file.
  bool Fill() {
    if (capacity_ - size_ < chunkSize_ / 2) {
      // Room for another chunk; the buffer only grows while a line is long.
      const std::size_t capacity = size_ + chunkSize_;
      std::unique_ptr<char[]> bigger(new char[capacity]);
      if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    ssize_t got = 0;
    do {
      got = ::read(file_.fd.Get(), data_.get() + size_, capacity_ - size_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return Fail(ExportErrorMessage(errno));
    size_ += static_cast<std::size_t>(got);
    if (got == 0) eof_ = true;
    if (first_ && (size_ >= 3 || eof_)) StartOfFile();
    return error_.empty();
  }

  // The first bytes: UTF-16 is refused, a UTF-8 byte-order mark dropped.
  void StartOfFile() {
    first_ = false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data_[i]); };
    if (size_ >= 2 &&
        ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
      error_ = kMsgUtf16Text;
    } else if (size_ >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
      consumed_ = 3;
      Consume();
    }
  }

  // Every line of the run short enough, no NUL byte; counts the lines.
  bool Check(std::string_view run) {
    if (std::memchr(run.data(), '\0', run.size()) != nullptr) {
      // UTF-16 without a byte-order mark has a NUL in every other byte.
      const bool utf16 = run.size() >= 2 && (run[0] == '\0' || run[1] == '\0');
      return Fail(utf16 ? kMsgUtf16Text : kMsgNulBytes);
    }
    if (std::memchr(run.data(), '\r', run.size()) == nullptr) return CheckLfLines(run);
    LineCursor lines(run);
    while (!lines.Done()) {
      if (static_cast<long long>(lines.Next().size()) > kMaxImportLineLength)
        return Fail(StrFormat(kMsgLineTooLongFormat, lines_ + 1, kMaxImportLineLength));
      ++lines_;
    }
    return true;
  }

  // The same for lines ended by LF alone, without looking at each line: a
  // line too long is a stretch of more than kMaxImportLineLength bytes
  // without a line feed, so the check leaps from the last line feed of one
  // stretch of that length to the next.
  bool CheckLfLines(std::string_view run) {
    constexpr auto kMost = static_cast<std::size_t>(kMaxImportLineLength);
    const char* p = run.data();
    const char* const end = run.data() + run.size();
    while (static_cast<std::size_t>(end - p) > kMost) {
      const void* last = ::memrchr(p, '\n', kMost + 1);
      if (last == nullptr) {
        const auto before = static_cast<long long>(CountByte(run.substr(0, static_cast<std::size_t>(p - run.data())), '\n'));
        return Fail(StrFormat(kMsgLineTooLongFormat, lines_ + before + 1, kMaxImportLineLength));
      }
      p = static_cast<const char*>(last) + 1;
    }
    lines_ += static_cast<long long>(CountByte(run, '\n')) + (run.back() != '\n' ? 1 : 0);
    return true;
  }

  OpenedFile file_;
  std::size_t chunkSize_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t consumed_ = 0;
  bool eof_ = false;
  bool first_ = true;
  long long lines_ = 0;
  std::string error_;
};

}  // namespace

ReadLinesResult ReadTextLines(const std::string& path, std::optional<std::size_t> limit,
                              const ReadProgress& progress) {
  ReadLinesResult result;
  TextChunkReader reader(path, 1 << 16);
  const long long fileSize = reader.FileSize();
  long long bytesInLines = 0;
  const auto full = [&] { return limit && result.lines.size() >= *limit; };
  bool stopped = false;
  std::string_view run;
  while (!full() && !stopped && reader.Next(run)) {
    LineCursor lines(run);
    while (!lines.Done() && !full() && !stopped) {
      const std::string_view line = lines.Next();
      bytesInLines += static_cast<long long>(line.size()) + 1;
      result.lines.emplace_back(line);
      if (progress && result.lines.size() % 4096 == 0) {
        const long long mean = bytesInLines / static_cast<long long>(result.lines.size());
        stopped = !progress(static_cast<long long>(result.lines.size()),
                            fileSize > 0 && mean > 0 ? fileSize / mean : 1);
      }
    }
    run = lines.Rest();
    // Complete when nothing but the end of the file follows.
    if (full() || stopped) result.complete = run.empty() && reader.Exhausted();
  }
  result.error = reader.Error();
  if (!full() && !stopped && result.error.empty()) result.complete = true;

  const long long count = static_cast<long long>(result.lines.size());
  if (result.complete) {
    result.estimatedLines = std::max(1LL, count);
  } else {
    const long long mean = count > 0 ? bytesInLines / count : 0;
    result.estimatedLines = mean > 0 && fileSize > 0 ? std::max(count, fileSize / mean) : 1;
  }
  return result;
}

LineAnalysis AnalyseLines(const std::vector<std::string>& lines) {
  LineAnalysis analysis;
  bool found = false;
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    fields.clear();
    SplitFieldViews(lines[i], fields);
    analysis.columns = std::max(analysis.columns, static_cast<int>(fields.size()));
    if (found || fields.empty()) continue;
    const auto numeric = std::count_if(fields.begin(), fields.end(),
                                       [](std::string_view f) { return LooksNumeric(f); });
    if (fields.size() <= static_cast<std::size_t>(numeric) + 1) {
      analysis.firstDataLine = static_cast<int>(i + 1);
      found = true;
    }
  }
  return analysis;
}

std::vector<DotValue> CollectPoints(const std::vector<std::string>& lines, const ColumnChoice& choice,
                                    ImportReport* report) {
  std::vector<DotValue> points;
  std::vector<std::string_view> fields;
  const std::size_t first = std::min(FirstRowIndex(choice), lines.size());
  if (report)
    for (std::size_t i = 0; i < first; ++i)
      report->Skip(Skipped(static_cast<long long>(i + 1), static_cast<long long>(i + 1), SkipReason::kBeforeData));
  for (std::size_t i = first; i < lines.size(); ++i) {
    fields.clear();
    SplitFieldViews(lines[i], fields);
    if (auto p = PointOfFields(fields, fields.size(), choice)) {
      points.push_back(*p);
      if (report) report->Keep();
    } else if (report) {
      report->Skip(Skipped(static_cast<long long>(i + 1), static_cast<long long>(i + 1), TextSkipReason(fields.size())));
    }
  }
  return points;
}

namespace {

// The character classes of the text rules, one table look-up a byte: the
// default separators split fields, white space trims them, CR and LF end
// lines.
enum : unsigned char { kOther = 0, kSeparator = 1, kTrimmed = 2, kLineEnd = 4 };
constexpr std::array<unsigned char, 256> MakeTextClasses() {
  std::array<unsigned char, 256> classes{};
  for (const char c : kFieldSeparators) classes[static_cast<unsigned char>(c)] |= kSeparator;
  for (const char c : {' ', '\t', '\n', '\r', '\v', '\f'}) classes[static_cast<unsigned char>(c)] |= kTrimmed;
  classes['\n'] |= kLineEnd;
  classes['\r'] |= kLineEnd;
  return classes;
}
constexpr std::array<unsigned char, 256> kTextClasses = MakeTextClasses();

// Reads the lines of a text one by one in a single pass over its bytes,
// splitting each as SplitFieldViews does with the default separators (the
// fields are the trimmed non-empty pieces between separators) and keeping
// only the first fields a point needs. Lines end as LineCursor ends them.
class TextLineReader {
 public:
  static constexpr int kMostFields = 16;

  TextLineReader(std::string_view text, int needed)
      : p_(text.data()), end_(text.data() + text.size()), needed_(std::clamp(needed, 1, kMostFields)) {}
  bool Done() const { return p_ == end_; }

  // Reads the next line; returns how many fields it has, counted up to
  // `needed` (beyond that the rest of the line is not looked at).
  int Next() {
    int n = 0;
    const char* p = p_;
    for (;;) {
      while (p != end_ && Class(*p) == (kSeparator | kTrimmed)) ++p;  // blanks and tabs
      if (p == end_) break;
      const unsigned char c = Class(*p);
      if (c & kLineEnd) break;
      if (c != kOther) {  // another separator, or \v \f
        ++p;
        continue;
      }
      const char* start = p;
      const char* last = p;  // the field's last byte that is not white space
      for (++p; p != end_; ++p) {
        const unsigned char k = Class(*p);
        if (k == kOther) {
          last = p;
        } else if (k != kTrimmed) {  // a separator or a line end
          break;
        }
      }
      fields_[n++] = std::string_view(start, static_cast<std::size_t>(last + 1 - start));
      if (n == needed_) {
        p = SkipToLineEnd(p);
        break;
      }
    }
    // The line end: CR LF, or LF or CR alone.
    if (p != end_) p += (*p == '\r' && p + 1 != end_ && p[1] == '\n') ? 2 : 1;
    p_ = p;
    return n;
  }
  // The 1-based field (within the count Next returned).
  std::string_view Field(int column) const { return fields_[column - 1]; }

 private:
  static unsigned char Class(char c) { return kTextClasses[static_cast<unsigned char>(c)]; }
  const char* SkipToLineEnd(const char* p) const {
    while (p != end_ && !(Class(*p) & kLineEnd)) ++p;
    return p;
  }

  const char* p_;
  const char* end_;
  int needed_;
  std::string_view fields_[kMostFields];
};

// The points of whole lines of text, appended to `out` in order; returns
// the number of lines. The report numbers them from 1.
template <class Record>
long long CollectLines(std::string_view text, const ColumnChoice& choice, std::vector<Record>& out,
                       ImportReport* report) {
  const int x = choice.xColumn, y = choice.yColumn, z = choice.zColumn;
  const int needed = std::max({x, y, z});
  long long n = 0;
  if (needed > TextLineReader::kMostFields) {
    // Far columns: the general splitting.
    std::vector<std::string_view> fields;
    LineCursor lines(text);
    while (!lines.Done()) {
      const std::string_view line = lines.Next();
      ++n;
      fields.clear();
      SplitFieldViews(line, fields);
      if (auto p = PointOfFields(fields, fields.size(), choice)) {
        AppendRecord(out, p->x, p->y, p->z);
        if (report) report->Keep();
      } else if (report) {
        report->Skip(Skipped(n, n, TextSkipReason(fields.size())));
      }
    }
    return n;
  }
  // A point needs the X and the Y field; Z is 0 beyond the line's fields.
  TextLineReader lines(text, needed);
  while (!lines.Done()) {
    const int count = lines.Next();
    ++n;
    if (x < 1 || y < 1 || x > count || y > count) {
      if (report) report->Skip(Skipped(n, n, TextSkipReason(static_cast<std::size_t>(count))));
      continue;
    }
    AppendRecord(out, FieldToDouble(lines.Field(x)), FieldToDouble(lines.Field(y)),
                 z >= 1 && z <= count ? FieldToDouble(lines.Field(z)) : 0.0);
    if (report) report->Keep();
  }
  return n;
}

}  // namespace

namespace {

// The points of every line of `text`, appended to `points`; returns the
// number of lines. The report's line numbers go on from `linesBefore`.
// Lines are independent: a long text is read in two halves at once, split
// at a line end, and the second half's points follow the first's. The
// second half's points are made in `later`, which a caller reading many
// texts keeps from one to the next: its memory is then touched once.
template <class Record>
long long AppendPointsOfText(std::string_view text, const ColumnChoice& choice,
                             std::vector<Record>& points, ImportReport* report,
                             long long linesBefore, std::vector<Record>& later) {
  ImportReport firstPart, secondPart;
  ImportReport* first = report ? &firstPart : nullptr;
  ImportReport* second = report ? &secondPart : nullptr;
  const auto finish = [&](long long firstLines, long long secondLines) {
    if (report) {
      report->Append(firstPart, linesBefore, linesBefore);
      report->Append(secondPart, linesBefore + firstLines, linesBefore + firstLines);
    }
    return firstLines + secondLines;
  };
  constexpr std::size_t kParallelFrom = 4 << 20;
  const std::size_t middle = text.size() >= kParallelFrom ? text.find('\n', text.size() / 2) : std::string_view::npos;
  if (middle == std::string_view::npos || std::thread::hardware_concurrency() < 2)
    return finish(CollectLines(text, choice, points, first), 0);
  const std::string_view head = text.substr(0, middle + 1);
  const std::string_view rest = text.substr(middle + 1);
  // Room for a point per line in `points` beforehand, so that it does not
  // move while the helper looks at it.
  const std::size_t headLines = MostLines(head);
  const std::size_t restLines = MostLines(rest);
  if (points.capacity() - points.size() < headLines + restLines) {
    points.reserve(points.size() + headLines + restLines);
    PreferHugePages(points.data(), points.capacity() * sizeof(Record));
  }
  Record* const room = points.data() + points.size();
  later.clear();
  long long laterLines = 0;
  std::thread helper;
  try {
    helper = std::thread([&] {
      if (later.capacity() < restLines) {
        later.reserve(restLines);
        PreferHugePages(later.data(), later.capacity() * sizeof(Record));
      }
      laterLines = CollectLines(rest, choice, later, second);
      // The fresh memory where these points are to be copied is mapped
      // here, while the first half may still be read.
      PrefaultPages(room, (headLines + restLines) * sizeof(Record));
    });
  } catch (const std::system_error&) {
    return finish(CollectLines(text, choice, points, first), 0);  // no thread to be had: one pass
  }
  const long long firstLines = CollectLines(head, choice, points, first);
  helper.join();
  points.insert(points.end(), later.begin(), later.end());
  return finish(firstLines, laterLines);
}

// Drops up to `skip` lines from the front of `text`, each accounted for in
// the report after `skippedBefore` lines; returns how many are left to skip.
std::size_t SkipLines(std::string_view& text, std::size_t skip, ImportReport* report,
                      long long& skippedBefore) {
  LineCursor lines(text);
  for (; skip > 0 && !lines.Done(); --skip) {
    lines.Next();
    ++skippedBefore;
    if (report) report->Skip(Skipped(skippedBefore, skippedBefore, SkipReason::kBeforeData));
  }
  text = lines.Rest();
  return skip;
}

}  // namespace

std::vector<DotValue> CollectPointsFromText(std::string_view text, const ColumnChoice& choice,
                                            ImportReport* report) {
  long long skipped = 0;
  SkipLines(text, FirstRowIndex(choice), report, skipped);
  std::vector<DotValue> points;
  // One record per line at most: reserving spares the copies of growth.
  points.reserve(MostLines(text));
  PreferHugePages(points.data(), points.capacity() * sizeof(DotValue));
  std::vector<DotValue> later;
  AppendPointsOfText(text, choice, points, report, skipped, later);
  return points;
}

namespace {

// Room for as many points in the whole file as the runs read so far
// (`bytesRead` of it, the last run included) have lines per byte, made
// before any point is: growth would copy every point several times.
template <class Record>
void ReserveForFile(std::vector<Record>& points, std::string_view run, long long fileSize, long long bytesRead) {
  if (points.capacity() != 0 || run.empty() || bytesRead <= 0) return;
  const auto lines = static_cast<double>(CountByte(run, '\n') + 1);
  const double share = static_cast<double>(fileSize) / static_cast<double>(bytesRead);
  points.reserve(static_cast<std::size_t>(lines * std::max(share, 1.0) * 1.05) + 16);
  PreferHugePages(points.data(), points.capacity() * sizeof(Record));
}

// Tells the progress how far the reading has come (the lines read, and the
// file's lines estimated from them); false when it asks to stop.
bool GoOn(const ReadProgress& progress, const TextChunkReader& reader, long long bytesRead) {
  if (!progress || bytesRead <= 0) return true;
  return progress(reader.Lines(), std::max(reader.Lines(), reader.FileSize() * reader.Lines() / bytesRead));
}

}  // namespace

template <class Record>
std::vector<Record> CollectPointsFromFile(const std::string& path, const ColumnChoice& choice,
                                            std::string& error, ImportReport* report,
                                            const ReadProgress& progress) {
  error.clear();
  TextChunkReader reader(path, 8 << 20);
  std::vector<Record> points;
  std::vector<Record> later;  // the second halves' points, one piece after another
  std::size_t skip = FirstRowIndex(choice);
  long long skipped = 0;
  long long bytes = 0;
  long long linesBefore = 0;
  std::string_view run;
  while (reader.Next(run)) {
    bytes += static_cast<long long>(run.size());
    if (skip > 0) {
      skip = SkipLines(run, skip, report, skipped);
      linesBefore = skipped;
    }
    ReserveForFile(points, run, reader.FileSize(), bytes);
    linesBefore += AppendPointsOfText(run, choice, points, report, linesBefore, later);
    if (!GoOn(progress, reader, bytes)) return {};
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return {};
  }
  return points;
}

template std::vector<DotValue> CollectPointsFromFile(const std::string&, const ColumnChoice&,
                                                     std::string&, ImportReport*, const ReadProgress&);
template std::vector<XyzValue> CollectPointsFromFile(const std::string&, const ColumnChoice&,
                                                     std::string&, ImportReport*, const ReadProgress&);

std::string ReadWholeFile(const std::string& path, std::string& error) {
  error.clear();
  TextChunkReader reader(path, 8 << 20);
  std::string text;
  std::thread helper;
  if (reader.FileSize() > 0) {
    text.reserve(static_cast<std::size_t>(reader.FileSize()));
    PreferHugePages(text.data(), text.capacity());
    // The second half's fresh memory is mapped by a helper while the first
    // half is read.
    constexpr std::size_t kHelpFrom = 4 << 20;
    if (text.capacity() >= kHelpFrom && std::thread::hardware_concurrency() >= 2) {
      try {
        helper = std::thread(PrefaultPages, text.data() + text.capacity() / 2,
                             text.capacity() - text.capacity() / 2);
      } catch (const std::system_error&) {
      }
    }
  }
  std::string_view run;
  while (reader.Next(run)) {
    // A file that grew while read moves the text: the helper is done first.
    if (text.size() + run.size() > text.capacity() && helper.joinable()) helper.join();
    text.append(run);
  }
  if (helper.joinable()) helper.join();
  if (!reader.Error().empty()) {
    error = reader.Error();
    return {};
  }
  return text;
}

std::string ReadFileStart(const std::string& path, std::size_t most, bool& whole, std::string& error) {
  error.clear();
  whole = false;
  OpenedFile file = OpenRegularFile(path);
  if (file.notRegular) {
    error = kMsgNotRegularFile;
    return {};
  }
  if (!file.IsOpen()) {
    error = ExportErrorMessage(file.error);
    return {};
  }
  std::string text(most, '\0');
  std::size_t size = 0;
  while (size < most) {
    const ssize_t got = ::read(file.fd.Get(), text.data() + size, most - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = ExportErrorMessage(errno);
      return {};
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  text.resize(size);
  char next = 0;
  whole = size < most || ::read(file.fd.Get(), &next, 1) == 0;
  return text;
}

// --- CSV ---------------------------------------------------------------------

bool IsCsvFileName(const std::string& path) {
  const std::size_t dot = path.find_last_of("./\\");
  if (dot == std::string::npos || path[dot] != '.') return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == "csv" || extension == "tsv";
}

namespace {

// The points of CSV rows one by one, with the account of those left out.
class CsvPointMaker {
 public:
  CsvPointMaker(bool decimalComma, const ColumnChoice& choice, ImportReport* report)
      : decimalComma_(decimalComma), choice_(choice), report_(report) {
    if (report_) report_->rows = true;
  }

  template <class Field, class Record>
  void Row(std::span<const Field> fields, long long line, std::vector<Record>& out) {
    ++row_;
    if (row_ < choice_.firstDataLine) return Skip(line, SkipReason::kBeforeData);
    const auto need = static_cast<std::size_t>(std::max(choice_.xColumn, choice_.yColumn));
    if (choice_.xColumn < 1 || choice_.yColumn < 1 || fields.size() < need) {
      const bool blank = std::all_of(fields.begin(), fields.end(),
                                     [](const Field& f) { return Trim(f).empty(); });
      return Skip(line, blank ? SkipReason::kBlank : SkipReason::kTooFewFields);
    }
    double xy[2] = {};
    const int columns[2] = {choice_.xColumn, choice_.yColumn};
    for (int k = 0; k < 2; ++k) {
      const std::string_view field = fields[static_cast<std::size_t>(columns[k] - 1)];
      const CsvValue value = ReadCsvNumber(field, decimalComma_, xy[k]);
      if (value == CsvValue::kMissing) return Skip(line, SkipReason::kMissing, columns[k]);
      if (value == CsvValue::kText) return Skip(line, SkipReason::kNotANumber, columns[k], field);
    }
    // The parameter is 0 where it is missing, as beyond a short text line.
    double z = 0.0;
    if (choice_.zColumn >= 1 && static_cast<std::size_t>(choice_.zColumn) <= fields.size() &&
        ReadCsvNumber(fields[static_cast<std::size_t>(choice_.zColumn - 1)], decimalComma_, z) !=
            CsvValue::kNumber)
      z = 0.0;
    AppendRecord(out, xy[0], xy[1], z);
    if (report_) report_->Keep();
  }
  void Skip(long long line, SkipReason reason, int column = 0, std::string_view field = {}) {
    if (report_) report_->Skip({row_, line, reason, column, std::string(field.substr(0, 40))});
  }
  void Line(long long line, SkipReason reason) {
    if (report_) report_->Skip(Skipped(0, line, reason));
  }
  long long Rows() const { return row_; }

 private:
  bool decimalComma_;
  ColumnChoice choice_;
  ImportReport* report_;
  long long row_ = 0;
};

}  // namespace

LineAnalysis AnalyseCsvRows(const std::vector<std::vector<std::string>>& rows, bool decimalComma) {
  LineAnalysis analysis;
  bool found = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    analysis.columns = std::max(analysis.columns, static_cast<int>(rows[i].size()));
    if (found) continue;
    double v;
    if (std::any_of(rows[i].begin(), rows[i].end(), [&](const std::string& f) {
          return ReadCsvNumber(f, decimalComma, v) == CsvValue::kNumber;
        })) {
      analysis.firstDataLine = static_cast<int>(i + 1);
      found = true;
    }
  }
  return analysis;
}

namespace {

struct CsvPart {
  long long lines = 0;
  long long rows = 0;
};

// The points of one stretch of a delimited text, appended to `out`.
template <class Record>
CsvPart CollectCsvPart(std::string_view text, const CsvDialect& dialect, const ColumnChoice& choice,
                       ImportReport* report, std::vector<Record>& out) {
  class Sink final : public CsvSink {
   public:
    Sink(CsvPointMaker& maker, std::vector<Record>& out) : maker_(maker), out_(out) {}
    bool Row(std::span<const std::string_view> fields, long long line) override {
      maker_.Row(fields, line, out_);
      return true;
    }
    void CommentLine(long long line) override { maker_.Line(line, SkipReason::kComment); }
    void BlankLine(long long line) override { maker_.Line(line, SkipReason::kBlank); }

   private:
    CsvPointMaker& maker_;
    std::vector<Record>& out_;
  };
  CsvPointMaker maker(dialect.decimalComma, choice, report);
  Sink sink(maker, out);
  const CsvReadEnd end = ReadCsv(text, dialect, sink);
  return {end.lines, maker.Rows()};
}

// One past the first line feed at or after `from` (the text's end if none),
// where no byte-order mark follows (the reading of a text drops one at its
// start).
std::size_t PieceEnd(std::string_view text, std::size_t from) {
  while (from < text.size()) {
    const std::size_t feed = text.find('\n', from);
    if (feed == std::string_view::npos) break;
    if (WithoutByteOrderMark(text.substr(feed + 1)).size() == text.size() - feed - 1) return feed + 1;
    from = feed + 1;
  }
  return text.size();
}

// A plain text's rows end at its line ends: it is read in pieces of a few
// megabytes, two at once, the helper's points made in a buffer kept from
// one pair to the next and copied after the main thread's. Row and line
// numbers go on from piece to piece, and from one text to the next (the
// runs of a file read a few megabytes at a time). The helper's piece is
// read as if no header were left; when one is (a header longer than the
// pieces before), that piece is read again with it.
template <class Record>
class PlainCsvPieces {
 public:
  PlainCsvPieces(const CsvDialect& dialect, const ColumnChoice& choice, ImportReport& report,
                 std::vector<Record>& points)
      : dialect_(dialect), choice_(choice), report_(report), points_(points) {}

  // The rows of `text` (whole lines) after those read before. False, with
  // nothing read, when no thread can be had for the first pair of pieces.
  bool Add(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t middle = PieceEnd(text, pos + kPiece);
      const std::size_t end = PieceEnd(text, middle + kPiece);
      const std::string_view mine = text.substr(pos, middle - pos);
      const std::string_view theirs = text.substr(middle, end - middle);
      ImportReport myReport, theirReport;
      CsvPart myPart, theirPart;
      std::thread helper;
      if (!theirs.empty()) {
        // The storage must not move while the helper maps it.
        const std::size_t mineMost = MostLines(mine);
        if (points_.capacity() - points_.size() < mineMost) {
          points_.reserve(points_.size() + mineMost);
          PreferHugePages(points_.data(), points_.capacity() * sizeof(Record));
        }
        const std::size_t most = mineMost + MostLines(theirs);
        Record* const room = points_.data() + points_.size();
        const std::size_t spare = std::min(most, points_.capacity() - points_.size());
        ColumnChoice noHeader = choice_;
        noHeader.firstDataLine = 1;
        try {
          helper = std::thread([&, room, spare, noHeader] {
            later_.clear();
            const std::size_t theirLines = MostLines(theirs);
            if (later_.capacity() < theirLines) {
              later_.reserve(theirLines);
              PreferHugePages(later_.data(), later_.capacity() * sizeof(Record));
            }
            theirPart = CollectCsvPart(theirs, dialect_, noHeader, &theirReport, later_);
            // Where these points go, mapped here while the main thread reads.
            PrefaultPages(room, spare * sizeof(Record));
          });
        } catch (const std::system_error&) {
          if (!started_) return false;  // no thread to be had: one pass
        }
      }
      started_ = true;
      myPart = CollectCsvPart(mine, dialect_, FromRow(rows_), &myReport, points_);
      Account(myReport, myPart);
      if (!theirs.empty()) {
        const bool helped = helper.joinable();
        if (helped) helper.join();
        if (!helped || rows_ < choice_.firstDataLine - 1) {
          // No helper, or header rows reach into its piece: read it here.
          theirReport = ImportReport{};
          later_.clear();
          theirPart = CollectCsvPart(theirs, dialect_, FromRow(rows_), &theirReport, later_);
        }
        points_.insert(points_.end(), later_.begin(), later_.end());
        Account(theirReport, theirPart);
      }
      pos = end;
    }
    return true;
  }

 private:
  static constexpr std::size_t kPiece = 4 << 20;
  // The choice for a piece after `rowsBefore` rows: the header rows left
  // are the first firstDataLine - 1 - rowsBefore.
  ColumnChoice FromRow(long long rowsBefore) const {
    ColumnChoice piece = choice_;
    piece.firstDataLine = static_cast<int>(std::max<long long>(choice_.firstDataLine - rowsBefore, 0));
    return piece;
  }
  void Account(const ImportReport& part, const CsvPart& read) {
    report_.Append(part, lines_, rows_);
    lines_ += read.lines;
    rows_ += read.rows;
  }

  const CsvDialect& dialect_;
  const ColumnChoice& choice_;
  ImportReport& report_;
  std::vector<Record>& points_;
  std::vector<Record> later_;
  long long lines_ = 0, rows_ = 0;
  bool started_ = false;
};

}  // namespace

template <class Record>
std::vector<Record> CollectCsvPoints(std::string_view text, const CsvDialect& dialect,
                                     const ColumnChoice& choice, ImportReport* report) {
  std::vector<Record> points;
  if (report) report->rows = true;
  // A row per line at most: room for all beforehand, so that no point is
  // copied by growth (and the storage stays put while a helper maps it).
  points.reserve(MostLines(text));
  PreferHugePages(points.data(), points.capacity() * sizeof(Record));
  constexpr std::size_t kParallelFrom = 4 << 20;
  if (text.size() >= kParallelFrom && std::thread::hardware_concurrency() >= 2 && IsPlainCsv(text)) {
    ImportReport read;
    read.rows = true;
    if (PlainCsvPieces<Record>(dialect, choice, read, points).Add(text)) {
      if (report) report->Append(read, 0, 0);
      return points;
    }
    points.clear();
  }
  CollectCsvPart(text, dialect, choice, report, points);
  return points;
}

template <class Record>
std::vector<Record> CollectPlainCsvFromFile(const std::string& path, const CsvDialect& dialect,
                                            const ColumnChoice& choice, bool& plain, std::string& error,
                                            ImportReport* report, const ReadProgress& progress) {
  error.clear();
  plain = true;
  TextChunkReader reader(path, 8 << 20);
  std::vector<Record> points;
  ImportReport read;
  read.rows = true;
  PlainCsvPieces<Record> pieces(dialect, choice, read, points);
  long long bytes = 0;
  std::string_view run;
  const auto refuse = [&] {
    plain = false;
    return std::vector<Record>();
  };
  while (reader.Next(run)) {
    // A quote or a comment anywhere, or a run that a byte-order mark starts
    // (which the whole text keeps in its row): the whole text is read.
    if (!IsPlainCsv(run) || (bytes > 0 && WithoutByteOrderMark(run).size() != run.size())) return refuse();
    bytes += static_cast<long long>(run.size());
    ReserveForFile(points, run, reader.FileSize(), bytes);
    if (!pieces.Add(run)) return refuse();
    if (!GoOn(progress, reader, bytes)) return {};
  }
  if (!reader.Error().empty()) {
    error = reader.Error();
    return {};
  }
  if (report) {
    report->rows = true;
    report->Append(read, 0, 0);
  }
  return points;
}

template std::vector<DotValue> CollectCsvPoints(std::string_view, const CsvDialect&, const ColumnChoice&,
                                                ImportReport*);
template std::vector<DotValue> CollectPlainCsvFromFile(const std::string&, const CsvDialect&, const ColumnChoice&,
                                                       bool&, std::string&, ImportReport*, const ReadProgress&);
template std::vector<XyzValue> CollectPlainCsvFromFile(const std::string&, const CsvDialect&, const ColumnChoice&,
                                                       bool&, std::string&, ImportReport*, const ReadProgress&);
template std::vector<XyzValue> CollectCsvPoints(std::string_view, const CsvDialect&, const ColumnChoice&,
                                                ImportReport*);

std::vector<DotValue> CollectCsvPointsFromRows(const std::vector<std::vector<std::string>>& rows,
                                               bool decimalComma, const ColumnChoice& choice,
                                               ImportReport* report) {
  std::vector<DotValue> points;
  CsvPointMaker maker(decimalComma, choice, report);
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Trailing empty cells are the table's, not the row's.
    std::size_t n = rows[i].size();
    while (n > 0 && Trim(rows[i][n - 1]).empty()) --n;
    fields.assign(rows[i].begin(), rows[i].begin() + static_cast<std::ptrdiff_t>(n));
    maker.Row(std::span<const std::string_view>(fields), static_cast<long long>(i + 1), points);
  }
  return points;
}

std::vector<DotValue> CollectPointsFromRows(const std::vector<std::vector<std::string>>& rows,
                                            const ColumnChoice& choice, ImportReport* report) {
  std::vector<DotValue> points;
  const std::size_t first = std::min(FirstRowIndex(choice), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto row = static_cast<long long>(i + 1);
    if (i < first) {
      if (report) report->Skip(Skipped(row, row, SkipReason::kBeforeData));
      continue;
    }
    const auto& cells = rows[i];
    const auto nonEmpty = static_cast<std::size_t>(std::count_if(
        cells.begin(), cells.end(), [](const std::string& c) { return !Trim(c).empty(); }));
    if (auto p = PointOfFields(cells, nonEmpty, choice)) {
      points.push_back(*p);
      if (report) report->Keep();
    } else if (report) {
      report->Skip(Skipped(row, row, TextSkipReason(nonEmpty)));
    }
  }
  return points;
}

template <class Record>
std::optional<ValueRange> RangeOf(const std::vector<Record>& points) {
  if (points.empty()) return std::nullopt;
  ValueRange r{points[0].x, points[0].x, points[0].y, points[0].y};
  for (const Record& p : points) {
    if (p.x < r.xMin) r.xMin = p.x;
    if (p.x > r.xMax) r.xMax = p.x;
    if (p.y < r.yMin) r.yMin = p.y;
    if (p.y > r.yMax) r.yMax = p.y;
  }
  return r;
}
template std::optional<ValueRange> RangeOf(const std::vector<DotValue>&);
template std::optional<ValueRange> RangeOf(const std::vector<XyzValue>&);

double ClampMultiplier(double k) {
  if (!(k > 0.0)) return 0.0;  // also not-a-number
  return std::min(k, 1000000.0);
}

double ClampAspect(double aspect) {
  if (!(aspect > 0.1)) return 0.1;
  return std::min(aspect, 10.0);
}

template <class Record>
std::vector<Record> FilterAndScale(std::vector<Record> points, const std::optional<ValueRange>& range,
                                     double kx, double ky) {
  std::size_t kept = 0;
  const bool unscaled = kx == 1.0 && ky == 1.0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Record& p = points[i];
    if (range && !(range->xMin <= p.x && p.x <= range->xMax && range->yMin <= p.y &&
                   p.y <= range->yMax))
      continue;
    // Multiplied by 1 every number but a NaN stays as it is, bit for bit: a
    // fresh record that keeps its place is left unwritten.
    if (!(unscaled && kept == i && IsFreshRecord(p) && !std::isnan(p.x) && !std::isnan(p.y)))
      points[kept] = Record{p.x * kx, p.y * ky, p.z};
    ++kept;
  }
  points.resize(kept);
  return points;
}

template std::vector<DotValue> FilterAndScale(std::vector<DotValue>, const std::optional<ValueRange>&,
                                              double, double);
template std::vector<XyzValue> FilterAndScale(std::vector<XyzValue>, const std::optional<ValueRange>&,
                                              double, double);

namespace {

ImportOutcome MakeImportedSeries(CMainDoc& doc, std::vector<DotValue> points,
                                 const ImportSeriesSettings& settings) {
  ImportOutcome outcome;
  SeriesStyle style;
  if (settings.colourCommand != 0) style.colourCommand = settings.colourCommand;
  if (settings.shapeCommand != 0) style.shapeCommand = settings.shapeCommand;
  style.size = std::clamp(settings.radius, 0, 100);
  style.aspect = ClampAspect(settings.aspect);
  // The series first, so that one undo step takes back the axes too.
  outcome.series = doc.NewSeriesFromValues(std::move(points), style, source::kRead, settings.title);
  if (!outcome.series) return outcome;
  DocumentData& data = doc.Data();
  const bool xChanged = data.axisX.FitToValues(settings.axes.xMin, settings.axes.xMax);
  const bool yChanged = data.axisY.FitToValues(settings.axes.yMin, settings.axes.yMax);
  outcome.scalesChanged = xChanged || yChanged;
  if (outcome.scalesChanged) outcome.series->ApplyScales(data.axisX.scale, data.axisY.scale);
  return outcome;
}

}  // namespace

ImportOutcome CreateImportedSeries(CMainDoc& doc, std::vector<DotValue> points,
                                   const ImportSeriesSettings& settings) {
  if (points.empty()) return {};
  return MakeImportedSeries(doc, std::move(points), settings);
}

ImportOutcome CreateStreamedImportSeries(CMainDoc& doc, const ImportSeriesSettings& settings) {
  return MakeImportedSeries(doc, {}, settings);
}

std::vector<DotValue> PointsFromEditorRows(const std::vector<std::vector<std::string>>& rows) {
  std::vector<DotValue> points;
  for (const auto& row : rows) {
    std::string_view cells[3];
    int filled = 0;
    for (std::size_t c = 0; c < 3 && c < row.size(); ++c) {
      std::string_view cell = row[c];
      while (!cell.empty() && IsSpace(cell.front())) cell.remove_prefix(1);
      cells[c] = cell;
      if (!cell.empty()) ++filled;
    }
    if (filled < 2) continue;
    points.emplace_back(FieldToDouble(cells[0]), FieldToDouble(cells[1]),
                        filled == 3 ? FieldToDouble(cells[2]) : 0.0);
  }
  return points;
}

std::string ProposedImportFileName(const std::string& documentPath) {
  return ProposedPointsFileName(documentPath);
}

}  // namespace tracemont
