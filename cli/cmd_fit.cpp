// fit: fitting, evaluation, texts and sampling of functions as JSON lines.
// Each line on standard input is one request object with an "op"; each gets
// one answer line. A malformed request, or a fit that fails, is answered
// with {"error": ...} and the run goes on. Non-finite numbers travel as the
// strings "nan", "inf" and "-inf", both ways.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "approx/approx.h"
#include "approx/correlation.h"
#include "approx/equation_export.h"
#include "approx/fit_statistics.h"
#include "approx/functions.h"
#include "approx/nonlinear.h"
#include "approx/plugin_method.h"
#include "approx/progress.h"
#include "base/memory_advice.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "cli/command.h"
#include "cli/json.h"
#include "cli/progress.h"
#include "cli/request_reader.h"
#include "formula/formula_calc.h"

namespace tracemont::cli {
namespace {

// --- answers ------------------------------------------------------------------

struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::map<std::string, Json, std::less<>>;

// An answer value.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value = nullptr;

  Json() = default;
  Json(bool b) : value(b) {}
  Json(double d) : value(d) {}
  Json(int i) : value(static_cast<double>(i)) {}
  Json(std::string s) : value(std::move(s)) {}
  Json(const char* s) : value(std::string(s)) {}
  Json(JsonArray a) : value(std::make_shared<JsonArray>(std::move(a))) {}
  Json(JsonObject o) : value(std::make_shared<JsonObject>(std::move(o))) {}

  const JsonArray* Array() const {
    const auto* p = std::get_if<std::shared_ptr<JsonArray>>(&value);
    return p ? p->get() : nullptr;
  }
  const JsonObject* Object() const {
    const auto* p = std::get_if<std::shared_ptr<JsonObject>>(&value);
    return p ? p->get() : nullptr;
  }
  const std::string* String() const { return std::get_if<std::string>(&value); }
};

// A request that cannot be answered; its text becomes the error answer.
struct RequestError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the command line adds to the answers: "statistics" of every fit
// (--stats) and "equations" of every fit and vector (--equations).
struct FitOptions {
  bool statistics = false;
  std::vector<EquationForm> equations;
};

void WriteString(std::ostream& out, const std::string& s) { out << JsonQuote(s); }

void WriteNumber(std::ostream& out, double v) {
  if (std::isnan(v)) {
    out << "\"nan\"";
  } else if (std::isinf(v)) {
    out << (v > 0 ? "\"inf\"" : "\"-inf\"");
  } else {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    out.write(buf, result.ptr - buf);
  }
}

void Write(std::ostream& out, const Json& json) {
  if (std::holds_alternative<std::nullptr_t>(json.value)) {
    out << "null";
  } else if (const bool* b = std::get_if<bool>(&json.value)) {
    out << (*b ? "true" : "false");
  } else if (const double* d = std::get_if<double>(&json.value)) {
    WriteNumber(out, *d);
  } else if (const std::string* s = json.String()) {
    WriteString(out, *s);
  } else if (const JsonArray* a = json.Array()) {
    out << '[';
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i) out << ',';
      Write(out, (*a)[i]);
    }
    out << ']';
  } else if (const JsonObject* o = json.Object()) {
    out << '{';
    bool first = true;
    for (const auto& [name, value] : *o) {
      if (!first) out << ',';
      first = false;
      WriteString(out, name);
      out << ':';
      Write(out, value);
    }
    out << '}';
  }
}

// --- reading request fields ---------------------------------------------------

using Kind = JsonValue::Kind;

// The member that comes first (as the requests have always been read);
// nullptr if none.
const JsonValue* Member(const JsonValue& request, std::string_view name) { return request.First(name); }

// A number, or one of the strings that stand for non-finite numbers.
std::optional<double> NumberIn(const JsonValue& json) {
  if (json.kind == Kind::kNumber) return json.number;
  if (json.kind == Kind::kString) {
    if (json.text == "nan") return std::nan("");
    if (json.text == "inf") return HUGE_VAL;
    if (json.text == "-inf") return -HUGE_VAL;
  }
  return std::nullopt;
}

double NumberOf(const JsonValue& json, const std::string& what) {
  const auto number = NumberIn(json);
  if (!number) throw RequestError(what + " must be a number");
  return *number;
}

