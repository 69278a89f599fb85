// Import of points: splitting text lines into fields, finding where the data
// starts, reading text files and clipboard text into lines, collecting
// points from chosen columns, the range filter and multipliers, and the
// creation of the new series. The wizard pages only gather the user's
// choices and call these.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/csv_table.h"
#include "base/dot_value.h"
#include "base/number_text.h"  // AsciiToDouble: the decimal values of fields

namespace tracemont {

class CMainDoc;
class CPlotDot;
struct DocumentData;

// Default field separators: space, tab, comma, semicolon, vertical bar.
inline constexpr std::string_view kFieldSeparators = " \t,;|";

// Messages of the wizard.
inline constexpr const char* kMsgClipboardError = "Clipboard error";                     // 515
inline constexpr const char* kMsgNoDataRead = "Data was not intended from file";         // 41600
inline constexpr const char* kMsgNotAllPointsRead = "Not all points were read succesfully.";  // 41633
inline constexpr const char* kTitleFromClipboard = "Data from Clipboard";                // 41630
inline constexpr const char* kTitleNewData = "New data";                                 // 41631
inline constexpr const char* kTitleFromFunction = "Convert function to series of points";  // 41629
inline constexpr const char* kMsgRemoveRowsFormat =
    "%d lines were selected.\n All of these will are removed.";
// Files that are no text of points.
inline constexpr const char* kMsgNotRegularFile = "Not a regular file";
inline constexpr const char* kMsgLineTooLongFormat =
    "Line %lld is longer than %lld characters: this is not a text file of points.";
inline constexpr const char* kMsgUtf16Text =
    "UTF-16 text cannot be read: save the file as plain text (ASCII or UTF-8).";
inline constexpr const char* kMsgNulBytes = "The file holds NUL bytes: it is not a text file.";

// The longest line a text file of points may have (1 MiB): reading stops
// with a message beyond it, so a file without line ends (a device, a
// picture) cannot take all memory.
inline constexpr long long kMaxImportLineLength = 1 << 20;

// Splits a line into fields at any of `separators`. `line` is trimmed of
// white space at both ends in place; empty fields are dropped and every
// field is trimmed. The fields are appended to `out`; returns out.size().
int SplitFields(std::string& line, std::vector<std::string>& out,
                std::string_view separators = kFieldSeparators);
// The same without copies: the views point into `line`, which must outlive them.
void SplitFieldViews(std::string_view line, std::vector<std::string_view>& out,
                     std::string_view separators = kFieldSeparators);

// Not empty and starting with a digit, "-" (or the typographic minus) or ".".
bool LooksNumeric(std::string_view field);
// True for an empty text; otherwise, once trimmed, not empty and made only of
// digits and "-", "+", ".", "e", "E".
bool IsNumberText(std::string_view text);

// Clipboard text to lines: split at line ends (LF, CR LF or a CR alone),
// each line trimmed, empty lines dropped, every "," made ".".
std::vector<std::string> ClipboardLines(std::string_view text);
// Rows as clipboard text: each row's cells from `firstColumn` on joined by
// tabs with "." made ",", every line ending in CR LF.
std::string RowsToClipboardText(const std::vector<std::vector<std::string>>& rows,
                                std::size_t firstColumn = 0);

// Why a line of a text or a row of a table made no point.
enum class SkipReason {
  kBeforeData,    // before the first data line or row (a header)
  kComment,       // a CSV comment line ("#")
  kBlank,         // no field at all
  kTooFewFields,  // the X or Y column is beyond the row's fields
  kMissing,       // the X or Y field is empty or a missing marker (CSV)
  kNotANumber,    // the X or Y field is no number (CSV)
};
inline constexpr std::size_t kSkipReasonCount = 6;

struct SkippedRow {
  long long row = 0;   // the row's number (CSV) or the line's (text), 1-based
  long long line = 0;  // the line where it starts
  SkipReason reason = SkipReason::kBlank;
  int column = 0;      // the column at fault (missing, not a number)
  std::string field;   // the field's text (not a number)
};

// What an import read, kept and left out, and why: every line (text) or
// row (CSV; comment and blank lines counted too) is either kept or skipped.
struct ImportReport {
  static constexpr std::size_t kMaxExamples = 200;
  bool rows = false;    // counted in CSV rows; else in text lines
  long long read = 0;
  long long kept = 0;
  std::array<long long, kSkipReasonCount> skipped{};
  std::vector<SkippedRow> examples;  // the first kMaxExamples skipped

