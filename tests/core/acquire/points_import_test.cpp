/*
 * Tests the import of point tables from text: splitting lines into fields, telling numbers from
 * labels, finding the first data line and column count, and collecting x, y and z values by chosen
 * columns from lines, whole texts, table rows, editor rows and files. Many tests read one input
 * two ways and require equal results: the line store (ReadTextLines, then CollectPoints) and the
 * one-pass file reader (CollectPointsFromFile), down to the bits of each record and the text of
 * the skip report. The ScratchFile fixture owns a temporary folder for each process; Write must
 * run before path_ is used, and TearDown deletes the folder. The last tests check that a created
 * series keeps every point, and that a document saved from streamed coordinates equals one saved
 * from held records.
 */
#include "acquire/points_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "base/text.h"
#include "model/main_doc.h"
#include "model/points_export.h"

namespace tracemont {
namespace {

// The line is taken by value because SplitFields trims its argument in place, so the caller's text
// stays as it was.
std::vector<std::string> Split(std::string line, std::string_view separators = kFieldSeparators) {
  std::vector<std::string> out;
  SplitFields(line, out, separators);
  return out;
}

using Fields = std::vector<std::string>;

// Comma, semicolon, bar, space and tab all separate fields, so "1,5 2,5" gives four fields, not
// two decimals; runs of separators and the trailing CR LF yield no empty fields.
TEST(SplitFields, AnySeparatorGivesTheSameFieldsAndEmptyOnesAreDropped) {
  const struct {
    const char* line;
    Fields fields;
  } cases[] = {
      {"1;2;3", {"1", "2", "3"}},
      {"1 2 3", {"1", "2", "3"}},
      {"1|2|3", {"1", "2", "3"}},
      {"1\t2\t3", {"1", "2", "3"}},
      {"  1 ; 2\r\n", {"1", "2"}},
      {"1,,2", {"1", "2"}},
      {"1,5 2,5", {"1", "5", "2", "5"}},
      {"", {}},
      {" \t ", {}},
      {";", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(SplitFields, TrimsTheLineInPlaceAndAppends) {
  std::string line = "  a b \n";
  std::vector<std::string> out{"x"};
  // The 3 returned is the size of out after appending, counting the "x" that was already there,
  // not the two fields added.
  EXPECT_EQ(SplitFields(line, out), 3);
  EXPECT_EQ(line, "a b");
  EXPECT_EQ(out, (Fields{"x", "a", "b"}));
}

// LooksNumeric judges only how the text begins: "5x" and "1,5" pass, while "+5" and a leading
// blank fail. IsNumberText needs the whole text to be a number, padding and a plus sign allowed,
// and it accepts empty text but not blanks alone.
TEST(NumberTexts, LooksNumericAndIsNumberText) {
  const struct {
    const char* text;
    bool looksNumeric;
    bool isNumberText;
  } cases[] = {
      {"", false, true},   {"12", true, true},    {"-1", true, true},  {".5", true, true},
      {"+5", false, true}, {"1e-3", true, true},  {"  7 ", false, true}, {"   ", false, false},
      {"1,5", true, false}, {"A", false, false},  {"5x", true, false},
      {"\u22122.5", true, false},  // a typographic minus
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LooksNumeric(c.text), c.looksNumeric) << "[" << c.text << "]";
    EXPECT_EQ(IsNumberText(c.text), c.isNumberText) << "[" << c.text << "]";
  }
}

// Only the longest numeric prefix is read: " -2.5e1x" gives -25, "3,7" gives 3 and "1e" gives 1.
// Text with no prefix gives 0, an overflow gives HUGE_VAL and an underflow gives 0.
TEST(NumberTexts, AsciiToDoubleReadsThePrefixLikeTheCLibrary) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"+5", 5},   {" -2.5e1x", -25}, {"abc", 0},  {"", 0},    {".5", 0.5},
               {"3,7", 3},  {"--1", 0},        {"1e", 1},   {"1e400", HUGE_VAL}, {"-1e-400", 0}};
  for (const auto& c : cases) EXPECT_EQ(AsciiToDouble(c.text), c.value) << c.text;
}

// U+2212 is read wherever '-' could stand, in the exponent too; a lone or doubled one gives 0, and
// one after the digits is ignored, so "7−" gives 7.
TEST(NumberTexts, FieldsReadTheTypographicMinusAsAMinus) {
  // Text copied from a PDF or a web page writes negative numbers with U+2212.
  const struct {
    const char* text;
    double value;
  } cases[] = {{"\u22122.5", -2.5},  {"1.5e\u22123", 1.5e-3}, {"\u2212.5", -0.5},
               {"\u2212", 0},        {"\u2212\u22121", 0},    {"\u2212inf", -HUGE_VAL},
               {"2.5", 2.5},         {"3,7", 3},               {"1e", 1},
               {"abc", 0},           {"\u22122.5x", -2.5},     {"7\u2212", 7}};
  for (const auto& c : cases) EXPECT_EQ(FieldToDouble(c.text), c.value) << c.text;
  const std::vector<std::string> lines = {"time value", "\u22121 \u22122.5", "2 \u22123.5e\u22121"};
  EXPECT_EQ(AnalyseLines(lines).firstDataLine, 2);
  // The ColumnChoice fields are the 1-based first data line, then the x, y and z columns. "2
  // −3.5e−1" therefore gives y = -0.35.
  const std::vector<DotValue> points = CollectPoints(lines, {2, 1, 2, 3});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, -1);
  EXPECT_EQ(points[0].y, -2.5);
  EXPECT_EQ(points[1].y, -0.35);
  EXPECT_EQ(PointsFromEditorRows({{"\u22121", "2"}})[0].x, -1);
}

