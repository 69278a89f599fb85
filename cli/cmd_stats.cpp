// tracemont-cli stats FILE.tmr [--grid N]: the correlation table of every
// point of the visible series, colour by colour, as one JSON object.
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "cli/command.h"
#include "cli/document_input.h"
#include "cli/json.h"
#include "stats/correlation_table.h"

namespace tracemont::cli {
namespace {

// index is written without quoting, so the caller passes a ready JSON token: digits for a colour
// row, or the quoted string "sum" for the total. count is written raw and the other fields go
// through JsonNumber.
void WriteRow(std::ostream& out, const std::string& index, const CorrelationRow& row) {
  out << "{\"index\": " << index << ", \"number\": " << row.count << ", \"xMean\": " << JsonNumber(row.xCentre)
      << ", \"yMean\": " << JsonNumber(row.yCentre) << ", \"correlation\": " << JsonNumber(row.correlation)
      << ", \"interfacing\": " << JsonNumber(row.interfacing) << "}";
}

struct StatsArgs {
  std::string file;
  int grid = kMinIntervals;
};

int RunStats(const StatsArgs& a, CommandIo& io) {
  DocumentData document;
  // An unreadable document is a usage error, exit code 2.
  if (!ReadDocument(a.file, document, io)) return kExitUsage;

  CorrelationTable table;
  table.Fill(GatherColourPoints(document, true), a.grid);
  std::ostringstream out;
  // The grid printed is the one the table reports after Fill, not the --grid value as given.
  out << "{\"grid\": " << table.Intervals() << ", \"rows\": [";
  // Colours 0 to 5 are always written, separated by ", ". The separator before the sum row is
  // therefore always needed.
  for (int colour = 0; colour < 6; ++colour) {
    out << (colour ? ", " : "");
    WriteRow(out, std::to_string(colour), table.Row(colour));
  }
  out << ", ";
  WriteRow(out, "\"sum\"", table.Sum());
  out << "]}\n";
  // The whole object is built in a string stream and written in one piece, as a single line.
  io.out << out.str();
  return kExitDone;
}

CommandWork DeclareStats(Arguments& args) {
  auto a = std::make_shared<StatsArgs>();
  args.Describe(
      "Every point of the visible series enters the row of its colour (0 to 5) and the sum; each "
      "row gives the number of points, the means of X and Y, the correlation and the "
      "interfacing coefficient on an N x N grid. The answer is one line of JSON.");
  args.Positional("FILE.tmr", a->file, "the document").Files("*.tmr");
  args.Option("--grid", a->grid, "N", "intervals on each axis for the interfacing (default 2)")
      .Range(kMinIntervals, kMaxIntervals);
  return [a](CommandIo& io) { return RunStats(*a, io); };
}

const CommandRegistration kStats{
    {"stats", "The correlation table of the points, colour by colour, as JSON.", DeclareStats}};

}  // namespace
}  // namespace tracemont::cli
