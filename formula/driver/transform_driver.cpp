/*
 * Turns source points (u, v) into a new series through the formulas X(u, v) and Y(u, v) with four
 * parameters a..d. InitPoints sets the points and the default limits; GatherParameters, rerun by
 * each check and build, computes the means and resolves the parameter sources into constants and
 * copied function parameters. CheckTransform refuses formulas that fail at every point, and
 * TransformPoints keeps only points that pass all four limits and compute to finite values.
 * BuildTransformSeries adds them as a series in place of the previous build's, inside one
 * UndoableEdit that the destructor commits.
 */
#include "formula/driver/transform_driver.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "acquire/points_import.h"
#include "app/command_table.h"
#include "approx/driver/approx_driver.h"
#include "approx/functions.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/formula_calc.h"
#include "formula/formula_edit.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// Looked up by id rather than by position, so an object removed meanwhile yields null instead of a
// different object; id 0 never matches.
template <class T>
T* ObjectById(const PlotList<T>& list, std::uint32_t id) {
  if (id == 0) return nullptr;
  for (const auto& o : list)
    if (o->id == id) return o.get();
  return nullptr;
}

// The evaluator's messages that depend on the values at a point; every
// other message (syntax, names, brackets) comes at any point alike.
bool DependsOnPoint(std::string_view message) {
  return message == formula::kMsgDivisionByZero || message == formula::kMsgFactorialNegative ||
         message == formula::kMsgGamma || message == formula::kMsgBeta;
}

// The smallest and largest finite value of one coordinate; (0, 1) when
// there is none.
std::pair<double, double> FiniteRange(const std::vector<DotValue>& points, double DotValue::*c) {
  // Starting at +inf and -inf leaves lo > hi only when no value is finite, for an empty list or
  // all NaN, and then the default range is returned.
  double lo = HUGE_VAL;
  double hi = -HUGE_VAL;
  for (const DotValue& p : points) {
    const double v = p.*c;
    if (!std::isfinite(v)) continue;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  if (lo > hi) return {0.0, 1.0};
  return {lo, hi};
}

}  // namespace

std::vector<ParameterSource> ParameterSources(const CMainDoc& document) {
  std::vector<ParameterSource> sources{{param_source::kConst, 0, "Const"},
                                       {param_source::kMeanX, 0, "Medium X"},
                                       {param_source::kMeanY, 0, "Medium Y"}};
  for (const auto& f : document.Functions())
    if (f->IsComplete() && IsPointwise(f->params))
      sources.push_back({param_source::kFunction, f->id, f->GetName()});
  return sources;
}

std::optional<ParameterSource> FunctionSource(const CMainDoc& document, int n, std::string& error) {
  const auto& functions = document.Functions();
  // n counts from 1: with 3 functions, both n = 0 and n = 4 give the error and no source.
  if (n < 1 || static_cast<std::size_t>(n) > functions.size()) {
    error = StrFormat("there is no function %d: the document has %zu", n, functions.size());
    return std::nullopt;
  }
  const CPlotFunc& f = *functions[static_cast<std::size_t>(n - 1)];
  if (!f.IsComplete() || !IsPointwise(f.params)) {
    error = StrFormat("function %d (%s) cannot be evaluated at a point", n, f.GetName().c_str());
    return std::nullopt;
  }
  return ParameterSource{param_source::kFunction, f.id, f.GetName()};
}

std::string ConstantText(const std::string& text) {
  // A text that reads as 0, or as no number, is shown as "0"; any other text is kept exactly as
  // typed.
  return AsciiToDouble(text) == 0.0 ? "0" : text;
}

double TransformAspect(const std::string& text) {
  const double aspect = AsciiToDouble(text);
  // The negated comparison also catches NaN, which fails every comparison; "0.05" gives 0.1 and
  // "25" gives 10.
  if (!(aspect >= 0.1)) return 0.1;  // below, and not a number
  return std::min(aspect, 10.0);
}

std::vector<DotValue> GatherTransformPoints(CMainDoc& document, int command, int editorColour) {
  const bool allColours = command == cmd::kTransformSelected;
  // The selection is widened inside the selected areas before gathering, and colour 0 is passed
  // for every colour.
  if (allColours) document.SelectPointsInSelectedAreas(0);
  return GatherSelectedPoints(document, allColours ? 0 : editorColour);
}

