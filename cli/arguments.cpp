/*
 * Declares and checks the command-line arguments of one tracemont-cli command, then prints its
 * usage and help. Add and its typed wrappers (Positional, Flag, the Option overloads) each record
 * an ArgumentDecl whose store_ callback checks the words and writes the caller's variable. The
 * ArgumentDecl setters then narrow that declaration. Parse lets CLI11 split off the options, feeds
 * each option's values through Take, and sorts the leftover words into positionals or unknown
 * options. Usage and Help are built from the same declarations, in the order they were added.
 */
#include "cli/arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "base/text.h"
#include "cli/command.h"

namespace tracemont::cli {

// Appended after a blank line at the end of every Help text.
const char* const kExitStatusHelp =
    "Exit status:\n"
    "  0  done\n"
    "  1  the work failed; the message says why\n"
    "  2  a usage error (an unknown option, a missing argument, a bad number),\n"
    "     or a file that cannot be read or written\n";

namespace {

// Empty pieces are dropped, so "--range,,-r" gives two names and a run of spaces counts as one
// separator.
std::vector<std::string> Words(const std::string& text, char separator) {
  std::vector<std::string> words;
  std::string word;
  std::istringstream in(text);
  while (std::getline(in, word, separator))
    if (!word.empty()) words.push_back(word);
  return words;
}

// A number as the user would write it: 2, 0.5, 2147483647.
std::string NumberText(double v) { return StrFormat("%.15g", v); }

std::string Join(const std::vector<std::string>& words, const std::string& separator) {
  std::string out;
  // Example: {"--range", "-r"} joined with ", " gives "--range, -r"; an empty list gives "".
  for (std::size_t i = 0; i < words.size(); ++i) out += (i ? separator : "") + words[i];
  return out;
}

// "a, b or c" (`last` " or "), "a, b and c" (" and ").
std::string Listing(const std::vector<std::string>& words, const char* last = " or ") {
  // Trace for {"x", "y", "z"}: "x", then ", y", then " or z". Two words give "x or y" and one word
  // stands alone.
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i)
    out += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
  return out;
}

// Words of `text` wrapped into lines of at most `width` characters after
// `indent` spaces; the first line's indent is the caller's.
std::string Wrap(const std::string& text, std::size_t indent, std::size_t width) {
  // column counts the characters on the current line, indent included. A word stays on the line
  // while column + 1 + its length is at most width. The first word is never moved, so a word
  // longer than width stays unbroken, and empty text gives "".
  std::string out;
  std::size_t column = indent;
  bool first = true;
  for (const std::string& word : Words(text, ' ')) {
    if (!first && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
    } else if (!first) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first = false;
  }
  return out;
}

// A paragraph text wrapped; its own line breaks are kept.
std::string WrapParagraphs(const std::string& text, std::size_t width) {
  std::string out;
  // Words drops empty pieces, so blank lines in the text vanish. Each kept line is wrapped from
  // column 0 and ends with a newline.
  for (const std::string& line : Words(text, '\n')) out += Wrap(line, 0, width) + "\n";
  return out;
}

// Help lines end by column 79, and the help text of every entry starts at column 28.
constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 28;

}  // namespace

std::string HelpEntry(const std::string& label, const std::string& help) {
  std::string out = "  " + label;
  // A label longer than 24 characters would leave fewer than two spaces before column 28, so its
  // help starts on the next line. "--range XMIN XMAX YMIN YMAX" (27 characters) goes that way,
  // while "-h, --help" (10) gets 16 spaces and its help starts at 2 + 10 + 16 = 28.
  if (label.size() + 4 > kHelpColumn) {
    out += "\n" + std::string(kHelpColumn, ' ');
  } else {
    out += std::string(kHelpColumn - 2 - label.size(), ' ');
  }
  return out + Wrap(help, kHelpColumn, kHelpWidth) + "\n";
}

// --- ArgumentDecl ------------------------------------------------------------

ArgumentDecl& ArgumentDecl::Required() {
  // Each setter returns *this so calls chain on the result of Add, as the int Option overloads do
  // with .Whole().Int().
  required_ = true;
  return *this;
}

ArgumentDecl& ArgumentDecl::Optional() {
  required_ = false;
  return *this;
}