  long long Skipped() const;
  void Keep() { ++read, ++kept; }
  void Skip(SkippedRow row);
  // Appends the report of the text that follows; its line and row numbers
  // go on from this one's (`lines` and `rowsRead` lines and rows before it).
  void Append(const ImportReport& later, long long lines, long long rowsRead);
};
// "6 lines read, 4 kept, 2 skipped (1 before the first data line, 1 with
// too few fields)"; "… rows read …" for CSV.
std::string DescribeReport(const ImportReport& report);
// "line 4: too few fields", "row 5 (line 7): missing value in column 2",
// "row 3 (line 3): not a number in column 1: 'abc'".
std::string DescribeSkipped(const SkippedRow& skipped, bool rows);

// Lines read from a text file.
struct ReadLinesResult {
  std::vector<std::string> lines;  // without their line ends
  long long estimatedLines = 1;    // file length / mean line length, at least 1
  bool complete = false;           // every line of the file was read
  std::string error;               // empty, or the message for the user
};
// Called with the lines read so far and the estimate; returns false to stop.
using ReadProgress = std::function<bool(long long linesRead, long long estimated)>;
// Reads up to `limit` lines (nullopt: every line, however many) of a
// regular file. Lines end at LF, CR LF or a CR alone; lines up to
// kMaxImportLineLength characters are read whole; a longer line, UTF-16
// text or NUL bytes stop the reading with a message, keeping the lines read
// before. A UTF-8 byte-order mark is skipped.
ReadLinesResult ReadTextLines(const std::string& path, std::optional<std::size_t> limit,
                              const ReadProgress& progress = {});

// What the first look at the lines finds.
struct LineAnalysis {
  int columns = 3;        // the most fields of any line, at least 3
  int firstDataLine = 1;  // 1-based; 1 when no line looks like data
};
LineAnalysis AnalyseLines(const std::vector<std::string>& lines);

// Which fields make a point; column numbers and the first line are 1-based
// (a first line of 0 or less is taken as 1).
struct ColumnChoice {
  int firstDataLine = 1;
  int xColumn = 1;
  int yColumn = 2;
  int zColumn = 3;
};
// Points of lines (split with SplitFields) or of table rows (cells as
// fields): a row makes a point when it has at least as many non-empty fields
// as the X and the Y column number; Z is 0 when the row is too short for it.
// With a report, every line is accounted for in it.
std::vector<DotValue> CollectPoints(const std::vector<std::string>& lines, const ColumnChoice& choice,
                                    ImportReport* report = nullptr);
// The same over a whole text (lines end at LF, CR LF or a CR alone),
// without a line store.
std::vector<DotValue> CollectPointsFromText(std::string_view text, const ColumnChoice& choice,
                                            ImportReport* report = nullptr);
// Reads the whole file and collects its points, a few megabytes at a time,
// so that memory follows the points kept, not the file's size. `error`
// receives the message when the file cannot be read (no point is returned
// then; the same rules as ReadTextLines). A progress that returns false
// stops the reading: no point and no error. Points are fresh records, or
// their coordinates alone (Record = XyzValue) where a million are held.
template <class Record = DotValue>
std::vector<Record> CollectPointsFromFile(const std::string& path, const ColumnChoice& choice,
                                            std::string& error, ImportReport* report = nullptr,
                                            const ReadProgress& progress = {});
// The whole file's bytes (a UTF-8 byte-order mark dropped), under the same
// rules as ReadTextLines; `error` receives the message when it cannot be read.
std::string ReadWholeFile(const std::string& path, std::string& error);
// The first `most` bytes of a file; `whole` tells whether that is all of it.
std::string ReadFileStart(const std::string& path, std::size_t most, bool& whole, std::string& error);

// --- CSV ---------------------------------------------------------------------
// Files read as delimited tables: columns are positions in the row (empty
// fields are kept as missing values), `firstDataLine` counts rows.

// Whether a file is taken as CSV when nothing else is said: by its extension.
bool IsCsvFileName(const std::string& path);
// The first look at a table's first rows: the most fields of any row (at
// least 3) and the first row with a number in it (rows before it are the
// header).
LineAnalysis AnalyseCsvRows(const std::vector<std::vector<std::string>>& rows, bool decimalComma);
// Points of a delimited text; the report accounts for every row and line.
// Records as for CollectPointsFromFile.
template <class Record = DotValue>
std::vector<Record> CollectCsvPoints(std::string_view text, const CsvDialect& dialect,
                                       const ColumnChoice& choice, ImportReport* report = nullptr);
// The same for a plain table (no quote, no comment: every row ends at a
// line end) read from its file a few megabytes at a time, so that memory
// follows the points, not the file: the points and report that
// CollectCsvPoints gives on the file's whole text. As soon as a run read is
// not plain, nothing, with `plain` false: the caller reads the whole text
// then. `error` and `progress` as for CollectPointsFromFile.
template <class Record = DotValue>
std::vector<Record> CollectPlainCsvFromFile(const std::string& path, const CsvDialect& dialect,
                                            const ColumnChoice& choice, bool& plain, std::string& error,
                                            ImportReport* report = nullptr, const ReadProgress& progress = {});
// Points of table rows read as CSV (the wizard's table, which the user may
// have edited): cells are fields by position.
std::vector<DotValue> CollectCsvPointsFromRows(const std::vector<std::vector<std::string>>& rows,
                                               bool decimalComma, const ColumnChoice& choice,
                                               ImportReport* report = nullptr);
std::vector<DotValue> CollectPointsFromRows(const std::vector<std::vector<std::string>>& rows,
                                            const ColumnChoice& choice, ImportReport* report = nullptr);

// Smallest and largest X and Y of the points; nothing for no point.
struct ValueRange {
  double xMin, xMax, yMin, yMax;
};
// (Record: DotValue or XyzValue.)
template <class Record>
std::optional<ValueRange> RangeOf(const std::vector<Record>& points);

// Multiplier of step 2: the decimal value of the text, clamped to 0..1000000.
double ClampMultiplier(double k);
// Aspect ratio of step 3, clamped to 0.1..10.
double ClampAspect(double aspect);

// Step 2's filter: with `range` only points inside it (bounds inclusive, on
// the values as read) are kept; kept points are multiplied by kx and ky.
// Works in the given list's storage: pass it with std::move when it is no
// longer needed.
template <class Record>
std::vector<Record> FilterAndScale(std::vector<Record> points, const std::optional<ValueRange>& range,
                                   double kx, double ky);

// The new series' drawing and axis choices (step 3).
struct ImportSeriesSettings {
  std::string title;
  int colourCommand = 0;  // a colour command (32850..32855); 0 keeps the document's default
  int shapeCommand = 0;   // a shape command (32843..32845); 0 keeps the default
  int radius = 10;        // 0.1 mm, clamped to 0..100
  double aspect = 1.0;    // clamped with ClampAspect
  ValueRange axes{};      // the axes are asked to take these ranges
};
struct ImportOutcome {
  CPlotDot* series = nullptr;  // owned by the document; null when nothing was created
  bool scalesChanged = false;
};
// Creates the series (source 2) holding every point, after the axes were
// asked to take the ranges. Nothing when `points` is empty.
ImportOutcome CreateImportedSeries(CMainDoc& doc, std::vector<DotValue> points,
                                   const ImportSeriesSettings& settings);
// The same series holding no point yet, for points that are streamed from
// their coordinates into the saved file (CMainDoc::Save with StreamedPoints):
// a batch import of a million points never holds their records. The file
// is the one CreateImportedSeries and Save would make.
ImportOutcome CreateStreamedImportSeries(CMainDoc& doc, const ImportSeriesSettings& settings);

// Points of the points editor's rows (cells X, Y, Z): leading white space
// is ignored; a row with fewer than 2 non-empty cells is dropped; X and Y
// are the first two cells' values, Z the third's when all three are filled,
// else 0. Records are fresh (count 3, flag 0).
std::vector<DotValue> PointsFromEditorRows(const std::vector<std::vector<std::string>>& rows);

// The file the wizard proposes: the document's path without its extension
// and ".txt", or "test.txt".
std::string ProposedImportFileName(const std::string& documentPath);

}  // namespace tracemont