// firstDataLine is 1-based and stays 1 when no line qualifies. In these cases columns is never
// below 3, even for two-field rows or no lines at all.
TEST(LineAnalysis, FindsTheFirstDataLineAndTheColumnCount) {
  const struct {
    std::vector<std::string> lines;
    int firstDataLine;
    int columns;
  } cases[] = {
      {{"X Y Z", "1 2 3", "4 5 6"}, 2, 3},
      {{"1 2", "3 4"}, 1, 3},
      {{"A B", "", "A 1 2"}, 3, 3},     // one label among numbers is data
      {{"Temperature", "1 2"}, 1, 3},  // a lone label counts as data too
      {{"A B 1", "1 2 3 4 5"}, 2, 5},   // two labels are not
      {{"+5 +6"}, 1, 3},                // no data line: stays 1
      {{}, 1, 3},
  };
  for (const auto& c : cases) {
    const LineAnalysis a = AnalyseLines(c.lines);
    EXPECT_EQ(a.firstDataLine, c.firstDataLine) << testing::PrintToString(c.lines);
    EXPECT_EQ(a.columns, c.columns) << testing::PrintToString(c.lines);
  }
}

// "4" has a single field and gives no point. "5 6" has no third column, so its z is 0. "+7;8;9;10"
// is read even though LooksNumeric rejects "+7".
TEST(CollectPoints, ColumnsFirstLineAndShortRows) {
  const std::vector<std::string> lines = {"X Y Z", "1 2 3", "4", "5 6", "+7;8;9;10"};
  auto points = CollectPoints(lines, {2, 1, 2, 3});
  ASSERT_EQ(points.size(), 3u);  // "4" has no Y
  EXPECT_EQ(points[0].z, 3);
  EXPECT_EQ(points[1].z, 0);  // parameter column beyond the row
  EXPECT_EQ(points[2].x, 7);  // "+7" is read as 7
  EXPECT_EQ(points[2].count, 3);
  EXPECT_EQ(points[2].flag, 0);
  // With x from column 3, y from 4 and z from 1, only "+7;8;9;10" has four fields, giving x 9, y
  // 10 and z 7; every other line, the header included, is too short.
  points = CollectPoints(lines, {0, 3, 4, 1});  // first line 0 taken as 1
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].x, 9);
  EXPECT_EQ(points[0].y, 10);
  EXPECT_EQ(points[0].z, 7);
}