ArgumentDecl& ArgumentDecl::Whole() {
  whole_ = true;
  return *this;
}

ArgumentDecl& ArgumentDecl::Finite() {
  finite_ = true;
  return *this;
}

ArgumentDecl& ArgumentDecl::Minimum(double lowest) {
  lowest_ = lowest;
  return *this;
}

ArgumentDecl& ArgumentDecl::Int() {
  int_ = true;
  return *this;
}

ArgumentDecl& ArgumentDecl::Range(double lowest, double highest) {
  lowest_ = lowest;
  highest_ = highest;
  return *this;
}

ArgumentDecl& ArgumentDecl::Choices(std::vector<std::string> words) {
  choices_ = std::move(words);
  // A placeholder that is empty or "TEXT" is replaced by the choices joined with "|", e.g. {"png",
  // "svg"} gives "png|svg". Any other placeholder is kept.
  if (valueText_.empty() || valueText_ == "TEXT") valueText_ = Join(choices_, "|");
  return *this;
}

ArgumentDecl& ArgumentDecl::Suggest(std::vector<std::string> words) {
  suggestions_ = std::move(words);
  return *this;
}

ArgumentDecl& ArgumentDecl::Files(std::string pattern) {
  files_ = std::move(pattern);
  return *this;
}

ArgumentDecl& ArgumentDecl::AtLeast(int fewest) {
  // A fewest_ of zero or more makes each occurrence take a varying number of values, at least this
  // many. Parse and Take both switch on it.
  fewest_ = fewest;
  return *this;
}

namespace {

// "2 to 10", "at least 1", "at most 0"; empty for no bound.
std::string RangeOf(double lowest, double highest) {
  // An infinite bound counts as absent. Range(2, 10) gives "2 to 10", and Minimum(1) with the
  // highest left infinite gives "at least 1".
  const bool low = std::isfinite(lowest), high = std::isfinite(highest);
  if (low && high) return NumberText(lowest) + " to " + NumberText(highest);
  if (low) return "at least " + NumberText(lowest);
  if (high) return "at most " + NumberText(highest);
  return {};
}

// The limits of a 32-bit int, used to clamp the bounds of Int declarations.
constexpr double kIntLowest = -2147483648.0;
constexpr double kIntHighest = 2147483647.0;

}  // namespace

// Uses the raw bounds, not the clamped ones. The help of an Int option without a Range therefore
// shows no range, while RuleText in an error message names the int limits.
std::string ArgumentDecl::RangeText() const { return RangeOf(lowest_, highest_); }

// Int narrows the range to int's limits, so a value that passes CheckNumber fits the
// static_cast<int> in WholeNumber.
double ArgumentDecl::Lowest() const { return int_ ? std::max(lowest_, kIntLowest) : lowest_; }

double ArgumentDecl::Highest() const { return int_ ? std::min(highest_, kIntHighest) : highest_; }

std::string ArgumentDecl::RuleText() const {
  // whole_ wins over finite_. Ranges starting "at " are joined with "of", others with "from": "a
  // whole number from 0 to 100", "a number of at least 1".
  std::string text = whole_ ? "a whole number" : finite_ ? "a finite number" : "a number";
  const std::string range = RangeOf(Lowest(), Highest());
  if (range.empty()) return text;
  return text + (range.rfind("at ", 0) == 0 ? " of " : " from ") + range;
}

std::string ArgumentDecl::CheckNumber(const std::string& text, double& value) const {
  // Needs at least one name. A positional's name is its only entry.
  const std::string& name = names_.front();
  const auto number = ParseNumber(text);
  if (!number) return name + " must be a number, not '" + text + "'";
  // value is written before the range checks, so the caller's variable holds the parsed number
  // even when an error is returned.
  value = *number;
  const double lowest = Lowest(), highest = Highest();
  // NaN fails every comparison, so it is tested on its own. It is refused when either bound is
  // finite, which holds for every Int declaration. With no bounds it passes unless a whole or
  // finite number is required.
  const bool outside = std::isnan(value) ? std::isfinite(lowest) || std::isfinite(highest)
                                         : value < lowest || value > highest;
  // trunc of infinity is infinity, so the whole-number test alone would let it through. The
  // isfinite clause catches it for both whole and finite declarations.
  if (outside || (whole_ && value != std::trunc(value)) ||
      ((finite_ || whole_) && !std::isfinite(value)))
    return name + " must be " + RuleText() + ", not '" + text + "'";
  return {};
}

