// tracemont-cli eval: the formula evaluator over JSON lines. Each line of
// standard input is one request, each answer one line of standard output:
//
//   {"entry":"CalcUV"|"CalcWithParams"|"CheckOnRange"|"CheckWithParams"|
//            "CheckUV"|"Tabulate", "text":..., "u":..., "v":...,
//    "params":[a,b,c,d], "uMin":..., "uMax":..., "n":...}
//   -> {"ok":true|false, "value":... | "values":[...], "buffer":...}
//
// "buffer" is what the entry point leaves in the caller's text: the cleaned
// formula after a successful call, the message after a failed check. All
// requests share the program's one evaluator. Numbers missing from a request
// are 0; non-finite numbers are written (and may be given) as "nan", "inf",
// "-inf". A line that is no valid request is answered with
// {"ok":false,"error":...} and the run goes on; blank lines are skipped.
#include <cmath>
#include <cstring>
#include <memory>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "base/number_text.h"
#include "formula/formula_calc.h"

namespace tracemont::cli {
namespace {

// Answers go out in blocks of this size: the values of a Tabulate of
// millions of points are never held as one text.
constexpr std::size_t kBlock = 1 << 16;

class AnswerWriter {
 public:
  explicit AnswerWriter(std::ostream& out) : out_(out), block_(new char[kBlock + kG17Room + 8]) {}

