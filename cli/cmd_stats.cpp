// tracemont-cli stats FILE.tmr [--grid N]: the correlation table of every
// point of the visible series, colour by colour, as one JSON object.
#include <ostream>
#include <sstream>
#include <string>

#include "cli/command.h"
#include "cli/document_input.h"
#include "cli/json.h"
#include "stats/correlation_table.h"

namespace tracemont::cli {
namespace {

void WriteRow(std::ostream& out, const std::string& index, const CorrelationRow& row) {
  out << "{\"index\": " << index << ", \"number\": " << row.count << ", \"xMean\": " << JsonNumber(row.xCentre)
      << ", \"yMean\": " << JsonNumber(row.yCentre) << ", \"correlation\": " << JsonNumber(row.correlation)
      << ", \"interfacing\": " << JsonNumber(row.interfacing) << "}";
}

int RunStats(const std::vector<std::string>& args, CommandIo& io) {
  std::vector<std::string> files;
  std::vector<std::string> options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].rfind("--", 0) == 0) {
      options.push_back(args[i]);
      if (i + 1 < args.size()) options.push_back(args[++i]);
    } else {
      files.push_back(args[i]);
    }
  }
  OptionReader reader(options, {"grid"});
  const std::optional<double> grid = reader.Number("grid");
  if (!reader.Error().empty()) {
    io.err << "tracemont-cli stats: " << reader.Error() << "\n";
    return 2;
  }
  if (files.size() != 1) {
    io.err << "usage: tracemont-cli stats FILE.tmr [--grid N]\n";
    return 2;
  }
  const double n = grid.value_or(kMinIntervals);
  if (!(n >= kMinIntervals && n <= kMaxIntervals) || n != static_cast<int>(n)) {
    io.err << "tracemont-cli stats: --grid needs a whole number from " << kMinIntervals << " to " << kMaxIntervals
           << " (intervals on each axis)\n";
    return 2;
  }
  DocumentData document;
  if (!ReadDocument(files[0], document, io)) return 2;

  CorrelationTable table;
  table.Fill(GatherColourPoints(document, true), static_cast<int>(n));
  std::ostringstream out;
  out << "{\"grid\": " << table.Intervals() << ", \"rows\": [";
  for (int colour = 0; colour < 6; ++colour) {
    out << (colour ? ", " : "");
    WriteRow(out, std::to_string(colour), table.Row(colour));
  }
  out << ", ";
  WriteRow(out, "\"sum\"", table.Sum());
  out << "]}\n";
  io.out << out.str();
  return 0;
}

const CommandRegistration kStats{
    {"stats", "stats FILE.tmr [--grid N]   correlation of the points by colour (N x N interfacing, 2..10)",
     RunStats}};

}  // namespace
}  // namespace tracemont::cli