int IntOf(const JsonValue& json, const std::string& what) {
  const double v = NumberOf(json, what);
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw RequestError(what + " is out of range");
  return static_cast<int>(v);
}

std::optional<std::string> StringOf(const JsonValue& json) {
  if (json.kind != Kind::kString) return std::nullopt;
  return json.text;
}

std::vector<double> NumbersOf(const JsonValue& json, const std::string& what) {
  const std::string entry = what + " entry";
  // Rows of numbers: the first item is no number.
  if (json.kind == Kind::kRows) throw RequestError(entry + " must be a number");
  if (json.kind != Kind::kArray) throw RequestError(what + " must be an array of numbers");
  std::vector<double> out;
  out.reserve(json.items.size());
  for (const JsonValue& item : json.items) out.push_back(NumberOf(item, entry));
  return out;
}

// A point as x, y, z: a quarter of a DotValue, for requests of many points.
using Xyz = XyzPoint;

Xyz XyzOf(const JsonValue& json, const std::string& what) {
  if (json.kind == Kind::kRows) throw RequestError(what + " entry must be a number");
  if (json.kind != Kind::kArray) throw RequestError(what + " must be an array of numbers");
  Xyz v = {0, 0, 0};
  std::size_t count = 0;
  for (const JsonValue& item : json.items) {
    if (count == 3) throw RequestError(what + " must be [x, y] or [x, y, z]");
    const auto number = NumberIn(item);
    if (!number) throw RequestError(what + " entry must be a number");
    v[count++] = *number;
  }
  if (count < 2) throw RequestError(what + " must be [x, y] or [x, y, z]");
  return v;
}

DotValue PointOf(const JsonValue& json, const std::string& what) {
  const Xyz v = XyzOf(json, what);
  return DotValue(v[0], v[1], v[2]);
}

// The points of a member as DotValue records or as Xyz. Rows read as
// triples are taken over, not copied.
template <class Point>
std::vector<Point> PointListOf(JsonValue& request, const char* name, bool required) {
  JsonValue* json = request.First(name);
  if (!json) {
    if (required) throw RequestError(std::string("missing \"") + name + "\"");
    return {};
  }
  if (json->kind == Kind::kRows) {
    std::vector<Point> points;
    points.reserve(json->rows.size());
    for (std::size_t i = 0; i < json->rows.size(); ++i) {
      const double z = json->rowZ.empty() ? 0.0 : json->rowZ[i];
      points.push_back(Point{json->rows[i][0], json->rows[i][1], z});
    }
    return points;
  }
  if (json->kind != Kind::kArray)
    throw RequestError(std::string("\"") + name + "\" must be an array of points");
  std::vector<Point> points;
  points.reserve(json->items.size());
  PreferHugePages(points.data(), points.capacity() * sizeof(Point));
  const std::string what = std::string("a point of \"") + name + "\"";
  for (const JsonValue& item : json->items) {
    if constexpr (std::is_same_v<Point, DotValue>)
      points.push_back(PointOf(item, what));
    else
      points.push_back(XyzOf(item, what));
  }
  return points;
}

std::vector<DotValue> PointsOf(JsonValue& request, const char* name, bool required) {
  return PointListOf<DotValue>(request, name, required);
}

FuncParams ParamsOf(const JsonValue& request) {
  const auto json = Member(request, "params");
  if (!json) throw RequestError("missing \"params\"");
  return NumbersOf(*json, "\"params\"");
}

// (min X, min Y), (min X, max Y), (max X, max Y), (max X, min Y)
std::vector<DotValue> BoundingRange(double x0, double y0, double x1, double y1) {
  return {DotValue(x0, y0), DotValue(x0, y1), DotValue(x1, y1), DotValue(x1, y0)};
}

template <class Point>
std::vector<DotValue> BoundingRange(const std::vector<Point>& points) {
  if (points.empty()) return BoundingRange(0, 0, 0, 0);
  double x0 = points[0][0], x1 = points[0][0], y0 = points[0][1], y1 = points[0][1];
  for (const Point& p : points) {
    x0 = std::min(x0, p[0]);
    x1 = std::max(x1, p[0]);
    y0 = std::min(y0, p[1]);
    y1 = std::max(y1, p[1]);
  }
  return BoundingRange(x0, y0, x1, y1);
}

JsonArray ToJson(const std::vector<double>& values) {
  return JsonArray(values.begin(), values.end());
}

