// The bash completion of tracemont-cli, written from the commands' own
// declarations so that it always knows their options.
#pragma once

#include <string>

namespace tracemont::cli {

// A bash script defining the completion of tracemont-cli: the commands,
// each command's options, the words an option takes and the kinds of files
// its arguments name.
std::string BashCompletion();

}  // namespace tracemont::cli