TEST(CollectPoints, ALongTextGivesThePointsOfItsLinesInOrder) {
  // Long enough to be read in two halves; short and header lines scattered.
  std::string text = "X Y Z\nunits\n";
  std::vector<std::string> lines = {"X Y Z", "units"};
  for (int i = 0; text.size() < (5u << 20); ++i) {
    lines.push_back(i % 1000 == 999 ? std::string("gap") : std::to_string(i) + "," + std::to_string(-i) + "," + std::to_string(2 * i));
    text += lines.back() + "\n";
  }
  for (const ColumnChoice choice : {ColumnChoice{3, 1, 2, 3}, ColumnChoice{1, 3, 1, 2}}) {
    const std::vector<DotValue> fromText = CollectPointsFromText(text, choice);
    const std::vector<DotValue> fromLines = CollectPoints(lines, choice);
    ASSERT_EQ(fromText.size(), fromLines.size());
    for (std::size_t i = 0; i < fromText.size(); ++i) {
      ASSERT_EQ(fromText[i].x, fromLines[i].x) << i;
      ASSERT_EQ(fromText[i].y, fromLines[i].y) << i;
    }
  }
}

// A row needs two non-empty cells: {"3", "", ""} is dropped, while {"x", "y", "z"} is kept with
// labels read as numbers. The empty third cell gives z 0.
TEST(CollectPoints, TableRowsCountOnlyNonEmptyCells) {
  const std::vector<std::vector<std::string>> rows = {{"1.5", "2", ""}, {"3", "", ""}, {"x", "y", "z"}};
  const auto points = CollectPointsFromRows(rows, {1, 1, 2, 3});
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 1.5);
  EXPECT_EQ(points[0].z, 0);
  EXPECT_EQ(points[1].x, 0);  // not numbers read as 0, not rejected
}

TEST(ClipboardText, CopiedRowsReadBackWithDecimalPoints) {
  // With 1, the first cell of each row is left out. In this result cells are joined by tabs, rows
  // end in CR LF, and the decimal point is written as a comma.
  const std::string text = RowsToClipboardText({{"1", "1.5", "2"}, {"2", "4.5", "6"}}, 1);
  EXPECT_EQ(text, "1,5\t2\r\n4,5\t6\r\n");
  // Reading back restores the decimal points and drops the trailing empty lines.
  const auto lines = ClipboardLines(text + "\r\n\r\n");
  EXPECT_EQ(lines, (Fields{"1.5\t2", "4.5\t6"}));
  EXPECT_EQ(Split(lines[0]), (Fields{"1.5", "2"}));
}

TEST(StepTwo, MultipliersAspectAndRangeAreClamped) {
  // Multipliers are held to 0 through 1,000,000, with NaN taken as 0; the aspect is held to 0.1
  // through 10.
  EXPECT_EQ(ClampMultiplier(-3), 0);
  EXPECT_EQ(ClampMultiplier(5000000), 1000000);
  EXPECT_EQ(ClampMultiplier(2.5), 2.5);
  EXPECT_EQ(ClampMultiplier(std::nan("")), 0);
  EXPECT_EQ(ClampAspect(0), 0.1);
  EXPECT_EQ(ClampAspect(25), 10);
  EXPECT_EQ(ClampAspect(2), 2);

  // The range is xMin, xMax, yMin, yMax. Only {1, 1, 7} and {2, 1} pass, because {1.5, 9} has y
  // above 5. The survivors are then scaled by 10 in x and -1 in y, so x becomes 10 and 20, y
  // becomes -1, and z stays 7.
  const std::vector<DotValue> points = {{0.5, 1}, {1, 1, 7}, {2, 1}, {2.5, 1}, {1.5, 9}};
  const auto kept = FilterAndScale(points, ValueRange{1, 2, 0, 5}, 10, -1);
  ASSERT_EQ(kept.size(), 2u);  // bounds are inclusive, on the values as read
  EXPECT_EQ(kept[0].x, 10);
  EXPECT_EQ(kept[0].y, -1);
  EXPECT_EQ(kept[0].z, 7);
  EXPECT_EQ(kept[1].x, 20);
  // With no range, every point is kept.
  EXPECT_EQ(FilterAndScale(points, std::nullopt, 1, 1).size(), points.size());

  // RangeOf takes the extremes over all points and gives no value for an empty list.
  const auto range = RangeOf(points);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->xMin, 0.5);
  EXPECT_EQ(range->xMax, 2.5);
  EXPECT_EQ(range->yMax, 9);
  EXPECT_FALSE(RangeOf(std::vector<DotValue>{}));
}