std::string ArgumentDecl::CheckChoice(const std::string& text) const {
  // With no choices declared, any text is accepted.
  if (choices_.empty() || std::find(choices_.begin(), choices_.end(), text) != choices_.end())
    return {};
  return names_.front() + " must be " + Listing(choices_) + ", not '" + text + "'";
}

// --- Arguments: declarations ------------------------------------------------

namespace {

// A whole number within an int: counts and indices are ints.
template <typename Target>
std::string WholeNumber(const ArgumentDecl& decl, const std::string& text, Target& target) {
  double number = 0;
  if (auto error = decl.CheckNumber(text, number); !error.empty()) return error;
  // The cast stays within int only because callers also chain Whole and Int, as both int Option
  // overloads do.
  target = static_cast<int>(number);
  return {};
}

}  // namespace

Arguments::Arguments(std::string command, std::string summary)
    : command_(std::move(command)), summary_(std::move(summary)) {}

ArgumentDecl& Arguments::Add(const std::string& names, std::string value, std::string help,
                             bool repeatable, ArgumentDecl::Store store) {
  // Declarations keep the order of these calls, which sets the order of positionals, of help
  // entries and of checking in Parse.
  ArgumentDecl& decl = decls_.emplace_back();
  decl.names_ = Words(names, ',');
  decl.valueText_ = std::move(value);
  decl.help_ = std::move(help);
  // count_ is the number of space-separated words in the value placeholder, at least one: "XMIN
  // XMAX YMIN YMAX" gives 4, "" gives 1 (Flag then sets 0).
  decl.count_ = std::max(1, static_cast<int>(Words(decl.valueText_, ' ').size()));
  decl.repeatable_ = repeatable;
  decl.store_ = std::move(store);
  return decl;
}

ArgumentDecl& Arguments::Positional(std::string name, std::string& target, std::string help) {
  ArgumentDecl& decl = Add(name, name, std::move(help), false,
                           [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
                             if (auto error = s.CheckChoice(v[0]); !error.empty()) return error;
                             target = v[0];
                             return std::string();
                           });
  // A positional takes one word whatever its placeholder says. It is required unless Optional is
  // called on the returned declaration.
  decl.count_ = 1;
  decl.positional_ = true;
  decl.required_ = true;
  return decl;
}

ArgumentDecl& Arguments::Positional(std::string name, double& target, std::string help) {
  ArgumentDecl& decl = Add(name, name, std::move(help), false,
                           [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
                             return s.CheckNumber(v[0], target);
                           });
  decl.count_ = 1;
  decl.positional_ = true;
  decl.required_ = true;
  return decl;
}

ArgumentDecl& Arguments::Flag(const std::string& names, bool& target, std::string help) {
  ArgumentDecl& decl = Add(names, "", std::move(help), false,
                           [&target](const ArgumentDecl&, const std::vector<std::string>&) {
                             target = true;
                             return std::string();
                           });
  // A flag takes no value. Its store ignores the values and only sets the target to true.
  decl.count_ = 0;
  return decl;
}

ArgumentDecl& Arguments::Option(const std::string& names, std::optional<std::string>& target,
                                std::string value, std::string help) {
  return Add(names, std::move(value), std::move(help), false,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               if (auto error = s.CheckChoice(v[0]); !error.empty()) return error;
               target = v[0];
               return std::string();
             });
}

ArgumentDecl& Arguments::Option(const std::string& names, std::optional<double>& target,
                                std::string value, std::string help) {
  return Add(names, std::move(value), std::move(help), false,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               double number = 0;
               auto error = s.CheckNumber(v[0], number);
               // The optional stays as it was unless the number passes every check.
               if (error.empty()) target = number;
               return error;
             });
}

ArgumentDecl& Arguments::Option(const std::string& names, std::optional<int>& target,
                                std::string value, std::string help) {
  return Add(names, std::move(value), std::move(help), false,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               // WholeNumber writes the target only after the check passes. Whole and Int, chained
               // below, make that check demand an integer within int.
               return WholeNumber(s, v[0], target);
             })
      .Whole()
      .Int();
}

