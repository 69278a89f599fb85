// Structured CSV import and the line accounting of the text path: tables of
// awkward cases, each with the points it must give and the rows it must
// report as skipped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>

#include "acquire/csv_table.h"
#include "acquire/points_import.h"

namespace tracemont {
namespace {

struct Xyz {
  double x, y, z;
  friend bool operator==(const Xyz&, const Xyz&) = default;
};
std::vector<Xyz> Of(const std::vector<DotValue>& points) {
  std::vector<Xyz> out;
  for (const DotValue& p : points) out.push_back({p.x, p.y, p.z});
  return out;
}

struct CsvCase {
  const char* name;
  std::string text;
  CsvDialect dialect;       // what detection must find
  std::vector<Xyz> points;  // with columns 1, 2, 3 from the detected first data row
  std::string report;
};

TEST(CsvImportTest, AwkwardTablesGiveTheRowsASpreadsheetShows) {
  const CsvCase cases[] = {
      {"quoted delimiters and quotes", "x,y,label\n1,2,\"a, \"\"b\"\"\"\n3,4,c\n", {',', false},
       {{1, 2, 0}, {3, 4, 0}}, "3 rows read, 2 kept, 1 skipped (1 header row)"},
      {"line end inside quotes", "t,v,note\n1,2,\"two\nlines\"\n3,4,5\n", {',', false},
       {{1, 2, 0}, {3, 4, 5}}, "3 rows read, 2 kept, 1 skipped (1 header row)"},
      {"empty fields stay in place", "1,,3\n4,5,6\n,7,8\n", {',', false}, {{4, 5, 6}},
       "3 rows read, 1 kept, 2 skipped (2 with a missing value)"},
      {"CR alone ends lines", "x;y\r1;2\r3;4\r", {';', false}, {{1, 2, 0}, {3, 4, 0}},
       "3 rows read, 2 kept, 1 skipped (1 header row)"},
      {"CR LF, with one inside quotes", "a,b,c\r\n1,2,\"x\r\ny\"\r\n3,4,6\r\n", {',', false},
       {{1, 2, 0}, {3, 4, 6}}, "3 rows read, 2 kept, 1 skipped (1 header row)"},
      {"byte-order mark", "\xEF\xBB\xBFx,y\n1,2\n", {',', false}, {{1, 2, 0}},
       "2 rows read, 1 kept, 1 skipped (1 header row)"},
      {"comments and blank lines", "# made by hand, \"really\n1,2\n\n  # more\n3,4\n", {',', false},
       {{1, 2, 0}, {3, 4, 0}}, "5 rows read, 2 kept, 3 skipped (2 comment lines, 1 blank line)"},
      {"missing markers", "1,NA\n2,NaN\n3,-\n4,.\n5,\"\"\n6,7\n", {',', false}, {{6, 7, 0}},
       "6 rows read, 1 kept, 5 skipped (5 with a missing value)"},
      {"text among numbers", "1,2\n3,abc\n5,6x\n+7,8e1\n", {',', false}, {{1, 2, 0}, {7, 80, 0}},
       "4 rows read, 2 kept, 2 skipped (2 not a number)"},
      {"decimal comma with semicolons", "x;y\n1,5;2,25\n-0,5;3\n", {';', true}, {{1.5, 2.25, 0}, {-0.5, 3, 0}},
       "3 rows read, 2 kept, 1 skipped (1 header row)"},
      {"tabs with an empty field", "1\t\t3\n4\t5\t6\n", {'\t', false}, {{4, 5, 6}},
       "2 rows read, 1 kept, 1 skipped (1 with a missing value)"},
      {"short rows", "1,2,3\n4\n5,6\n", {',', false}, {{1, 2, 3}, {5, 6, 0}},
       "3 rows read, 2 kept, 1 skipped (1 with too few fields)"},
      {"plain text with blank lines of every kind", "1,2\n   \n3,4\r\n\r\n5,6\r\r7,8", {',', false},
       {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}}, "7 rows read, 4 kept, 3 skipped (3 blank lines)"},
      {"typographic minus signs", "x;y\n\u22121,5;2e\u22121\n3;\u2212\n", {';', true},
       {{-1.5, 0.2, 0}}, "3 rows read, 1 kept, 2 skipped (1 header row, 1 with a missing value)"},
      {"unfinished quote at the end", "1,2\n3,\"4", {',', false}, {{1, 2, 0}, {3, 4, 0}},
       "2 rows read, 2 kept, 0 skipped"},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvDialect dialect = DetectCsvDialect(c.text);
    EXPECT_EQ(dialect, c.dialect);
    const CsvPreview preview = PreviewCsv(c.text, dialect, 100);
    const LineAnalysis analysis = AnalyseCsvRows(preview.rows, dialect.decimalComma);
    ImportReport report;
    const auto points = CollectCsvPoints(c.text, dialect, {analysis.firstDataLine, 1, 2, 3}, &report);
    EXPECT_EQ(Of(points), c.points);
    EXPECT_EQ(DescribeReport(report), c.report);
    EXPECT_EQ(report.read, report.kept + report.Skipped());
  }
}

TEST(CsvImportTest, SkippedRowsSayWhereAndWhy) {
  const std::string text = "time,value\n# run 2\n0,1\n1,\"two\nlines\"\n2,NA\n3\n";
  ImportReport report;
  CollectCsvPoints(text, DetectCsvDialect(text), {2, 1, 2, 3}, &report);
  ASSERT_EQ(report.examples.size(), 5u);
  std::vector<std::string> said;
  for (const SkippedRow& row : report.examples) said.push_back(DescribeSkipped(row, true));
  EXPECT_EQ(said, (std::vector<std::string>{"row 1 (line 1): header", "line 2: comment",
                                             "row 3 (line 4): not a number in column 2: 'two\\nlines'",
                                             "row 4 (line 6): missing value in column 2",
                                             "row 5 (line 7): too few fields"}));
  // A plain text (read in one go) numbers its lines alike, CR LF and CR too.
  const std::string plain = "t,v\r\n\r\n0,1\r1,NA\r\n";
  ImportReport plainReport;
  CollectCsvPoints(plain, DetectCsvDialect(plain), {2, 1, 2, 3}, &plainReport);
  said.clear();
  for (const SkippedRow& row : plainReport.examples) said.push_back(DescribeSkipped(row, true));
  EXPECT_EQ(said, (std::vector<std::string>{"row 1 (line 1): header", "line 2: blank",
                                             "row 3 (line 4): missing value in column 2"}));
}

TEST(CsvImportTest, TableRowsReadByPositionAndFilesByExtension) {
  const std::vector<std::vector<std::string>> rows = {{"1", "", "3"}, {"4", "5", ""}, {"", "", ""}};
  ImportReport report;
  EXPECT_EQ(Of(CollectCsvPointsFromRows(rows, false, {1, 1, 2, 3}, &report)), (std::vector<Xyz>{{4, 5, 0}}));
  EXPECT_EQ(DescribeReport(report), "3 rows read, 1 kept, 2 skipped (1 blank line, 1 with a missing value)");
  EXPECT_TRUE(IsCsvFileName("/data/run.CSV"));
  EXPECT_TRUE(IsCsvFileName("table.tsv"));
  EXPECT_FALSE(IsCsvFileName("points.txt"));
  EXPECT_FALSE(IsCsvFileName("csv"));
  EXPECT_FALSE(IsCsvFileName("a.csv/b"));
}

TEST(CsvImportTest, AnEmptyTextGivesNoPointAndNoRow) {
  // Once a division by the empty text's length.
  ImportReport report;
  EXPECT_TRUE(CollectCsvPoints("", CsvDialect{}, ColumnChoice{}, &report).empty());
  EXPECT_EQ(DescribeReport(report), "0 rows read, 0 kept, 0 skipped");
}

TEST(CsvImportTest, PiecesOfALongPlainTableGiveWhatOnePassGives) {
  // A plain table (no quote, no comment) is read in pieces two at once; the
  // same table with a comment line at its end is read in one pass. Their
  // points and reports must agree but for that last line. Headers long
  // enough to reach past the first pieces, and lines that start with a
  // byte-order mark where a piece would start, are the hard cases.
  std::string text = "x,y,z\nunit,unit,unit\n";
  for (int i = 0; text.size() < (13u << 20); ++i) {
    const bool mark = i >= 140000 && i < 175000;  // around the first piece's end
    if (mark) text += "\xEF\xBB\xBF";
    switch (i % 997) {
      case 5: text += "\n"; break;
      case 6: text += "1,,3\n"; break;
      case 7: text += "NA,2,3\n"; break;
      case 8: text += "abc,2\n"; break;
      case 9: text += "7\r\n"; break;
      default: text += std::to_string(i) + "," + std::to_string(-i) + ".5, " + std::to_string(i % 13) + "\n";
    }
  }
  const CsvDialect dialect;
  for (const ColumnChoice choice : {ColumnChoice{3, 1, 2, 3}, ColumnChoice{200000, 2, 1, 3}, ColumnChoice{400000, 1, 3, 2}}) {
    ImportReport pieces, whole;
    const auto fromPieces = CollectCsvPoints(text, dialect, choice, &pieces);
    const auto fromWhole = CollectCsvPoints(text + "#\n", dialect, choice, &whole);
    ASSERT_EQ(fromPieces.size(), fromWhole.size()) << choice.firstDataLine;
    EXPECT_EQ(std::memcmp(fromPieces.data(), fromWhole.data(), fromPieces.size() * sizeof(DotValue)), 0);
    // Coordinates alone (what a batch import holds) from the same pieces.
    const auto coordinates = CollectCsvPoints<XyzValue>(text, dialect, choice);
    ASSERT_EQ(coordinates.size(), fromWhole.size());
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
      const DotValue fresh(coordinates[i].x, coordinates[i].y, coordinates[i].z);
      ASSERT_EQ(std::memcmp(&fresh, &fromWhole[i], sizeof(DotValue)), 0) << i;
    }
    EXPECT_EQ(pieces.read + 1, whole.read);
    EXPECT_EQ(pieces.kept, whole.kept);
    auto skipped = whole.skipped;
    --skipped[static_cast<std::size_t>(SkipReason::kComment)];
    EXPECT_EQ(pieces.skipped, skipped);
    ASSERT_EQ(pieces.examples.size(), ImportReport::kMaxExamples);
    for (std::size_t i = 0; i < pieces.examples.size(); ++i)
      EXPECT_EQ(DescribeSkipped(pieces.examples[i], true), DescribeSkipped(whole.examples[i], true)) << i;
  }
}