// A row is kept when at least two of its three cells hold text. z is read only when all three do,
// so {"4", " 6", ""} gets z 0. Leading blanks are allowed, "x" gives 0 and "1e1" gives 10.
TEST(EditorRows, RowsNeedTwoFilledCellsAndZNeedsAllThree) {
  const auto points = PointsFromEditorRows(
      {{"", "5", "7"}, {"1", "", ""}, {" 3.142", "2", "1"}, {"4", " 6", ""}, {"x", "1e1", "?"}});
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 5);
  EXPECT_EQ(points[0].z, 0);
  EXPECT_EQ(points[1].x, 3.142);
  EXPECT_EQ(points[1].z, 1);
  EXPECT_EQ(points[2].y, 6);
  EXPECT_EQ(points[2].z, 0);
  EXPECT_EQ(points[3].x, 0);  // not a number: what its text yields
  EXPECT_EQ(points[3].y, 10);
}

// Each test process has its own folder: the tests run in parallel.
class ScratchFile : public ::testing::Test {
 protected:
  // The process id in the folder name keeps tests running in parallel processes from sharing
  // files.
  std::filesystem::path Folder() const {
    return std::filesystem::temp_directory_path() /
           ("tm_points_import_test_" + std::to_string(::getpid()));
  }
  // Binary mode writes CR and NUL bytes unchanged. The stream is a temporary that closes at the
  // end of its statement, so the file is complete before the path is returned. path_ keeps the
  // path for later rereads.
  std::string Write(const std::string& bytes) {
    std::filesystem::create_directories(Folder());
    path_ = (Folder() / "in.txt").string();
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_;
  }
  // remove_all also takes the FIFO and any saved documents with the folder.
  void TearDown() override { std::filesystem::remove_all(Folder()); }
  std::string path_;
};

// The file holds a 2000-character first line, 150000 counted lines, and a last line with no line
// end: 150002 lines in all. When everything is read, estimatedLines is exact; capped at 100 lines,
// the result is incomplete and the estimate must exceed the cap.
TEST_F(ScratchFile, ReadsEveryLineWhateverItsLengthAndCount) {
  std::string bytes = std::string(2000, '7') + "\r\n";
  for (int i = 0; i < 150000; ++i) bytes += std::to_string(i) + " 1\n";
  bytes += "last";  // no line end
  const ReadLinesResult all = ReadTextLines(Write(bytes), std::nullopt);
  EXPECT_TRUE(all.error.empty());
  EXPECT_TRUE(all.complete);
  ASSERT_EQ(all.lines.size(), 150002u);
  EXPECT_EQ(all.lines[0], std::string(2000, '7'));
  EXPECT_EQ(all.lines.back(), "last");
  EXPECT_EQ(all.estimatedLines, 150002);

  const ReadLinesResult first = ReadTextLines(path_, 100);
  EXPECT_EQ(first.lines.size(), 100u);
  EXPECT_FALSE(first.complete);
  EXPECT_GT(first.estimatedLines, 100);
}

TEST_F(ScratchFile, WholeFileCollectionMatchesTheLineStore) {
  // The text mixes separators, CR LF, a blank line and the short row "7".
  const std::string text = "X;Y;Z\r\n1,5 2 3\r\n\r\n4|5\n7\n-1e2\t+8\t9";
  const std::string path = Write(text);
  const std::vector<std::string> lines = ReadTextLines(path, std::nullopt).lines;
  for (const ColumnChoice choice : {ColumnChoice{1, 1, 2, 3}, ColumnChoice{2, 2, 3, 1}, ColumnChoice{5, 1, 2, 3}}) {
    std::string error;
    const auto fromFile = CollectPointsFromFile(path, choice, error);
    const auto fromLines = CollectPoints(lines, choice);
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(fromFile.size(), fromLines.size()) << choice.firstDataLine;
    for (std::size_t i = 0; i < fromFile.size(); ++i) {
      EXPECT_EQ(fromFile[i].x, fromLines[i].x);
      EXPECT_EQ(fromFile[i].y, fromLines[i].y);
      EXPECT_EQ(fromFile[i].z, fromLines[i].z);
    }
  }
  // There are four points: the header "X;Y;Z" with its labels read as numbers, "1,5 2 3", "4|5"
  // and "-1e2 +8 9". The blank line and "7" lack a second field.
  EXPECT_EQ(CollectPoints(lines, {1, 1, 2, 3}).size(), 4u);
  std::string error;
  // A missing file gives no points and sets the read error.
  EXPECT_TRUE(CollectPointsFromFile(path + ".none", {}, error).empty());
  EXPECT_EQ(error, kMsgFileReadWrite);
}