ArgumentDecl& Arguments::Option(const std::string& names, int& target, std::string value,
                                std::string help) {
  return Add(names, std::move(value), std::move(help), false,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               return WholeNumber(s, v[0], target);
             })
      .Whole()
      .Int();
}

ArgumentDecl& Arguments::Option(const std::string& names,
                                std::optional<std::vector<double>>& target, std::string value,
                                std::string help) {
  return Add(names, std::move(value), std::move(help), false,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               std::vector<double> numbers(v.size());
               for (std::size_t i = 0; i < v.size(); ++i)
                 if (auto error = s.CheckNumber(v[i], numbers[i]); !error.empty()) return error;
               // Values are checked in turn, and the first bad one returns its error with the
               // target untouched. The option is not repeatable, so Take passes only the last
               // occurrence.
               target = std::move(numbers);
               return std::string();
             });
}

ArgumentDecl& Arguments::Option(const std::string& names, std::vector<std::string>& target,
                                std::string value, std::string help) {
  // Repeatable: each occurrence appends one value, checked against the choices.
  return Add(names, std::move(value), std::move(help), true,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               if (auto error = s.CheckChoice(v[0]); !error.empty()) return error;
               target.push_back(v[0]);
               return std::string();
             });
}

ArgumentDecl& Arguments::Option(const std::string& names, std::vector<std::vector<double>>& target,
                                std::string value, std::string help) {
  return Add(names, std::move(value), std::move(help), true,
             [&target](const ArgumentDecl& s, const std::vector<std::string>& v) {
               std::vector<double> numbers(v.size());
               for (std::size_t i = 0; i < v.size(); ++i)
                 if (auto error = s.CheckNumber(v[i], numbers[i]); !error.empty()) return error;
               target.push_back(std::move(numbers));
               return std::string();
             });
}

ArgumentDecl& Arguments::Option(const std::string& names,
                                std::vector<std::vector<std::string>>& target, std::string value,
                                std::string help) {
  return Add(names, std::move(value), std::move(help), true,
             [&target](const ArgumentDecl&, const std::vector<std::string>& v) {
               // No checks: each occurrence's words are appended exactly as given.
               target.push_back(v);
               return std::string();
             });
}

// --- Arguments: reading ------------------------------------------------------

namespace {

// The label of an option in messages and the help: "--range XMIN XMAX YMIN YMAX".
std::string Label(const ArgumentDecl& decl) {
  // A positional is labelled by its placeholder alone, e.g. "FILE".
  if (decl.IsPositional()) return decl.ValueText();
  return decl.Names().front() + (decl.ValueText().empty() ? "" : " " + decl.ValueText());
}

bool LooksLikeOption(const std::string& word) {
  // "-5" and "-.5" parse as numbers, so they are values, not options. A lone "-" is not an option
  // either.
  return word.size() > 1 && word[0] == '-' && !ParseNumber(word);
}

}  // namespace

std::string Arguments::Take(ArgumentDecl& decl, const std::vector<std::string>& results) const {
  // The occurrences: a fixed number of values each, or (for a varying
  // number) separated by the empty entries the parser puts between them.
  std::vector<std::vector<std::string>> occurrences;
  // Varying count. Trace: results ["1", "2", "", "3"] give [["1", "2"], ["3"]]. An empty entry
  // starts a new occurrence only once the current one has values; otherwise it is kept as a value.
  if (decl.fewest_ >= 0) {
    occurrences.emplace_back();
    for (const std::string& r : results) {
      if (r.empty() && !occurrences.back().empty()) {
        occurrences.emplace_back();
        continue;
      }
      occurrences.back().push_back(r);
    }
  } else {
    // Fixed count: consecutive chunks of count_. For example, count_ 4 with 6 results gives chunks
    // of 4 and 2, and the short chunk is reported as too few below.
    const std::size_t n = static_cast<std::size_t>(std::max(1, decl.count_));
    for (std::size_t i = 0; i < results.size(); i += n)
      occurrences.emplace_back(
          results.begin() + static_cast<std::ptrdiff_t>(i),
          results.begin() + static_cast<std::ptrdiff_t>(std::min(results.size(), i + n)));
  }
  // A single option given twice: the last one counts.
  if (!decl.repeatable_ && occurrences.size() > 1)
    occurrences.erase(occurrences.begin(), occurrences.end() - 1);
  for (const auto& values : occurrences) {
    // Too few means fewer than fewest_ for a varying count, or any number other than count_ for a
    // fixed one.
    const bool tooFew = decl.fewest_ >= 0 ? values.size() < static_cast<std::size_t>(decl.fewest_)
                                          : values.size() != static_cast<std::size_t>(decl.count_);
    // Values of several that ran into the next option ("--limits 0 1 --step 5").
    const bool runInto =
        values.size() > 1 && std::any_of(values.begin(), values.end(), LooksLikeOption);
    // runInto needs more than one value, so a single value such as "--x" is accepted as given.
    if (tooFew || runInto) return "option " + decl.names_.front() + " needs " + decl.valueText_;
    // store_ runs once per kept occurrence, and the first error stops the rest.
    if (auto error = decl.store_(decl, values); !error.empty()) return error;
  }
  return {};
}