JsonArray ToJson(const std::vector<std::string>& rows) {
  JsonArray out;
  for (const std::string& row : rows) out.emplace_back(row);
  return out;
}

// What a vector's description is asked for: the arguments of "eval" and the
// settings of each of "samples". Read before any work, so that the parsed
// request can be dropped first; a bad entry is named as it always was.
struct DescribeRequest {
  struct Sampling {
    std::optional<DotValue> cornerA;  // else the range's corner 0
    std::optional<DotValue> cornerC;  // else the range's corner 2
    int count = 100;
    bool straight = false;
    int subdivide = 0;
    int centre = 0;
  };
  std::optional<std::vector<double>> eval;
  std::vector<Sampling> samples;
};

DescribeRequest ReadDescribe(const JsonValue& request) {
  DescribeRequest out;
  if (const auto json = Member(request, "eval")) out.eval = NumbersOf(*json, "\"eval\"");
  if (const auto json = Member(request, "samples")) {
    if (json->kind != Kind::kArray) throw RequestError("\"samples\" must be an array of objects");
    for (const JsonValue& sampling : json->items) {
      if (sampling.kind != Kind::kObject)
        throw RequestError("\"samples\" must be an array of objects");
      DescribeRequest::Sampling& s = out.samples.emplace_back();
      if (const auto j = Member(sampling, "cornerA")) s.cornerA = PointOf(*j, "\"cornerA\"");
      if (const auto j = Member(sampling, "cornerC")) s.cornerC = PointOf(*j, "\"cornerC\"");
      const auto option = [&](const char* name, int fallback) {
        const auto j = Member(sampling, name);
        return j ? IntOf(*j, std::string("\"") + name + "\"") : fallback;
      };
      s.count = option("S", 100);
      // Keeps a request from asking for more memory than the machine has.
      if (s.count > 10'000'000) throw RequestError("\"S\" is larger than 10000000");
      // In this order: the answers have always named a bad "centre" before
      // a bad "subdivide", and that before a bad "straight".
      s.centre = option("centre", 0);
      s.subdivide = option("subdivide", 0);
      s.straight = option("straight", 0) != 0;
    }
  }
  return out;
}

// eval, describe0, describe1 and samples of a vector, added to `answer`.
void DescribeVector(const DescribeRequest& request, const FuncParams& params,
                    const std::vector<DotValue>& defaultRange, JsonObject& answer) {
  answer["pointwise"] = IsPointwise(params);
  JsonArray eval;
  if (request.eval) {
    const std::vector<double>& us = *request.eval;
    std::vector<double> values;
    EvalFunctionMany(params, us, values);
    for (std::size_t i = 0; i < us.size(); ++i) eval.emplace_back(JsonArray{us[i], values[i]});
  }
  answer["eval"] = eval;
  std::vector<std::string> rows;
  DescribeFunction(params, rows, 0);
  answer["describe0"] = ToJson(rows);
  DescribeFunction(params, rows, 1);
  answer["describe1"] = ToJson(rows);

  JsonArray samples;
  for (const DescribeRequest::Sampling& s : request.samples) {
    std::vector<DotValue> curve;
    SampleCurve(params, s.cornerA.value_or(defaultRange[0]), s.cornerC.value_or(defaultRange[2]), curve,
                s.count, s.straight, s.subdivide, s.centre);
    JsonArray points;
    points.reserve(curve.size());
    for (const DotValue& p : curve) points.emplace_back(JsonArray{p.x, p.y});
    samples.emplace_back(std::move(points));
  }
  answer["samples"] = samples;
}

void ReadApproxSettings(const JsonValue& request, CApprox& approx) {
  const JsonValue* json = Member(request, "approx");
  if (!json) return;
  if (json->kind != Kind::kObject) throw RequestError("\"approx\" must be an object");
  const JsonValue& settings = *json;
  const auto text = [&](const char* name) -> std::optional<std::string> {
    const auto j = Member(settings, name);
    if (!j) return std::nullopt;
    auto s = StringOf(*j);
    if (!s) throw RequestError(std::string("\"") + name + "\" must be a string");
    return s;
  };
  if (auto v = text("formula")) approx.formula = *v;
  if (auto v = text("argument")) approx.argumentName = *v;
  if (auto v = text("plugin")) approx.pluginFile = *v;
  if (const auto j = Member(settings, "start")) {
    const std::vector<double> start = NumbersOf(*j, "\"start\"");
    if (start.size() > 4) throw RequestError("\"start\" holds at most 4 values");
    approx.startValues = {};
    for (std::size_t i = 0; i < start.size(); ++i) approx.startValues[i] = start[i];
  }
  if (const auto j = Member(settings, "keep")) approx.keepParameters = IntOf(*j, "\"keep\"") != 0;
  if (const auto j = Member(settings, "settings")) approx.methodSettings = NumbersOf(*j, "\"settings\"");
}