// The same bits: not-a-number values compare too.
bool SameRecords(const std::vector<DotValue>& a, const std::vector<DotValue>& b) {
  // Bytes are compared rather than values, so NaN fields with equal bits match, which == would not
  // allow. An empty vector is handled before memcmp, since its data pointer may be null.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(DotValue)) == 0);
}
// Coordinates alone, bit for bit, against fresh records.
bool SameCoordinates(const std::vector<XyzValue>& a, const std::vector<DotValue>& b) {
  // Each coordinate triple is built into a fresh record, so the fields that XyzValue lacks take
  // their constructed values before the byte comparison.
  std::vector<DotValue> records;
  for (const XyzValue& v : a) records.emplace_back(v.x, v.y, v.z);
  return SameRecords(records, b);
}

// A fixed seed makes every failing text repeatable.
TEST_F(ScratchFile, RandomTextsGiveWhatTheLineStoreGives) {
  // The file reader splits fields in one pass over the bytes; the line
  // store splits each line apart. Awkward bytes at random (every separator,
  // white space that is none, line ends of every kind, signs, exponents,
  // words), small texts and long ones read in two halves and in pieces.
  std::mt19937 random(23);
  const struct {
    std::size_t size;
    bool carriageReturns;  // without them the lines' length is checked by leaps
  } texts[] = {{200, true}, {5000, true}, {40000, true}, {9u << 20, true}, {5u << 20, false}};
  for (const auto& [size, carriageReturns] : texts) {
    // Repeated characters, such as the dots, tabs and line feeds, are drawn more often than the
    // others.
    const std::string alphabet =
        std::string("0123456789......--+eEx  \t\t,;|\v\f\n\n\n\nnaif") + (carriageReturns ? "\r" : "");
    std::string text;
    while (text.size() < size) text += alphabet[random() % alphabet.size()];
    const std::string path = Write(text);
    const std::vector<std::string> lines = ReadTextLines(path, std::nullopt).lines;
    // The choices cover a later first line, all axes taken from one column, and a z column (20)
    // beyond any row.
    for (const ColumnChoice choice :
         {ColumnChoice{1, 1, 2, 3}, ColumnChoice{3, 2, 1, 4}, ColumnChoice{1, 1, 1, 1}, ColumnChoice{2, 1, 2, 20}}) {
      ImportReport expected, got;
      std::string error;
      const auto fromLines = CollectPoints(lines, choice, &expected);
      const auto fromFile = CollectPointsFromFile(path, choice, error, &got);
      EXPECT_TRUE(error.empty()) << error;
      EXPECT_TRUE(SameRecords(fromFile, fromLines)) << size << " " << fromFile.size() << " " << fromLines.size();
      ImportReport coordinatesReport;
      // The coordinates-only form of the reader must give the same values and the same report as
      // the full records.
      const auto coordinates = CollectPointsFromFile<XyzValue>(path, choice, error, &coordinatesReport);
      EXPECT_TRUE(SameCoordinates(coordinates, fromLines)) << size;
      EXPECT_EQ(DescribeReport(coordinatesReport), DescribeReport(expected)) << size;
      EXPECT_EQ(DescribeReport(got), DescribeReport(expected)) << size;
      // The skipped-line examples are compared through their descriptions, one by one and in
      // order.
      ASSERT_EQ(got.examples.size(), expected.examples.size());
      for (std::size_t i = 0; i < got.examples.size(); ++i)
        EXPECT_EQ(DescribeSkipped(got.examples[i], false), DescribeSkipped(expected.examples[i], false));
    }
  }
}

