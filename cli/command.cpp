/*
 * Keeps the registry of subcommands and the helpers they share: lookup by name, a name-sorted
 * view, the usage-error line, the program's folder and whole-string number parsing.
 */
#include "cli/command.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace tracemont::cli {

std::vector<Command>& Commands() {
  // A function-local static is constructed on first use, so static registrations in other files
  // can push into it whatever order they are initialised in.
  static std::vector<Command> commands;
  return commands;
}

std::vector<const Command*> SortedCommands() {
  std::vector<const Command*> sorted;
  // The pointers stay valid only while nothing more is pushed into Commands().
  for (const Command& c : Commands()) sorted.push_back(&c);
  std::sort(sorted.begin(), sorted.end(),
            [](const Command* a, const Command* b) { return a->name < b->name; });
  return sorted;
}

const Command* FindCommand(const std::string& name) {
  // A linear search; with duplicate names, the first registered command wins.
  for (const Command& c : Commands())
    if (c.name == name) return &c;
  return nullptr;
}

int CommandIo::Refuse(const std::string& why) const {
  err << "tracemont-cli " << command << ": " << why << " (see 'tracemont-cli " << command
      << " --help')\n";
  return kExitUsage;
}

std::string ProgramFolder() {
  std::error_code error;
  // Relies on Linux's /proc/self/exe; any error gives an empty string.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  // The whole text must be consumed, so "1.5x" is refused. strtod also accepts leading whitespace,
  // "inf", "nan" and hexadecimal forms.
  if (end == begin || *end != '\0') return std::nullopt;
  return value;
}

}  // namespace tracemont::cli