// Everything a fit request holds, read in the order its errors are named.
struct FitRequest {
  std::vector<Xyz> points;
  // In place of `points` when every point has two numbers (a long request
  // read as rows): X and Y as read, nothing copied.
  std::vector<XyPoint> pairs;
  FuncParams params;
  std::vector<DotValue> range;  // empty: the points' bounding range
  CApprox approx{6};
  DescribeRequest describe;
};

FitRequest ReadFit(JsonValue& request) {
  FitRequest fit;
  JsonValue* points = request.First("points");
  if (points && points->kind == Kind::kRows && points->rowZ.empty())
    fit.pairs = std::move(points->rows);
  else
    fit.points = PointListOf<Xyz>(request, "points", true);
  fit.params = ParamsOf(request);
  fit.range = PointsOf(request, "range", false);
  if (Member(request, "range") && fit.range.size() != 4)
    throw RequestError("\"range\" must hold 4 corner points");
  ReadApproxSettings(request, fit.approx);
  fit.describe = ReadDescribe(request);
  return fit;
}

// The equations of a vector in the forms asked for: each the text, or
// {"error": why} when the function has none in that form.
JsonObject EquationsOf(const FuncParams& params, const FitOptions& options) {
  JsonObject out;
  for (const EquationForm form : options.equations) {
    const EquationText equation = ExportEquation(params, form);
    out[std::string(EquationFormName(form))] =
        equation.ok ? Json(equation.text) : Json(JsonObject{{"error", equation.reason}});
  }
  return out;
}

JsonObject StatisticsOf(const FitStatistics& stats) {
  JsonObject out;
  out["available"] = stats.available;
  out["points"] = static_cast<double>(stats.points);
  const bool known = stats.parameters >= 0;
  out["parameters"] = known ? Json(stats.parameters) : Json();
  out["degreesOfFreedom"] = known ? Json(stats.degreesOfFreedom) : Json();
  out["rss"] = stats.residualSumOfSquares;
  out["rSquared"] = stats.rSquared;
  out["adjustedRSquared"] = stats.adjustedRSquared;
  out["residualStandardError"] = stats.residualStandardError;
  JsonArray estimates;
  for (const ParameterEstimate& e : stats.estimates) {
    JsonObject entry{{"name", e.name}, {"index", static_cast<double>(e.index)}, {"value", e.value}};
    entry["standardError"] = stats.standardErrors ? Json(e.standardError) : Json();
    estimates.emplace_back(std::move(entry));
  }
  out["estimates"] = estimates;
  out["note"] = stats.note;
  return out;
}

// A fit the fitting wizard would refuse: the methods store the constant
// fit when they cannot fit (or a formula that gives no value as it was
// typed), which an answer must not pass off as the fitted curve. Asked for
// `asked` with n `askedN`, `fitted` is what the fit stored. The wizard's
// message, or nothing.
std::optional<std::string> RefusedFit(int asked, int askedN, const FuncParams& fitted,
                                      const CApprox& approx) {
  if (askedN == 0) return std::nullopt;  // the constant fit asked for
  if (const int message = FallbackMessage(asked, fitted)) return LoadStr(message);
  if (asked != method::kNonLinear) return std::nullopt;
  // A formula that cannot be read, or that has no value at any point, is
  // not fitted at all: it stands with its start values.
  const auto record = ReadNonLinear(fitted);
  if (!record) return std::nullopt;
  CFormulaCalc& calc = CFormulaCalc::Instance();
  const CFormulaCalc::Params params = record->params;
  double value = 0.0;
  for (const double u : approx.FittedData().u) {
    std::string text = record->formula;
    if (calc.CalcWithParams(text, &params, u, value)) return std::nullopt;
  }
  std::string text = record->formula;
  calc.CheckWithParams(text, params);  // the message of its first error, if the text has one
  return LoadStr(str::kCheckStrings) + "\n" + text;
}

