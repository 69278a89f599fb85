// The arguments of one subcommand of tracemont-cli. A command declares its
// positional arguments and options, each bound to a variable of its own,
// with the names of the values and a line of help; CLI11 reads the command
// line, the values are converted and checked here, and every refusal is one
// line naming the argument. The same declarations give the help text, the
// manual page (through the help) and the shell completion.
//
//   args.Positional("IN.tmr", a->in, "the document to read").Files("*.tmr");
//   args.Option("--grid", a->grid, "N", "intervals on each axis").Whole().Range(2, 10);
//   args.Option("--region", a->regions, "X1 Y1 X2 Y2", "a rectangle of pixels");  // repeatable
#pragma once

#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tracemont::cli {

class Arguments;

// One declared argument or option; the modifiers return it for chaining.
class ArgumentDecl {
 public:
  // The option must be given (positional arguments are required unless
  // declared Optional).
  ArgumentDecl& Required();
  // A positional argument that may be left out (only the last ones).
  ArgumentDecl& Optional();
  // Numbers only: whole numbers, finite numbers, and the closed range.
  ArgumentDecl& Whole();
  ArgumentDecl& Finite();
  ArgumentDecl& Range(double lowest, double highest);
  ArgumentDecl& Minimum(double lowest);
  // The value must be one of these words (shown in the help and completed).
  ArgumentDecl& Choices(std::vector<std::string> words);
  // Words completion offers for the value, without limiting it to them.
  ArgumentDecl& Suggest(std::vector<std::string> words);
  // The value names a file; `pattern` is a shell pattern for completion
  // ("*.tmr", "*.@(png|svg|pdf)"); "" for any file.
  ArgumentDecl& Files(std::string pattern = "");
  // An option taking a varying number of values: at least `fewest` (the
  // values run up to the next option).
  ArgumentDecl& AtLeast(int fewest);

  // For the help, the manual and the completion.
  const std::vector<std::string>& Names() const { return names_; }
  const std::string& ValueText() const { return valueText_; }
  const std::string& Help() const { return help_; }
  const std::vector<std::string>& ChoiceWords() const { return choices_; }
  // The choices, or the suggested words.
  const std::vector<std::string>& CompletionWords() const {
    return choices_.empty() ? suggestions_ : choices_;
  }
  const std::optional<std::string>& FilePattern() const { return files_; }
  bool IsPositional() const { return positional_; }
  bool IsRequired() const { return required_; }
  bool IsFlag() const { return count_ == 0; }
  bool IsRepeatable() const { return repeatable_; }
  int Count() const { return count_; }          // values an occurrence takes
  int AtLeastCount() const { return fewest_; }  // -1 unless the number of values varies
  // The rules of a number in words ("a whole number from 2 to 10"),
  // with the bounds of an int for an int.
  std::string RuleText() const;
  // Its declared range alone ("2 to 10", "at least 0"); empty when there
  // is none.
  std::string RangeText() const;
  // Checks a value against the rules; the error text or empty.
  std::string CheckNumber(const std::string& text, double& value) const;
  std::string CheckChoice(const std::string& text) const;

 private:
  friend class Arguments;
  // The value goes into an int: its bounds bound it too.
  ArgumentDecl& Int();
  double Lowest() const;
  double Highest() const;
  // Converts and stores the values of one occurrence; the error text, or
  // empty when they were taken.
  using Store = std::function<std::string(const ArgumentDecl&, const std::vector<std::string>&)>;

  std::vector<std::string> names_;  // "--color", "--colour"; or the positional's name
  std::string valueText_;           // "X1 Y1 X2 Y2"; empty for a flag
  std::string help_;
  int count_ = 1;    // values per occurrence (0: a flag)
  int fewest_ = -1;  // with AtLeast: values vary, at least this many
  bool positional_ = false;
  bool required_ = false;
  bool repeatable_ = false;
  bool whole_ = false;
  bool finite_ = false;
  bool int_ = false;
  double lowest_ = -std::numeric_limits<double>::infinity();
  double highest_ = std::numeric_limits<double>::infinity();
  std::vector<std::string> choices_;
  std::vector<std::string> suggestions_;
  std::optional<std::string> files_;  // a completion pattern when the value is a file
  Store store_;
};

class Arguments {
 public:
  Arguments(std::string command, std::string summary);

  // A longer description for the help, after the usage line.
  void Describe(std::string text) { description_ = std::move(text); }

  // Positional arguments, in order.
  ArgumentDecl& Positional(std::string name, std::string& target, std::string help);
  ArgumentDecl& Positional(std::string name, double& target, std::string help);

  // Options. `names` is "--name" or "--name,--alias"; `value` names the
  // value(s), one word each ("XMIN XMAX YMIN YMAX" takes four).
  ArgumentDecl& Flag(const std::string& names, bool& target, std::string help);
  ArgumentDecl& Option(const std::string& names, std::optional<std::string>& target,
                       std::string value, std::string help);
  ArgumentDecl& Option(const std::string& names, std::optional<double>& target, std::string value,
                       std::string help);
  ArgumentDecl& Option(const std::string& names, std::optional<int>& target, std::string value,
                       std::string help);
  // A number that keeps the target's value when the option is not given.
  ArgumentDecl& Option(const std::string& names, int& target, std::string value, std::string help);
  // A fixed number of numbers, one per word of `value`.
  ArgumentDecl& Option(const std::string& names, std::optional<std::vector<double>>& target,
                       std::string value, std::string help);
  // Repeatable: every occurrence is kept, in order.
  ArgumentDecl& Option(const std::string& names, std::vector<std::string>& target,
                       std::string value, std::string help);
  ArgumentDecl& Option(const std::string& names, std::vector<std::vector<double>>& target,
                       std::string value, std::string help);
  ArgumentDecl& Option(const std::string& names, std::vector<std::vector<std::string>>& target,
                       std::string value, std::string help);

  struct Outcome {
    bool help = false;  // --help or -h: show Help() and end with 0
    std::string error;  // a usage error: one line; empty when the arguments were taken
  };
  // Reads the arguments after the command's name into the bound variables.
  Outcome Parse(const std::vector<std::string>& args);

  const std::string& Command() const { return command_; }
  const std::string& Summary() const { return summary_; }
  // "IN.tmr OUT.tmr --x FORMULA --y FORMULA [options]"
  std::string Usage() const;
  // The whole help: usage, description, arguments, options, exit status.
  std::string Help() const;
  const std::deque<ArgumentDecl>& Decls() const { return decls_; }

 private:
  ArgumentDecl& Add(const std::string& names, std::string value, std::string help, bool repeatable,
                    ArgumentDecl::Store store);
  std::string Take(ArgumentDecl& decl, const std::vector<std::string>& results) const;

  std::string command_;
  std::string summary_;
  std::string description_;
  std::deque<ArgumentDecl> decls_;  // stable addresses: the parser keeps pointers
};

// One entry of a help list: the label, then the help in a column of its
// own (below the label when the label is long), wrapped.
std::string HelpEntry(const std::string& label, const std::string& help);

// The lines on exit codes every help ends with.
extern const char* const kExitStatusHelp;

}  // namespace tracemont::cli
