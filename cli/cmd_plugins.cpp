// tracemont-cli plugins: the valid approximation plug-ins of the folder
// "Appr" beside the program, with their titles and shape parameters; the
// files passed over are named on the error stream with the reason.
#include <ostream>

#include "approx/plugin_host.h"
#include "base/text.h"
#include "cli/command.h"

namespace tracemont::cli {
namespace {

int RunPlugins(CommandIo& io) {
  const PluginListing listing = DiscoverPlugins();
  // Files that look like plug-ins but are not taken, with the reason.
  for (const SkippedPlugin& skipped : listing.skipped)
    io.err << "skipped " << skipped.name << ": " << skipped.reason << "\n";
  if (listing.names.empty()) {
    io.out << "no plug-ins in " << PluginFolder() << "\n";
    return kExitDone;
  }
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    io.out << listing.names[i] << "\t" << listing.titles[i] << "\n";
    PluginParameters parameters;
    SelectPlugin(listing.names[i], parameters);
    for (std::size_t k = 0; k < parameters.labels.size(); ++k)
      io.out << "  " << parameters.labels[k] << " = " << StrFormat("%g", parameters.values[k]) << "\n";
  }
  return kExitDone;
}

CommandWork DeclarePlugins(Arguments&) { return RunPlugins; }

const CommandRegistration kPlugins{
    {"plugins", "List the approximation plug-ins of Appr/ with their parameters.", DeclarePlugins}};

}  // namespace
}  // namespace tracemont::cli
