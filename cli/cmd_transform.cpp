// tracemont-cli transform IN.tmr OUT.tmr --x FORMULA --y FORMULA [options]:
// the transformation of points as the sheet makes it, on every point of the
// visible series, into one new series appended to the document.
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/command.h"
#include "formula/driver/transform_driver.h"
#include "model/main_doc.h"

namespace tracemont::cli {
namespace {

// One "--param L=SOURCE": the letter's index and its source; constants go
// to `constant`.
struct ParamChoice {
  // 0 to 3, for the letters a to d.
  int index = 0;
  ParameterSource source;
  // Kept as text because it is copied into the driver's text fields. It stays "0" for every source
  // other than const:.
  std::string constant = "0";
};

// Reads one "L=SOURCE" argument. On failure it returns nullopt and fills error. Example:
// "b=const:2.5" gives index 1, constant "2.5" and a default source. "a=meanx" gives index 0 and
// the document's mean-X source. "c=function:3" asks FunctionSource for function 3.
std::optional<ParamChoice> ReadParam(const std::string& text, const CMainDoc& doc,
                                     std::string& error) {
  // Requires at least one character after "=", and a letter from a to d.
  if (text.size() < 3 || text[0] < 'a' || text[0] > 'd' || text[1] != '=') {
    error = "--param needs a=SOURCE (a letter a..d), not '" + text + "'";
    return std::nullopt;
  }
  ParamChoice choice;
  choice.index = text[0] - 'a';
  const std::string source = text.substr(2);
  const auto sources = ParameterSources(doc);
  if (source == "meanx") {
    choice.source = sources[param_source::kMeanX];
  } else if (source == "meany") {
    choice.source = sources[param_source::kMeanY];
  } else if (source.rfind("const:", 0) == 0) {
    const auto value = ParseNumber(source.substr(6));
    if (!value || !std::isfinite(*value)) {
      error = "--param " + text + ": the constant must be a finite number";
      return std::nullopt;
    }
    // %.17g keeps enough digits for the text to read back as the same double; for example, 0.1
    // becomes "0.10000000000000001".
    choice.constant = StrFormat("%.17g", *value);
  } else if (source.rfind("function:", 0) == 0) {
    const auto n = ParseNumber(source.substr(9));
    // NaN fails the floor comparison and infinities fail the 1e9 bound. The bound keeps the cast
    // to int below within int's range.
    if (!n || *n != std::floor(*n) || std::fabs(*n) > 1e9) {
      error = "--param " + text + ": function:N needs a whole number N";
      return std::nullopt;
    }
    std::string why;
    const auto function = FunctionSource(doc, static_cast<int>(*n), why);
    if (!function) {
      error = "--param " + text + ": " + why;
      return std::nullopt;
    }
    choice.source = *function;
  } else {
    error = "--param " + text + ": the source is const:NUMBER, meanx, meany or function:N";
    return std::nullopt;
  }
  return choice;
}

struct TransformArgs {
  std::string in, out;
  std::optional<std::string> xText, yText, title, aspect;
  std::vector<std::string> params;
  // RunTransform reads check[0], check[1] and check[2], so each entry must hold exactly three
  // words.
  std::vector<std::vector<std::string>> checks;  // u|v|x|y MIN MAX
};

// The --check and --aspect arguments are validated before the document is opened, so those usage
// errors appear without any file being read. The document is saved only after Apply succeeds.
int RunTransform(const TransformArgs& a, CommandIo& io) {
  struct Check {
    char key;
    double min, max;
  };
  std::vector<Check> checks;
  for (const auto& check : a.checks) {
    const std::string& key = check[0];
    const auto lo = ParseNumber(check[1]);
    const auto hi = ParseNumber(check[2]);
    // The whole word is compared, so "uu" is refused rather than read as u.
    if (key != "u" && key != "v" && key != "x" && key != "y")
      return io.Refuse("--check takes u, v, x or y, not '" + key + "'");
    // A limit that is not a number would let no point pass, silently.
    if (!lo || !hi || std::isnan(*lo) || std::isnan(*hi))
      return io.Refuse("--check " + key + ": MIN and MAX must be numbers");
    checks.push_back({key[0], *lo, *hi});
  }
  if (a.aspect && !ParseNumber(*a.aspect))
    return io.Refuse("--aspect needs a number, not " + *a.aspect);

  CMainDoc doc;
  const FileResult opened = doc.Open(a.in);
  if (!opened.ok) {
    io.err << opened.message << "\n";
    return kExitUsage;
  }
  TransformDriver driver(&doc);
  // The lambda captures io by reference; this holds because the driver does not outlive this
  // function.
  driver.showMessage = [&io](const std::string& text) { io.err << text << "\n"; };
  driver.InitPoints(AllVisiblePoints(doc));
  TransformFields& f = driver.fields;
  // Dereferencing is valid because --x and --y are Required.
  f.xText = *a.xText;
  f.yText = *a.yText;
  for (const std::string& text : a.params) {
    std::string error;
    const auto choice = ReadParam(text, doc, error);
    if (!choice) return io.Refuse(error);
    // A later --param for the same letter overwrites an earlier one.
    f.sources[static_cast<std::size_t>(choice->index)] = choice->source;
    f.constants[static_cast<std::size_t>(choice->index)] = choice->constant;
  }
  for (const Check& c : checks) {
    // The final branch maps to y. Only u, v, x and y reach this point, because the loop above
    // refused every other key.
    LimitCheck& limit = c.key == 'u' ? f.u : c.key == 'v' ? f.v : c.key == 'x' ? f.x : f.y;
    limit = {true, c.min, c.max};
  }
  if (a.title) f.title = *a.title;
  if (a.aspect) f.aspectText = *a.aspect;

  // The input count is taken before Apply.
  const std::size_t in = driver.Points().size();
  // When Apply fails, the exit code is 1 and nothing is saved.
  if (!driver.Apply()) return kExitFailed;
  const FileResult saved = doc.Save(a.out);
  if (!saved.ok) {
    io.err << saved.message << "\n";
    return kExitUsage;
  }
  // If no series with the last id is found, the transformed count prints as 0.
  const CPlotDot* series = doc.FindById(doc.Series(), driver.LastSeriesId());
  io.out << "points " << in << " transformed " << (series ? series->PointCount() : 0) << "\n";
  return kExitDone;
}

CommandWork DeclareTransform(Arguments& args) {
  auto a = std::make_shared<TransformArgs>();
  args.Describe(
      "Every point of the visible series goes through two formulas of u (its X) and v (its Y) and "
      "the parameters a..d into one new series appended to the document, as the transformation "
      "sheet makes it. Points outside a --check limit, or where a formula fails, are left out. It "
      "prints how many points went in and how many came out.");
  args.Positional("IN.tmr", a->in, "the document").Files("*.tmr");
  args.Positional("OUT.tmr", a->out, "the document to write").Files("*.tmr");
  args.Option("--x", a->xText, "FORMULA", "the new X, a formula of u, v and a..d").Required();
  args.Option("--y", a->yText, "FORMULA", "the new Y").Required();
  args.Option("--param", a->params, "L=SOURCE",
              "parameter L (a..d) from const:NUMBER, meanx, meany or function:N (the Nth function "
              "of the document)");
  args.Option("--check", a->checks, "u|v|x|y MIN MAX",
              "keep only the points with the value inside");
  args.Option("--title", a->title, "TEXT", "the new series' name");
  args.Option("--aspect", a->aspect, "A", "the new series' aspect ratio");
  return [a](CommandIo& io) { return RunTransform(*a, io); };
}

const CommandRegistration kTransform{
    {"transform", "Transform the points of the visible series into a new series.",
     DeclareTransform}};

}  // namespace
}  // namespace tracemont::cli
