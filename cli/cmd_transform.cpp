// tracemont-cli transform IN.tmr OUT.tmr --x FORMULA --y FORMULA [options]:
// the transformation of points as the sheet makes it, on every point of the
// visible series, into one new series appended to the document.
#include <cmath>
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

constexpr const char* kUsage =
    "IN.tmr OUT.tmr --x FORMULA --y FORMULA [--param a=const:1.5|meanx|meany|function:N ...]"
    " [--check u|v|x|y MIN MAX ...] [--title TEXT] [--aspect A]";

int Refuse(CommandIo& io, const std::string& why) {
  io.err << "tracemont-cli transform: " << why << "\n"
         << "usage: tracemont-cli transform " << kUsage << "\n";
  return 2;
}

// One "--param L=SOURCE": the letter's index and its source; constants go
// to `constant`.
struct ParamChoice {
  int index = 0;
  ParameterSource source;
  std::string constant = "0";
};

std::optional<ParamChoice> ReadParam(const std::string& text, const CMainDoc& doc,
                                     std::string& error) {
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
    choice.constant = StrFormat("%.17g", *value);
  } else if (source.rfind("function:", 0) == 0) {
    const auto n = ParseNumber(source.substr(9));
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

int RunTransform(const std::vector<std::string>& args, CommandIo& io) {
  std::vector<std::string> positional;
  std::optional<std::string> xText, yText, title, aspect;
  std::vector<std::string> params;
  struct Check {
    char key;
    double min, max;
  };
  std::vector<Check> checks;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::optional<std::string>& target) {
      if (i + 1 >= args.size()) return "option " + a + " needs a value";
      if (target) return "option " + a + " is given twice";
      target = args[++i];
      return std::string();
    };
    std::string error;
    if (a == "--x") {
      error = value(xText);
    } else if (a == "--y") {
      error = value(yText);
    } else if (a == "--title") {
      error = value(title);
    } else if (a == "--aspect") {
      error = value(aspect);
    } else if (a == "--param") {
      if (i + 1 >= args.size()) return Refuse(io, "option --param needs a value");
      params.push_back(args[++i]);
    } else if (a == "--check") {
      if (i + 3 >= args.size()) return Refuse(io, "option --check needs u|v|x|y MIN MAX");
      const std::string& key = args[i + 1];
      const auto lo = ParseNumber(args[i + 2]);
      const auto hi = ParseNumber(args[i + 3]);
      if (key != "u" && key != "v" && key != "x" && key != "y")
        return Refuse(io, "--check takes u, v, x or y, not '" + key + "'");
      // A limit that is not a number would let no point pass, silently.
      if (!lo || !hi || std::isnan(*lo) || std::isnan(*hi))
        return Refuse(io, "--check " + key + ": MIN and MAX must be numbers");
      checks.push_back({key[0], *lo, *hi});
      i += 3;
    } else if (a.rfind("--", 0) == 0) {
      error = "unknown option " + a;
    } else {
      positional.push_back(a);
    }
    if (!error.empty()) return Refuse(io, error);
  }
  if (positional.size() != 2) return Refuse(io, "IN.tmr and OUT.tmr are needed");
  if (!xText || !yText) return Refuse(io, "--x and --y are needed");
  if (aspect && !ParseNumber(*aspect)) return Refuse(io, "--aspect needs a number, not " + *aspect);

  CMainDoc doc;
  const FileResult opened = doc.Open(positional[0]);
  if (!opened.ok) {
    io.err << opened.message << "\n";
    return 2;
  }
  TransformDriver driver(&doc);
  driver.showMessage = [&io](const std::string& text) { io.err << text << "\n"; };
  driver.InitPoints(AllVisiblePoints(doc));
  TransformFields& f = driver.fields;
  f.xText = *xText;
  f.yText = *yText;
  for (const std::string& text : params) {
    std::string error;
    const auto choice = ReadParam(text, doc, error);
    if (!choice) return Refuse(io, error);
    f.sources[static_cast<std::size_t>(choice->index)] = choice->source;
    f.constants[static_cast<std::size_t>(choice->index)] = choice->constant;
  }
  for (const Check& c : checks) {
    LimitCheck& limit = c.key == 'u' ? f.u : c.key == 'v' ? f.v : c.key == 'x' ? f.x : f.y;
    limit = {true, c.min, c.max};
  }
  if (title) f.title = *title;
  if (aspect) f.aspectText = *aspect;

  const std::size_t in = driver.Points().size();
  if (!driver.Apply()) return 1;
  const FileResult saved = doc.Save(positional[1]);
  if (!saved.ok) {
    io.err << saved.message << "\n";
    return 2;
  }
  const CPlotDot* series = doc.FindById(doc.Series(), driver.LastSeriesId());
  io.out << "points " << in << " transformed " << (series ? series->PointCount() : 0) << "\n";
  return 0;
}

const CommandRegistration kTransform{
    {"transform",
     "transform IN.tmr OUT.tmr --x FORMULA --y FORMULA [options]  transform the points of the "
     "visible series into a new series",
     RunTransform}};

}  // namespace
}  // namespace tracemont::cli