JsonObject Fit(FitRequest fit, const FitOptions& options) {
  // Fitted from the triples as read: records would be four times their size.
  const bool pairs = !fit.pairs.empty();
  if (fit.range.empty()) fit.range = pairs ? BoundingRange(fit.pairs) : BoundingRange(fit.points);
  const int asked = fit.params.empty() ? fit.approx.methodId : MethodOf(fit.params);
  const int askedN = fit.params.size() > 2 ? StoredInt(fit.params[2]) : fit.approx.n;
  if (asked == method::kPlugin) {
    const auto library = BindPlugin(fit.approx.pluginFile);
    if (!library || !library->IsValid()) throw RequestError(LoadStr(str::kPluginAbsent));
  }
  JsonObject answer;
  answer["result"] = pairs ? fit.approx.FitFunction(std::span<const XyPoint>(fit.pairs), fit.params, fit.range)
                           : fit.approx.FitFunction(std::span<const Xyz>(fit.points), fit.params, fit.range);
  if (const auto refused = RefusedFit(asked, askedN, fit.params, fit.approx))
    throw RequestError(*refused);
  answer["params"] = ToJson(fit.params);
  if (options.statistics)
    answer["statistics"] = StatisticsOf(ComputeFitStatistics(fit.params, fit.approx.FittedData()));
  if (!options.equations.empty()) answer["equations"] = EquationsOf(fit.params, options);
  DescribeVector(fit.describe, fit.params, fit.range, answer);
  return answer;
}

JsonObject Vector(const JsonValue& request, const FitOptions& options) {
  const FuncParams params = ParamsOf(request);
  JsonObject answer;
  answer["valid"] = IsValidParams(params);
  if (!options.equations.empty()) answer["equations"] = EquationsOf(params, options);
  const std::vector<DotValue> range =
      params.size() >= 7 ? BoundingRange(params[3], params[4], params[5], params[6])
                         : BoundingRange(0, 0, 0, 0);
  DescribeVector(ReadDescribe(request), params, range, answer);
  return answer;
}

JsonObject Stats(JsonValue& request) {
  const std::vector<DotValue> points = PointsOf(request, "points", true);
  CApprox approx(6);
  approx.ComputeStats(points);
  JsonObject answer;
  answer["count"] = approx.count;
  const auto triple = [](const std::array<double, 3>& v) { return JsonArray{v[0], v[1], v[2]}; };
  answer["min"] = triple(approx.min);
  answer["max"] = triple(approx.max);
  answer["mean"] = triple(approx.mean);
  answer["deviation"] = triple(approx.deviation);
  answer["correlation"] = approx.correlation;
  JsonObject rows;
  std::vector<std::string> texts;
  for (int kind = 0; kind <= 8; ++kind) {
    approx.StatRows(kind, texts, 0);
    rows[std::to_string(kind)] = ToJson(texts);
  }
  answer["rows"] = rows;
  return answer;
}

JsonObject Interfacing(JsonValue& request) {
  const std::vector<DotValue> points = PointsOf(request, "points", true);
  const auto rows = Member(request, "rows");
  const auto cols = Member(request, "cols");
  if (!rows || !cols) throw RequestError("missing \"rows\" or \"cols\"");
  CApprox approx(6);
  const double correlation = approx.ComputeStats(points);
  JsonObject answer;
  answer["value"] =
      InterfacingCoefficient(approx, points, IntOf(*rows, "\"rows\""), IntOf(*cols, "\"cols\""));
  answer["correlationText"] = FormatG(correlation);
  return answer;
}

JsonObject DeleteSectionOp(const JsonValue& request) {
  FuncParams params = ParamsOf(request);
  const auto index = Member(request, "index");
  if (!index) throw RequestError("missing \"index\"");
  JsonObject answer;
  answer["result"] = DeleteSection(params, IntOf(*index, "\"index\""));
  answer["params"] = ToJson(params);
  return answer;
}

