// tracemont-cli: the batch face of the core. Every subsystem exposes its
// logic here so it can be scripted and checked without the desktop program.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>

#include "approx/plugin_host.h"
#include "cli/command.h"
#include "cli/completion.h"

namespace tracemont::cli {
namespace {

void PrintOverview(std::ostream& out) {
  out << "Usage: tracemont-cli COMMAND [arguments] [options]\n"
         "  or:  tracemont-cli COMMAND --help\n"
         "  or:  tracemont-cli --help | --version | --bash-completion\n\n"
         "The batch tool of Tracemont: documents, points, digitizing, fitting and\n"
         "rendering without the window. 'tracemont-cli COMMAND --help' describes a\n"
         "command's arguments and options.\n\n"
         "Commands:\n";
  // Each command's declaration is run into a throwaway Arguments only to build its usage line, so
  // the overview shows the options the command really declares.
  for (const Command* c : SortedCommands()) {
    Arguments arguments(c->name, c->summary);
    c->declare(arguments);
    out << HelpEntry(arguments.Usage(), c->summary);
  }
  out << "\nOptions:\n"
      << HelpEntry("-h, --help", "show this help and exit")
      << HelpEntry("--version", "show the version and exit")
      << HelpEntry("--bash-completion", "print the bash completion script and exit") << "\n"
      << kExitStatusHelp;
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
  Arguments arguments(command.name, command.summary);
  // Declaring comes before Parse. It binds each option to the command's own variables, which Parse
  // then fills and the returned work reads.
  const CommandWork work = command.declare(arguments);
  // errTerminal is true only when standard error is a terminal. ProgressLine draws nothing
  // otherwise.
  CommandIo io{std::cin, std::cout, std::cerr, command.name, isatty(STDERR_FILENO) == 1, args};
  const Arguments::Outcome read = arguments.Parse(args);
  // Help is answered before any parse error is reported, and the command's work never runs.
  if (read.help) {
    std::cout << arguments.Help();
    return kExitDone;
  }
  if (!read.error.empty()) return io.Refuse(read.error);
  try {
    // An exception from the work becomes a message on standard error and kExitFailed instead of
    // ending the program.
    return work(io);
  } catch (const std::exception& e) {
    std::cerr << "tracemont-cli " << command.name << ": " << e.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace
}  // namespace tracemont::cli

int main(int argc, char** argv) {
  using namespace tracemont::cli;
  // The commands speak through the C++ streams only: unsynchronised, they
  // read a request line of megabytes in blocks instead of a character at a
  // time.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  // The plugin host is installed from the program's own folder before any command runs.
  tracemont::InstallPluginHost(ProgramFolder());
  // With no arguments at all the overview goes to standard error with the usage exit status, since
  // nothing was asked for.
  if (args.empty()) {
    PrintOverview(std::cerr);
    return kExitUsage;
  }
  const std::string& first = args[0];
  // A bare "help" acts as --help. "help" followed by one word is rewritten below to that command
  // with --help.
  if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
    PrintOverview(std::cout);
    return kExitDone;
  }
  if (first == "--version") {
    std::cout << "tracemont-cli " << TM_VERSION << "\n";
    return kExitDone;
  }
  if (first == "--bash-completion") {
    std::cout << BashCompletion();
    return kExitDone;
  }
  // "help COMMAND" is "COMMAND --help".
  if (first == "help" && args.size() == 2) args = {args[1], "--help"};
  const Command* command = FindCommand(args[0]);
  if (command == nullptr) {
    std::cerr << "tracemont-cli: unknown command '" << args[0]
              << "' (see 'tracemont-cli --help')\n";
    return kExitUsage;
  }
  try {
    // This outer handler catches exceptions thrown outside RunCommand's own try, such as while
    // declaring or parsing the arguments.
    return RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::exception& e) {
    std::cerr << "tracemont-cli " << command->name << ": " << e.what() << "\n";
    return kExitFailed;
  }
}