// A two-line file under a cap of 100 lines still counts as complete.
TEST_F(ScratchFile, ShortFileIsCompleteAndMissingFileReportsAnError) {
  const ReadLinesResult r = ReadTextLines(Write("1 2\n3 4\n"), 100);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.lines, (Fields{"1 2", "3 4"}));
  const ReadLinesResult missing = ReadTextLines(path_ + ".none", 100);
  EXPECT_TRUE(missing.lines.empty());
  EXPECT_EQ(missing.error, kMsgFileReadWrite);
}

TEST_F(ScratchFile, WhatIsNoTextOfPointsIsRefusedWithAMessage) {
  const std::string tooLong = StrFormat(kMsgLineTooLongFormat, 3LL, kMaxImportLineLength);
  // Each ASCII byte is widened to two bytes in the given byte order, with a byte-order mark in
  // front when asked.
  const auto utf16 = [](bool bigEndian, bool mark) {
    std::string bytes =
        mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (const char c : std::string("1 2\n3 4\n"))
      bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::string error;
    std::size_t linesKept;
  } cases[] = {
      {"a line past the limit",
       "1 2\n3 4\n" + std::string(kMaxImportLineLength + 1, '5') + "\n6 7\n", tooLong, 2},
      {"a last line past the limit", "1 2\n3 4\n" + std::string(kMaxImportLineLength + 5, '5'),
       tooLong, 2},
      {"UTF-16LE", utf16(false, true), kMsgUtf16Text, 0},
      {"UTF-16BE", utf16(true, true), kMsgUtf16Text, 0},
      {"UTF-16BE without a mark", utf16(true, false), kMsgUtf16Text, 0},
      {"NUL bytes", std::string("1 2\n3\0 4\n", 10), kMsgNulBytes, 0},
  };
  // Every bad input gives its error and an incomplete result. The lines before an over-long line
  // are kept, while UTF-16 and NUL input keep none. The file reader returns no points and the same
  // error.
  for (const auto& c : cases) {
    const std::string path = Write(c.bytes);
    const ReadLinesResult all = ReadTextLines(path, std::nullopt);
    EXPECT_EQ(all.error, c.error) << c.name;
    EXPECT_FALSE(all.complete) << c.name;
    EXPECT_EQ(all.lines.size(), c.linesKept) << c.name;
    std::string error;
    EXPECT_TRUE(CollectPointsFromFile(path, {}, error).empty()) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }

  // A line just within the limit is read whole; a UTF-8 mark is skipped.
  const std::string longest(kMaxImportLineLength, '8');
  // The UTF-8 mark is dropped, and a line of exactly the limit is kept whole.
  const ReadLinesResult within = ReadTextLines(Write("\xEF\xBB\xBF"
                                                     "1 2\r\n" +
                                                     longest + "\n3 4"),
                                               std::nullopt);
  EXPECT_TRUE(within.error.empty());
  EXPECT_EQ(within.lines, (Fields{"1 2", longest, "3 4"}));
  std::string error;
  // With the default choice, only the two lines with two fields give points; the long line of one
  // field does not.
  EXPECT_EQ(CollectPointsFromFile(path_, {}, error).size(), 2u);
}

TEST_F(ScratchFile, OnlyRegularFilesAreReadAndNoneBlocks) {
  // A FIFO with no writer would block an open for ever; a device has no end.
  std::filesystem::create_directories(Folder());
  const std::string fifo = (Folder() / "fifo").string();
  // 0600 lets only the owner read or write the FIFO.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO, an endless device and a folder are each refused as not regular, before anything is
  // read from them.
  for (const std::string& path : {fifo, std::string("/dev/zero"), Folder().string()}) {
    EXPECT_EQ(ReadTextLines(path, 100).error, kMsgNotRegularFile) << path;
    std::string error;
    EXPECT_TRUE(CollectPointsFromFile(path, {}, error).empty());
    EXPECT_EQ(error, kMsgNotRegularFile) << path;
  }
}