JsonObject Answer(RequestLine& line, const FitOptions& options) {
  if (!line.error.empty()) throw RequestError("malformed JSON: " + line.error);
  JsonValue& object = line.value;
  if (object.kind != Kind::kObject) throw RequestError("a request must be a JSON object");
  const JsonValue* op = Member(object, "op");
  const std::optional<std::string> name = op ? StringOf(*op) : std::nullopt;
  if (!name) throw RequestError("missing \"op\"");
  if (*name == "fit") {
    FitRequest fit = ReadFit(object);
    // What is left of the request goes before the fit.
    line.value = JsonValue();
    return Fit(std::move(fit), options);
  }
  if (*name == "vector") return Vector(object, options);
  if (*name == "stats") return Stats(object);
  if (*name == "interfacing") return Interfacing(object);
  if (*name == "deleteSection") return DeleteSectionOp(object);
  throw RequestError("unknown op \"" + *name + "\"");
}

// The forms of --equations: names joined by commas, or "all". The error
// text is empty when every name is known.
std::string EquationFormsOf(const std::string& list, std::vector<EquationForm>& forms) {
  if (list == "all") {
    forms.assign(kEquationForms.begin(), kEquationForms.end());
    return {};
  }
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string name(std::string_view(list).substr(start, end - start));
    const auto form = EquationFormNamed(name);
    if (!form) return "--equations takes python, gnuplot, spreadsheet, latex or all, not '" + name + "'";
    forms.push_back(*form);
    start = end + 1;
  }
  return {};
}

struct FitArgs {
  bool statistics = false;
  std::optional<std::string> equations;
};

int RunFit(const FitArgs& a, CommandIo& io) {
  FitOptions options;
  options.statistics = a.statistics;
  if (a.equations)
    if (const std::string error = EquationFormsOf(*a.equations, options.equations); !error.empty())
      return io.Refuse(error);
  // A request that takes long shows its number, and the iterations of an
  // iterative fit; waiting for the next request shows nothing.
  ProgressLine progress(io);
  WorkCounter iterations;
  std::string request;
  bool iterating = false;
  ScopedProgressSlot slot([&](const std::string& text) {
    int iteration = 0, most = 0;
    if (std::sscanf(text.c_str(), "%d/%d", &iteration, &most) != 2) return;
    if (!iterating) progress.Step(request + ": iterations", &iterations);
    iterating = true;
    iterations.Report(iteration, most);
  });
  RequestReader reader(io.in);
  long long requests = 0;
  while (true) {
    progress.Pause();
    RequestLine line = reader.Next();
    if (line.end) break;
    if (line.blank) continue;
    request = "request " + std::to_string(++requests);
    iterating = false;
    progress.Step(request);
    Json answer;
    try {
      answer = Answer(line, options);
    } catch (const RequestError& e) {
      answer = JsonObject{{"error", e.what()}};
    } catch (const std::bad_alloc&) {
      answer = JsonObject{{"error", "out of memory"}};
    }
    Write(io.out, answer);
    io.out << '\n' << std::flush;
  }
  return kExitDone;
}

CommandWork DeclareFit(Arguments& args) {
  auto a = std::make_shared<FitArgs>();
  args.Describe(
      "Each line of standard input is one request object with an \"op\": \"fit\" (\"points\", "
      "\"params\", optional \"range\", \"approx\" settings, \"eval\" and \"samples\"), \"vector\" "
      "(describe and evaluate \"params\"), \"stats\" (statistics of \"points\"), \"interfacing\" "
      "(\"points\", \"rows\", \"cols\") or \"deleteSection\" (\"params\", \"index\"). Each gets "
      "one JSON answer line; a malformed request, or a fit that fails (iterations that do not "
      "converge, a formula that cannot be read, an absent plug-in), is answered with "
      "{\"error\": MESSAGE} and the run goes on. Non-finite numbers travel as \"nan\", \"inf\" and "
      "\"-inf\", both ways.");
  args.Flag("--stats", a->statistics,
            "add the statistics of each fit (standard errors, R², residuals) to its answer");
  args.Option("--equations", a->equations, "FORMS",
              "add the equation of the fitted or given function (\"fit\" and \"vector\") in these "
              "forms: python, gnuplot, spreadsheet, latex joined by commas, or all")
      .Suggest({"all", "python", "gnuplot", "spreadsheet", "latex"});
  return [a](CommandIo& io) { return RunFit(*a, io); };
}

const CommandRegistration kFit{{"fit",
                                "Fit, evaluate, describe and sample functions: JSON requests on "
                                "standard input, one answer line each.",
                                DeclareFit}};

}  // namespace
}  // namespace tracemont::cli