  void Text(std::string_view text) {
    if (used_ + text.size() > kBlock) Flush();
    if (text.size() > kBlock) {
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
    std::memcpy(block_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  // "%.17g", or the quoted names of the values JSON has no number for.
  void Number(double v) {
    if (std::isnan(v)) return Text("\"nan\"");
    if (std::isinf(v)) return Text(v > 0 ? "\"inf\"" : "\"-inf\"");
    if (used_ > kBlock) Flush();
    used_ = static_cast<std::size_t>(WriteG17(block_.get() + used_, v) - block_.get());
  }

  // Ends the answer's line and hands it on.
  void EndLine() {
    Text("\n");
    Flush();
    out_.flush();
  }

 private:
  void Flush() {
    out_.write(block_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }
  std::ostream& out_;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
};

void WriteError(AnswerWriter& out, const std::string& message) {
  out.Text("{\"ok\":false,\"error\":");
  out.Text(JsonQuote(message));
  out.Text("}");
}

// --- Requests. ---

struct RequestError {
  std::string message;
};

double NumberOf(const JsonValue& v, std::string_view name) {
  if (v.kind == JsonValue::Kind::kNumber) return v.number;
  if (v.kind == JsonValue::Kind::kString) {
    if (v.text == "nan") return std::nan("");
    if (v.text == "inf") return HUGE_VAL;
    if (v.text == "-inf") return -HUGE_VAL;
  }
  throw RequestError{"\"" + std::string(name) + "\" must hold numbers, \"nan\", \"inf\" or \"-inf\""};
}

double NumberField(const JsonValue& request, std::string_view name) {
  const JsonValue* v = request.Find(name);
  return v == nullptr ? 0.0 : NumberOf(*v, name);
}

std::optional<CFormulaCalc::Params> ParamsField(const JsonValue& request) {
  const JsonValue* v = request.Find("params");
  if (v == nullptr) return std::nullopt;
  if (v->kind != JsonValue::Kind::kArray || v->items.size() != 4)
    throw RequestError{"\"params\" must be an array of 4 numbers"};
  CFormulaCalc::Params params{};
  for (std::size_t i = 0; i < 4; ++i) params[i] = NumberOf(v->items[i], "params");
  return params;
}

constexpr int kMaxTabulatePoints = 10'000'000;

// What an entry point gave: its result, the value or the values when it
// has them, and what it left in the text.
struct Outcome {
  bool ok = false;
  std::optional<double> value;
  std::optional<std::vector<double>> values;
  std::string buffer;
};

Outcome Answer(CFormulaCalc& calc, const JsonValue& request) {
  if (request.kind != JsonValue::Kind::kObject) throw RequestError{"a request is a JSON object"};
  const JsonValue* entry = request.Find("entry");
  if (entry == nullptr || entry->kind != JsonValue::Kind::kString)
    throw RequestError{"\"entry\" must name an entry point"};
  const JsonValue* textField = request.Find("text");
  if (textField == nullptr || textField->kind != JsonValue::Kind::kString)
    throw RequestError{"\"text\" must be a string"};
  Outcome outcome;
  std::string& text = outcome.buffer;
  text = textField->text;
  const double u = NumberField(request, "u");
  const double v = NumberField(request, "v");
  const double uMin = NumberField(request, "uMin");
  const double uMax = NumberField(request, "uMax");
  const std::optional<CFormulaCalc::Params> params = ParamsField(request);
  const std::string& name = entry->text;
  auto requiredParams = [&]() -> const CFormulaCalc::Params& {
    if (!params) throw RequestError{name + " needs \"params\""};
    return *params;
  };

  bool& ok = outcome.ok;
  if (name == "CalcUV" || name == "CalcWithParams") {
    double value = 0.0;
    const CFormulaCalc::Params* p = params ? &*params : nullptr;
    ok = name == "CalcUV" ? calc.CalcUV(text, u, v, p, value)
                          : calc.CalcWithParams(text, p, u, value);
    if (ok) outcome.value = value;
  } else if (name == "CheckOnRange") {
    ok = calc.CheckOnRange(text, uMin, uMax);
  } else if (name == "CheckWithParams") {
    ok = calc.CheckWithParams(text, requiredParams());
  } else if (name == "CheckUV") {
    ok = calc.CheckUV(text, u, v, requiredParams());
  } else if (name == "Tabulate") {
    const double n = NumberField(request, "n");
    if (n != std::trunc(n) || std::fabs(n) > kMaxTabulatePoints)
      throw RequestError{"\"n\" must be an integer of at most " + std::to_string(kMaxTabulatePoints)};
    const int intervals = static_cast<int>(n);
    std::vector<double> values(intervals >= 1 ? static_cast<std::size_t>(intervals) + 1 : 0);
    ok = calc.Tabulate(text, uMin, uMax, values, intervals, v);
    if (ok) outcome.values = std::move(values);
  } else {
    throw RequestError{"unknown entry \"" + name + "\""};
  }
  return outcome;
}

void WriteOutcome(AnswerWriter& out, const Outcome& outcome) {
  out.Text(outcome.ok ? "{\"ok\":true" : "{\"ok\":false");
  if (outcome.value) {
    out.Text(",\"value\":");
    out.Number(*outcome.value);
  }
  if (outcome.values) {
    out.Text(",\"values\":[");
    for (std::size_t i = 0; i < outcome.values->size(); ++i) {
      if (i) out.Text(",");
      out.Number((*outcome.values)[i]);
    }
    out.Text("]");
  }
  out.Text(",\"buffer\":");
  out.Text(JsonQuote(outcome.buffer));
  out.Text("}");
}

int RunEval(CommandIo& io) {
  CFormulaCalc& calc = CFormulaCalc::Instance();
  AnswerWriter out(io.out);
  std::string line;
  while (std::getline(io.in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    try {
      WriteOutcome(out, Answer(calc, ParseJson(line)));
    } catch (const JsonError& e) {
      WriteError(out, "invalid JSON: " + e.what);
    } catch (const RequestError& e) {
      WriteError(out, e.message);
    }
    out.EndLine();
  }
  return kExitDone;
}

CommandWork DeclareEval(Arguments& args) {
  args.Describe(
      "Each line of standard input is one request: {\"entry\": \"CalcUV\" | \"CalcWithParams\" | "
      "\"CheckOnRange\" | \"CheckWithParams\" | \"CheckUV\" | \"Tabulate\", \"text\": FORMULA, "
      "\"u\": U, \"v\": V, \"params\": [A, B, C, D], \"uMin\": U0, \"uMax\": U1, \"n\": N}. Each "
      "gets one answer line: {\"ok\": true|false, \"value\": ... | \"values\": [...], "
      "\"buffer\": TEXT}. Non-finite numbers are written \"nan\", \"inf\" and \"-inf\"; a line "
      "that is no valid request is answered with {\"ok\": false, \"error\": MESSAGE} and the run "
      "goes on.");
  return RunEval;
}

const CommandRegistration kEval{
    {"eval", "Evaluate formulas: JSON requests on standard input, one answer line each.",
     DeclareEval}};

}  // namespace
}  // namespace tracemont::cli