// Every call a reading makes, in order, as text, until the sink has seen
// `most` rows (libcsv passes on blank lines a while longer).
class CallRecorder final : public CsvSink {
 public:
  explicit CallRecorder(std::size_t most = SIZE_MAX) : most_(most) {}
  bool Row(std::span<const std::string_view> fields, long long line) override {
    if (rows_ == most_) {
      refused_ = true;
      return false;
    }
    ++rows_;
    calls += "row " + std::to_string(line);
    for (const std::string_view f : fields) calls += "|" + std::string(f);
    calls += "\n";
    return true;
  }
  void BlankLine(long long line) override {
    if (!refused_) calls += "blank " + std::to_string(line) + "\n";
  }
  std::string calls;

 private:
  std::size_t most_;
  std::size_t rows_ = 0;
  bool refused_ = false;
};

TEST(CsvImportTest, PlainTablesAreReadAsLibcsvReadsThem) {
  // The fast reading of plain tables against libcsv's own, on random texts
  // of delimiters, blanks of both kinds, every line end (CR LF split by
  // blanks too), empty and blank-only lines, no final line end, byte-order
  // marks, and a reading stopped after a few rows.
  std::mt19937 random(11);
  const std::string alphabet = "0123456789.-e+ab \t\t  ,,;;||\r\n\n\n\xC3\xA9";
  for (int round = 0; round < 4000; ++round) {
    std::string text = round % 9 == 0 ? "\xEF\xBB\xBF" : "";
    const std::size_t size = 1 + random() % (round < 3500 ? 60 : 3000);
    while (text.size() < size) text += alphabet[random() % alphabet.size()];
    for (const char delimiter : {',', ';', '\t', '|'}) {
      const CsvDialect dialect{delimiter, false};
      const std::size_t most = round % 5 == 0 ? 2 : SIZE_MAX;
      CallRecorder fast(most), reference(most);
      const CsvReadEnd a = ReadPlainCsv(text, dialect, fast);
      const CsvReadEnd b = ReadPlainCsvByLibcsv(text, dialect, reference);
      ASSERT_EQ(fast.calls, reference.calls) << "delimiter " << int(delimiter) << " text [" << text << "]";
      ASSERT_EQ(a.stopped, b.stopped);
      if (!a.stopped) {
        ASSERT_EQ(a.lines, b.lines) << "[" << text << "]";
      }
    }
  }
}