std::vector<DotValue> AllVisiblePoints(const CMainDoc& document) {
  std::vector<DotValue> records;
  for (const auto& series : document.Series()) {
    if (!series->visible) continue;
    for (const DotValue& v : series->Values()) records.emplace_back(v.x, v.y, v.z);
  }
  return records;
}

// --- TransformDriver ------------------------------------------------------------------

TransformDriver::TransformDriver(CMainDoc* document) : document_(document) {}

TransformDriver::~TransformDriver() {
  // Cancel keeps what an Apply built.
  if (edit_) edit_->Commit();
}

void TransformDriver::InitPoints(std::vector<DotValue> points) {
  points_ = std::move(points);
  const auto [xLo, xHi] = FiniteRange(points_, &DotValue::x);
  const auto [yLo, yHi] = FiniteRange(points_, &DotValue::y);
  fields.u = {false, xLo, xHi};
  fields.v = {false, yLo, yHi};
  if (document_) {
    const DocumentData& d = document_->Data();
    fields.x = {false, d.axisX.scale.b, d.axisX.scale.ToValue(d.axisX.Length())};
    fields.y = {false, d.axisY.scale.b, d.axisY.scale.ToValue(d.axisY.Length())};
  }
  fields.constants = {"0", "0", "0", "0"};
}

int TransformDriver::GatherParameters() {
  // The means are reset first, so a call without a document or points leaves them at 0 for
  // ParameterValue.
  meanX_ = meanY_ = 0.0;
  if (!document_ || points_.empty()) return 0;
  double sumX = 0.0;
  double sumY = 0.0;
  int count = 0;
  for (const DotValue& p : points_) {
    if (!fields.u.Passes(p.x) || !fields.v.Passes(p.y)) continue;
    sumX += p.x;
    sumY += p.y;
    ++count;
  }
  if (count > 0) {
    meanX_ = sumX / count;
    meanY_ = sumY / count;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    constants_[i] = AsciiToDouble(fields.constants[i]);
    // Each slot is emptied first, so a function removed since the last call leaves it empty, which
    // CheckTransform and TransformPoints both refuse.
    functions_[i].reset();
    const ParameterSource& s = fields.sources[i];
    if (s.kind != param_source::kFunction) continue;
    // By id: the function may have gone since the sheet listed it.
    if (const CPlotFunc* f = ObjectById(document_->Functions(), s.functionId))
      functions_[i] = f->params;
  }
  return count;
}

double TransformDriver::ParameterValue(int i, double u, double v) const {
  // An index outside 0..3 gives 0 instead of reading past the arrays.
  if (i < 0 || i > 3) return 0.0;
  const auto at = static_cast<std::size_t>(i);
  switch (fields.sources[at].kind) {
    case param_source::kMeanX:
      return meanX_;
    case param_source::kMeanY:
      return meanY_;
    case param_source::kFunction: {
      const std::optional<FuncParams>& p = functions_[at];
      if (!p) return 0.0;
      // Parameters with fewer than two entries are evaluated at u without reading a direction;
      // direction 1 (X = f(Y)) takes v.
      return EvalFunction(*p, p->size() >= 2 && DirectionOf(*p) == 1 ? v : u);
    }
    default:
      return constants_[at];
  }
}