Arguments::Outcome Arguments::Parse(const std::vector<std::string>& args) {
  // CLI11 is used only to split off the declared options. allow_extras leaves positional and
  // unknown words in remaining() instead of throwing.
  CLI::App app(summary_, "tracemont-cli " + command_);
  app.allow_extras();
  app.set_help_flag("-h,--help", "show this help and exit");
  std::map<const ArgumentDecl*, CLI::Option*> options;
  for (ArgumentDecl& decl : decls_) {
    if (decl.positional_) continue;
    const std::string names = Join(decl.names_, ",");
    CLI::Option* option = decl.IsFlag() ? app.add_flag(names) : app.add_option(names);
    // TakeAll keeps the values of every occurrence, so Take can apply last-one-wins or repeat
    // itself.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    if (decl.fewest_ >= 0) {
      // inject_separator puts the empty entries between occurrences that Take splits on.
      option->expected(decl.fewest_, CLI::detail::expected_max_vector_size)
          ->allow_extra_args(true)
          ->inject_separator(true);
    } else if (decl.count_ > 1) {
      // Exactly this many values, taken whatever they look like ("-.5").
      option->type_size(decl.count_);
    }
    // The map lets the second pass find the CLI11 option of each declaration.
    options[&decl] = option;
  }

  Outcome outcome;
  // CLI11's parse of a vector takes the arguments in reverse order and consumes them from the
  // back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    outcome.help = true;
    return outcome;
  } catch (const CLI::ArgumentMismatch& e) {
    // An option at the end without (all) its values.
    const std::string message = e.what();
    // Only a message that begins with a declared option name followed by ':' or ' ' is rewritten,
    // into the same "needs" wording that Take uses.
    for (const ArgumentDecl& decl : decls_)
      for (const std::string& name : decl.names_)
        if (!decl.positional_ && message.rfind(name, 0) == 0 && message.size() > name.size() &&
            (message[name.size()] == ':' || message[name.size()] == ' ')) {
          outcome.error = "option " + decl.names_.front() + " needs " + decl.valueText_;
          return outcome;
        }
    outcome.error = message;
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.error = e.what();
    return outcome;
  }

  // The options' values first: a value an option took by mistake is named
  // there. Then unknown options, then what is missing.
  std::vector<std::string> missing;
  // Error order: option values, then unknown options, then positional count, then everything
  // missing, then positional values.
  for (ArgumentDecl& decl : decls_) {
    if (decl.positional_) continue;
    const CLI::Option* option = options[&decl];
    if (option->count() == 0) {
      // A missing required option is collected here but reported only after unknown options and
      // extra positionals.
      if (decl.required_) missing.push_back(Label(decl));
      continue;
    }
    if (decl.IsFlag()) {
      // A flag is stored once however many times it was given.
      decl.store_(decl, {});
      continue;
    }
    if (auto error = Take(decl, option->results()); !error.empty()) {
      outcome.error = error;
      return outcome;
    }
  }
  // What the parser did not take: positional arguments and unknown options.
  std::vector<std::string> positional;
  bool onlyPositional = false;
  // After "--" every word is positional, even one starting with '-'.
  for (const std::string& word : app.remaining()) {
    if (!onlyPositional && word == "--") {
      onlyPositional = true;
    } else if (!onlyPositional && LooksLikeOption(word)) {
      outcome.error = "unknown option '" + word + "'";
      return outcome;
    } else {
      positional.push_back(word);
    }
  }
  std::vector<ArgumentDecl*> wanted;
  for (ArgumentDecl& decl : decls_)
    if (decl.positional_) wanted.push_back(&decl);
  // Too many positionals: the error names the first word beyond the declared ones.
  if (positional.size() > wanted.size()) {
    outcome.error = "unexpected argument '" + positional[wanted.size()] + "'";
    return outcome;
  }
  std::vector<std::string> missingPositional;
  // Positionals fill in declaration order, so only trailing ones can be missing. They are listed
  // before missing options: "missing FILE and --out PATH".
  for (std::size_t i = positional.size(); i < wanted.size(); ++i)
    if (wanted[i]->required_) missingPositional.push_back(wanted[i]->valueText_);
  missing.insert(missing.begin(), missingPositional.begin(), missingPositional.end());
  if (!missing.empty()) {
    outcome.error = "missing " + Listing(missing, " and ");
    return outcome;
  }
  // Positional values are checked only after every count and presence check has passed.
  for (std::size_t i = 0; i < positional.size(); ++i)
    if (auto error = wanted[i]->store_(*wanted[i], {positional[i]}); !error.empty()) {
      outcome.error = error;
      return outcome;
    }

  return outcome;
}