TEST(CsvImportTest, APlainTableReadFromItsFileInPiecesGivesWhatItsWholeTextGives) {
  // The batch import reads a long plain table from its file a few megabytes
  // at a time; points, reports and skipped examples must be those of the
  // whole text, headers reaching past the first runs included. A quote or
  // a comment far into the file sends the caller back to the whole text.
  std::string text = "x,y,z\r\nunit,unit,unit\r\n";
  for (int i = 0; text.size() < (21u << 20); ++i) {
    switch (i % 991) {
      case 5: text += "\n"; break;
      case 6: text += "1,,3\n"; break;
      case 7: text += "NA,2,3\r\n"; break;
      case 8: text += "abc,2\n"; break;
      default: text += std::to_string(i) + "," + std::to_string(-i) + ".25,  " + std::to_string(i % 7) + "\n";
    }
  }
  text += "1,2";  // no line end
  const auto folder = std::filesystem::temp_directory_path() / ("tm_csv_pieces_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string path = write("plain.csv", "\xEF\xBB\xBF" + text);
  const CsvDialect dialect;
  for (const ColumnChoice choice : {ColumnChoice{3, 1, 2, 3}, ColumnChoice{500000, 2, 1, 3}}) {
    ImportReport expected, got;
    const auto fromText = CollectCsvPoints<XyzValue>(text, dialect, choice, &expected);
    bool plain = false;
    std::string error;
    const auto fromFile = CollectPlainCsvFromFile<XyzValue>(path, dialect, choice, plain, error, &got);
    EXPECT_TRUE(plain);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(fromFile.size(), fromText.size()) << choice.firstDataLine;
    EXPECT_EQ(std::memcmp(fromFile.data(), fromText.data(), fromFile.size() * sizeof(XyzValue)), 0);
    EXPECT_EQ(DescribeReport(got), DescribeReport(expected));
    ASSERT_EQ(got.examples.size(), expected.examples.size());
    for (std::size_t i = 0; i < got.examples.size(); ++i)
      EXPECT_EQ(DescribeSkipped(got.examples[i], true), DescribeSkipped(expected.examples[i], true)) << i;
  }
  for (const char* late : {"\"1\",2,3\n", "# the end\n"}) {
    bool plain = true;
    std::string error;
    EXPECT_TRUE(CollectPlainCsvFromFile(write("late.csv", text + "\n" + late), dialect, {}, plain, error).empty());
    EXPECT_FALSE(plain) << late;
  }
  bool plain = true;
  std::string error;
  EXPECT_TRUE(CollectPlainCsvFromFile((folder / "none.csv").string(), dialect, {}, plain, error).empty());
  EXPECT_FALSE(error.empty());
  std::filesystem::remove_all(folder);
}

TEST(TextImportTest, CarriageReturnsAloneEndLinesAndEveryLineIsAccounted) {
  // The wizard's example lines with old spreadsheet line ends: a header, a
  // short row, a label among numbers.
  const std::string text = "X Y Z\r1.5;2;3\r4 5 6\r7\rA 8 9\r10|11|12\r";
  ImportReport report;
  const auto points = CollectPointsFromText(text, {2, 1, 2, 3}, &report);
  EXPECT_EQ(Of(points), (std::vector<Xyz>{{1.5, 2, 3}, {4, 5, 6}, {0, 8, 9}, {10, 11, 12}}));
  EXPECT_EQ(DescribeReport(report),
            "6 lines read, 4 kept, 2 skipped (1 before the first data line, 1 with too few fields)");
  ASSERT_EQ(report.examples.size(), 2u);
  EXPECT_EQ(DescribeSkipped(report.examples[1], false), "line 4: too few fields");

  // The same from a file, the first look and the whole, and from the clipboard.
  const auto path = std::filesystem::temp_directory_path() / "tm_cr_only.txt";
  std::ofstream(path, std::ios::binary) << text;
  const ReadLinesResult first = ReadTextLines(path.string(), 100);
  ASSERT_EQ(first.lines.size(), 6u);
  EXPECT_TRUE(first.complete);
  EXPECT_EQ(AnalyseLines(first.lines).firstDataLine, 2);
  ImportReport fromLines;
  EXPECT_EQ(CollectPoints(first.lines, {2, 1, 2, 3}, &fromLines).size(), 4u);
  EXPECT_EQ(DescribeReport(fromLines), DescribeReport(report));
  std::filesystem::remove(path);
  EXPECT_EQ(ClipboardLines("1\t2\r3\t4\r\n5\t6").size(), 3u);
}

TEST(TextImportTest, ReportsOfBothHalvesOfALongTextNumberLinesOnward) {
  // Long enough to be read in two halves at once.
  std::string text = "header line\n";
  for (int i = 0; i < 400000; ++i) text += i == 300000 ? "lonely\n" : "1 2 3\n";
  ImportReport report;
  const auto points = CollectPointsFromText(text, {2, 1, 2, 3}, &report);
  EXPECT_EQ(points.size(), 399999u);
  EXPECT_EQ(report.read, 400001);
  ASSERT_EQ(report.examples.size(), 2u);
  EXPECT_EQ(report.examples[1].line, 300002);
}

}  // namespace
}  // namespace tracemont