bool TransformDriver::CheckTransform() {
  // Rerun here so the means and functions follow the fields as they stand at this Apply.
  if (GatherParameters() == 0) {
    showMessage(LoadStr(str::kNoPointsToCalculate));
    return false;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (fields.sources[i].kind == param_source::kFunction && !functions_[i]) {
      showMessage(StrFormat("The function of parameter %c (%s) is no longer in the document.",
                            static_cast<char>('a' + i), fields.sources[i].caption.c_str()));
      return false;
    }
  }
  CFormulaCalc& calc = CFormulaCalc::Instance();
  const auto paramsAt = [this](const DotValue& p) {
    return CFormulaCalc::Params{ParameterValue(0, p.x, p.y), ParameterValue(1, p.x, p.y),
                                ParameterValue(2, p.x, p.y), ParameterValue(3, p.x, p.y)};
  };
  const auto check = [&](const std::string& text) -> std::optional<std::string> {
    if (text.size() > formula::kMaxEditedFormula) return FormulaTooLongMessage();
    const DotValue& first = points_.front();
    std::string message = text;
    // CheckUV gets a copy of the text, and on failure that same string is what is reported as the
    // error.
    if (calc.CheckUV(message, first.x, first.y, paramsAt(first))) return std::nullopt;
    if (!DependsOnPoint(message)) return message;
    // A point where the formula cannot be computed (1/u at u = 0) is left
    // out of the series; only a formula that fails everywhere is refused.
    for (const DotValue& p : points_) {
      if (!fields.u.Passes(p.x) || !fields.v.Passes(p.y)) continue;
      std::string buffer = text;
      const CFormulaCalc::Params params = paramsAt(p);
      double value = 0.0;
      // One point inside the limits that computes is enough to accept the formula: 1/u over u = 0,
      // 1, 2 fails at 0 but passes at 1. Each point gets a fresh copy of the text.
      if (calc.CalcUV(buffer, p.x, p.y, &params, value)) return std::nullopt;
    }
    return message;
  };
  const auto xError = check(fields.xText);
  const auto yError = check(fields.yText);
  if (!xError && !yError) return true;
  showMessage(CheckStringsReport(xError, yError));
  return false;
}

int TransformDriver::TransformPoints(std::vector<DotValue>& out) {
  out.clear();
  // The refusals of CheckTransform are repeated here without a message, so this method alone never
  // evaluates with a missing function or an overlong text; each gives 0 points.
  if (GatherParameters() == 0) return 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (fields.sources[i].kind == param_source::kFunction && !functions_[i]) return 0;
  if (fields.xText.size() > formula::kMaxEditedFormula ||
      fields.yText.size() > formula::kMaxEditedFormula)
    return 0;
  CFormulaCalc& calc = CFormulaCalc::Instance();
  std::string xText = fields.xText;
  std::string yText = fields.yText;
  out.reserve(points_.size());
  for (const DotValue& p : points_) {
    const double u = p.x;
    const double v = p.y;
    if (!fields.u.Passes(u) || !fields.v.Passes(v)) continue;
    const CFormulaCalc::Params params{ParameterValue(0, u, v), ParameterValue(1, u, v),
                                      ParameterValue(2, u, v), ParameterValue(3, u, v)};
    double x = 0.0;
    double y = 0.0;
    // A point that fails either formula is dropped; Y is computed only after X succeeded.
    if (!calc.CalcUV(xText, u, v, &params, x) || !calc.CalcUV(yText, u, v, &params, y)) continue;
    // The x and y limits apply to the computed results, the u and v limits to the source point.
    if (!fields.x.Passes(x) || !fields.y.Passes(y)) continue;
    // NaN or an infinity has no place on the plot (sqrt of a negative v).
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    out.emplace_back(x, y, p.z);
  }
  return static_cast<int>(out.size());
}

bool TransformDriver::BuildTransformSeries() {
  if (!document_) return false;
  std::vector<DotValue> points;
  if (TransformPoints(points) == 0) {
    showMessage(kMsgNothingTransformed);
    return false;
  }
  SeriesStyle style;
  style.colourCommand = fields.colourCommand;
  style.shapeCommand = fields.shapeCommand;
  style.size = std::clamp(fields.radius, 0, 100);
  style.aspect = TransformAspect(fields.aspectText);
  // The sheet's one undo step begins with its first build and ends when
  // the sheet closes.
  if (!edit_) edit_.emplace(*document_);
  edit_->Touch();
  CPlotDot* series =
      document_->NewSeriesFromValues(std::move(points), style, source::kTransformed, fields.title);
  if (!series) return false;
  series->visible = fields.visible ? 1 : 0;
  // The previous build's series is removed only once the new one exists; being found by id, one
  // already deleted is simply skipped.
  if (CPlotDot* previous = ObjectById(document_->Series(), lastSeriesId_))
    document_->RemoveObject(previous);
  lastSeriesId_ = series->id;
  document_->Changed();
  return true;
}

// Nothing is built when the check refuses, so only the check's message is shown.
bool TransformDriver::Apply() { return CheckTransform() && BuildTransformSeries(); }

}  // namespace tracemont
