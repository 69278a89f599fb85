// Delimited tables (RFC 4180) for the add-points wizard: quoted fields with
// delimiters, quotes and line ends inside them, empty fields kept, any line
// end (LF, CR LF, CR alone), a UTF-8 byte-order mark. libcsv reads the
// quoting; this adds what data files from spreadsheets and statistics
// programs need besides: the delimiter and decimal comma detected, comment
// lines ("#" at the start of a row) and blank lines passed over and
// counted, and the line where each row starts.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tracemont {

struct CsvDialect {
  char delimiter = ',';
  bool decimalComma = false;  // numbers written 1,5 (only with another delimiter)
  friend bool operator==(const CsvDialect&, const CsvDialect&) = default;
};

// The delimiter (comma, semicolon, tab or vertical bar) that splits the
// sample's rows into the most fields most consistently, and whether its
// numbers use a decimal comma.
CsvDialect DetectCsvDialect(std::string_view sample);

// The text without a leading UTF-8 byte-order mark.
std::string_view WithoutByteOrderMark(std::string_view text);

// Receives what ReadCsv finds, in file order.
class CsvSink {
 public:
  virtual ~CsvSink() = default;
  // One row; the views live until the call returns. `line` is the 1-based
  // line where the row starts. False stops the reading.
  virtual bool Row(std::span<const std::string_view> fields, long long line) = 0;
  virtual void CommentLine(long long /*line*/) {}
  virtual void BlankLine(long long /*line*/) {}
};

// Whether the text holds no quote and no "#": no row of it spans lines or is
// a comment, so any line end is a row's end.
bool IsPlainCsv(std::string_view text);

struct CsvReadEnd {
  long long lines = 0;      // lines passed (a row's embedded line ends count)
  bool stopped = false;     // the sink asked to stop
  std::size_t consumed = 0;  // bytes of the text read (all of it unless stopped)
};

// Reads the rows of `text`. An unfinished quoted field at the end of the
// text ends with it.
CsvReadEnd ReadCsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink);

// What ReadCsv does with a plain text: rows and blank lines as libcsv
// finds them with every line end reported, the fields views into the text
// (libcsv copies each through its callbacks, which made it half the cost of
// importing a large table). ReadPlainCsvByLibcsv is libcsv's own reading,
// the reference the fast one is held to.
CsvReadEnd ReadPlainCsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink);
CsvReadEnd ReadPlainCsvByLibcsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink);

// The first rows of a text as a table (every field a cell), for a first look.
struct CsvPreview {
  CsvDialect dialect;
  std::vector<std::vector<std::string>> rows;
  std::vector<long long> lines;  // where each row starts
  bool complete = false;         // the text holds no further row
};
CsvPreview PreviewCsv(std::string_view text, const CsvDialect& dialect, std::size_t maxRows);

// A field as a number: surrounding blanks ignored, the whole rest a finite
// number (a decimal comma taken when the dialect says so). Missing markers
// ("", "NA", "NaN", "-", ".") give `missing`.
enum class CsvValue { kNumber, kMissing, kText };
CsvValue ReadCsvNumber(std::string_view field, bool decimalComma, double& value);

}  // namespace tracemont