// --- Arguments: help ---------------------------------------------------------

std::string Arguments::Usage() const {
  // Required positionals and required options appear in full. Optional options are only noted, to
  // be summed up as "[options]".
  std::string usage = command_;
  bool optional = false;
  int closing = 0;
  for (const ArgumentDecl& decl : decls_) {
    if (decl.positional_) {
      if (decl.required_) {
        usage += " " + decl.valueText_;
      } else {
        usage += " [" + decl.valueText_;
        ++closing;
      }
    } else if (decl.required_) {
      usage += " " + Label(decl);
    } else {
      optional = true;
    }
  }
  // All brackets close at the end, so optional positionals nest: "convert IN [OUT [PAGE]]".
  usage += std::string(static_cast<std::size_t>(closing), ']');
  return usage + (optional ? " [options]" : "");
}

std::string Arguments::Help() const {
  // The summary and description are rewrapped to 79 columns, and their blank lines are dropped by
  // WrapParagraphs.
  std::string out =
      "Usage: tracemont-cli " + Usage() + "\n\n" + WrapParagraphs(summary_, kHelpWidth);
  if (!description_.empty()) out += "\n" + WrapParagraphs(description_, kHelpWidth);
  // The help of an entry with its range, merged into a closing "(default
  // ...)": "the step (0 to 100; default 10)".
  const auto entryHelp = [](const ArgumentDecl& decl) {
    std::string help = decl.help_;
    const std::string range = decl.RangeText();
    // Trace: help "the step (default 10)" with range "0 to 100" gets the range inserted just after
    // " (", giving "the step (0 to 100; default 10)". Without a closing default, " (0 to 100)" is
    // appended.
    const std::size_t defaultAt = help.rfind(" (default");
    if (!range.empty() && defaultAt != std::string::npos && help.back() == ')')
      help.insert(defaultAt + 2, range + "; ");
    else if (!range.empty())
      help += " (" + range + ")";
    if (decl.repeatable_) help += "; may be repeated";
    return help;
  };
  bool any = false;
  for (const ArgumentDecl& decl : decls_) {
    if (!decl.positional_) continue;
    // The Arguments heading appears only when there is at least one positional. Options always
    // appear, since -h is always listed.
    if (!any) out += "\nArguments:\n";
    any = true;
    out += HelpEntry(decl.valueText_, entryHelp(decl));
  }
  out += "\nOptions:\n";
  for (const ArgumentDecl& decl : decls_) {
    if (decl.positional_) continue;
    std::string label = Join(decl.names_, ", ");
    if (!decl.valueText_.empty()) label += " " + decl.valueText_;
    out += HelpEntry(label, entryHelp(decl));
  }
  // The help flag is listed last, matching the name given to set_help_flag in Parse.
  out += HelpEntry("-h, --help", "show this help and exit");
  return out + "\n" + kExitStatusHelp;
}

}  // namespace tracemont::cli