TEST_F(ScratchFile, LineEndsOfEveryKindSurviveThePiecesOfTheReader) {
  // Over 8 MB so that both readers cut the text into pieces, with CR-only
  // and CR LF ends wherever the cuts fall; the report numbers every line.
  for (const std::string end : {"\r", "\r\n"}) {
    std::string bytes = "X Y" + end;
    int lines = 0;
    // lines counts the data lines after the "X Y" header.
    for (; bytes.size() < (9u << 20); ++lines) bytes += std::to_string(lines) + " 2" + end;
    const std::string path = Write(bytes);
    std::string error;
    ImportReport report;
    const std::vector<DotValue> points = CollectPointsFromFile(path, {2, 1, 2, 3}, error, &report);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(points.size(), static_cast<std::size_t>(lines)) << end.size();
    // Checking every 4999th point covers the whole file without reading every value.
    for (std::size_t i = 0; i < points.size(); i += 4999) ASSERT_EQ(points[i].x, static_cast<double>(i));
    // Of the lines + 1 lines read, only the header gives no point.
    EXPECT_EQ(report.Skipped(), 1);
    EXPECT_EQ(report.read, lines + 1);
    const ReadLinesResult all = ReadTextLines(path, std::nullopt);
    EXPECT_EQ(all.lines.size(), static_cast<std::size_t>(lines) + 1);
    EXPECT_TRUE(all.complete);
    // The whole file comes back byte for byte, its CRs kept.
    EXPECT_EQ(ReadWholeFile(path, error), bytes);
  }
}

TEST_F(ScratchFile, WholeFileCollectionReadsInPiecesAndCanBeStopped) {
  // More than one 8 MB piece, lines straddling the pieces' ends.
  std::string block;
  int blockLines = 0;
  // The counter restarts in each block of about 1 MB, so the point at index i has x = i mod
  // blockLines.
  for (; block.size() < (1u << 20); ++blockLines) block += std::to_string(blockLines) + " 1.5\n";
  std::string bytes = "X Y\n";
  for (int i = 0; i < 9; ++i) bytes += block;
  const std::string path = Write(bytes);
  std::string error;
  const std::vector<DotValue> points = CollectPointsFromFile(path, {2, 1, 2, 3}, error);
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(points.size(), 9u * static_cast<std::size_t>(blockLines));
  for (std::size_t i = 0; i < points.size(); i += 7919)
    ASSERT_EQ(points[i].x, static_cast<double>(i % static_cast<std::size_t>(blockLines))) << i;
  int calls = 0;
  // The callback stops the import when it returns false; here its first call does so. The result
  // is then empty, and a stop is not an error.
  EXPECT_TRUE(CollectPointsFromFile(path, {2, 1, 2, 3}, error, nullptr, [&](long long, long long) {
                return ++calls < 1;
              }).empty());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(error.empty());
}

