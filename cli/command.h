// Subcommands of tracemont-cli. Each subcommand lives in its own file and
// registers itself with a static CommandRegistration, so adding one needs no
// edit elsewhere. A command declares its arguments (cli/arguments.h) bound
// to variables of its own and returns the work that runs once they are read.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace tracemont::cli {

// The exit codes of every subcommand.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the work failed; the message says why
inline constexpr int kExitUsage = 2;   // bad arguments, or a file that cannot be read or written

struct CommandIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  std::string command;       // the subcommand's name, for messages
  bool errTerminal = false;  // progress is shown only when err is a terminal
  std::vector<std::string> arguments;  // the subcommand's own, as given

  // A usage error: one line on err; returns kExitUsage.
  int Refuse(const std::string& why) const;
};

// Runs once the arguments were read; returns the exit code. Errors are
// printed to io.err and give a non-zero code; nothing may throw out.
using CommandWork = std::function<int(CommandIo& io)>;
// Declares the command's arguments and returns its work.
using CommandDeclaration = std::function<CommandWork(Arguments& args)>;

struct Command {
  std::string name;
  std::string summary;  // what it does, one line
  CommandDeclaration declare;
};

std::vector<Command>& Commands();
// The commands in name order.
std::vector<const Command*> SortedCommands();
const Command* FindCommand(const std::string& name);

struct CommandRegistration {
  explicit CommandRegistration(Command command) { Commands().push_back(std::move(command)); }
};

// The folder of this program (plug-ins, data and the program that links Qt
// live beside it); empty when it cannot be told.
std::string ProgramFolder();

// Parses a whole argument as a finite or infinite double; nullopt when it is not one.
std::optional<double> ParseNumber(const std::string& text);

}  // namespace tracemont::cli