TEST_F(ScratchFile, AStreamedSeriesSavesTheFileOfTheSeriesHoldingItsRecords) {
  // A batch import holds only its points' coordinates and makes their
  // records while the document is written. The file must be the one the
  // series holding the records makes: records, outline through the final
  // scales, bounds widened for the markers, empty objects purged but it.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> across(-20.0, 120.0);
  std::vector<XyzValue> points;
  // z holds the index of each point, so any change in order shows in the saved bytes.
  for (int i = 0; i < 300000; ++i) points.push_back({across(random), across(random) - 50, double(i)});
  const double inf = std::numeric_limits<double>::infinity();
  // NaN, infinities, negative zero and extreme magnitudes must pass through both saves with the
  // same bits.
  points[10] = {std::nan(""), 1, 2};
  points[11] = {inf, -inf, 0};
  points[12] = {-0.0, 1e300, -1e-300};
  const struct {
    const char* name;
    bool logX;
    bool others;  // a series before it, and an empty one that is purged
    bool fitAxes;
    std::size_t count;  // of the points: few are placed in one pass, many in two halves
  } cases[] = {{"new document, axes kept", false, false, false, 300000},
               {"axes fitted to the points", false, true, true, 300000},
               {"logarithmic X, others", true, true, false, 300000},
               {"a thousand points", false, true, false, 1000}};
  for (const auto& c : cases) {
    const std::span<const XyzValue> some(points.data(), c.count);
    const auto saved = [&](bool streamed) {
      CMainDoc doc;
      if (c.logX) {
        doc.Data().axisX.scale.type = CAxeScale::kLogarithmic;
        doc.Data().axisX.scale.Normalise();
      }
      if (c.others) {
        doc.NewSeriesFromValues(std::vector<DotValue>{{1, 2, 3}, {4, 5, 6}}, SeriesStyle{}, source::kRead, "before");
        doc.NewSeries({}, SeriesStyle{}, source::kRead, "empty", false);
      }
      ImportSeriesSettings settings;
      settings.title = "read";
      settings.radius = 35;
      settings.aspect = 2.5;
      const CPlaneAxe& x = doc.Data().axisX;
      const CPlaneAxe& y = doc.Data().axisY;
      // Fitted axes take a fixed range. Otherwise the current extent of each axis is used, from
      // its start b to the value at its length.
      settings.axes = c.fitAxes ? ValueRange{-20, 120, -70, 70}
                                : ValueRange{x.scale.b, x.scale.ToValue(x.Length()), y.scale.b,
                                             y.scale.ToValue(y.Length())};
      std::vector<DotValue> records;
      for (const XyzValue& p : some) records.emplace_back(p.x, p.y, p.z);
      const ImportOutcome outcome = streamed ? CreateStreamedImportSeries(doc, settings)
                                             : CreateImportedSeries(doc, std::move(records), settings);
      EXPECT_NE(outcome.series, nullptr);
      EXPECT_EQ(outcome.scalesChanged, c.fitAxes) << c.name;
      // When the scales change, the outlines are redone before saving, as the held series would
      // have them.
      if (outcome.scalesChanged) doc.ChangedWithOutlines();
      // Ids come from one counter of the process: the two documents' alike.
      std::uint32_t id = 1;
      // Series ids come from a counter shared by the whole process, so both documents are
      // renumbered alike before saving.
      for (const auto& series : doc.Data().series) series->id = id++;
      std::filesystem::create_directories(Folder());
      const std::string path = (Folder() / (streamed ? "streamed.tmr" : "held.tmr")).string();
      // The streamed save supplies the points with their series, while the held save supplies none
      // and writes the series' own records.
      EXPECT_TRUE(doc.Save(path, streamed ? StreamedPoints{outcome.series, some} : StreamedPoints{}).ok);
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string held = saved(false), streamed = saved(true);
    // The held file must exceed the raw records in size, which shows the records were written.
    EXPECT_GT(held.size(), c.count * sizeof(DotValue)) << c.name;
    EXPECT_TRUE(held == streamed) << c.name << ": " << held.size() << " and " << streamed.size() << " bytes";
  }
}

TEST(CreateSeries, StoresEveryPointWithSourceTwoAndFitsTheAxes) {
  CMainDoc doc;
  // Points closer than any spacing rule would allow are all kept.
  const std::vector<DotValue> points = {{0, 0, 1}, {0, 0, 2}, {100, 50, 3}};
  ImportSeriesSettings settings;
  settings.title = "read";
  settings.colourCommand = cmd::kRedPoints;
  settings.aspect = 25;
  settings.axes = {0, 100, 0, 50};
  // The aspect of 25 is clamped to 10. The title becomes the series name, and fitting the axes
  // marks the scales as changed.
  const ImportOutcome outcome = CreateImportedSeries(doc, points, settings);
  ASSERT_NE(outcome.series, nullptr);
  EXPECT_TRUE(outcome.scalesChanged);
  EXPECT_EQ(outcome.series->source, source::kRead);
  EXPECT_EQ(outcome.series->name, "read");
  EXPECT_EQ(outcome.series->aspect, 10);
  ASSERT_EQ(outcome.series->Values().size(), 3u);
  EXPECT_EQ(outcome.series->Values()[2].x, 100);
  EXPECT_EQ(outcome.series->spacingCheck, 1);
  // Undo takes back the series in one step.
  EXPECT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.Series().empty());
  // No points give no series.
  EXPECT_EQ(CreateImportedSeries(doc, {}, settings).series, nullptr);
}

}  // namespace
}  // namespace tracemont
