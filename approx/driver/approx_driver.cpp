/*
 * Turns the wizard's fields into a fitting method and its count, fits the points copied at
 * construction through one CApprox, and keeps a single preview function in the document inside one
 * undoable edit. The page actions adjust fields. Recalc runs MakeFunction in mode 0, which goes
 * through ComputeFunction and RunMethod to the fit; FillTable then formats the vector into the
 * step-4 texts, the coefficient table and the clipboard text. computed_, mode_ and previewId_ are
 * shared across these calls. Finish reuses the Recalc vector only while computed_ holds, and
 * Cancel or Finish ends the edit by rolling it back or committing it.
 */
#include "approx/driver/approx_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "approx/functions.h"
#include "approx/regression.h"
#include "base/colours.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/formula_calc.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"

namespace tracemont {

namespace {

// Swaps every occurrence of `from` for the whole string `to`, so a one-letter placeholder can
// become a longer text: ReplaceAll("f(U)", 'U', "X") gives "f(X)".
std::string ReplaceAll(std::string text, char from, const std::string& to) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

// "%s from" with the letter.
std::string WithLetter(int id, const std::string& letter) {
  // Only the first "%s" is replaced; a resource text without one comes back unchanged.
  std::string text = LoadStr(id);
  const auto at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, letter);
  return text;
}

}  // namespace

// The order follows the fit_kind constants, so a kind value indexes its caption directly, as
// LeaveKindPage does.
const std::array<const char*, fit_kind::kCount>& KindCaptions() {
  static const std::array<const char*, fit_kind::kCount> captions{
      "Regression line", "Piece linear", "Logistic function", "Fourier", "Neural network",
      "Non-linear", "User defined function", "Closed spline", "Sections"};
  return captions;
}

// The sixth entry, "Best", sits at index kBestForm; MethodId maps it to the polynomial id, and
// ComputeFunction replaces that with the searched form.
const std::array<const char*, 6>& RegressionFormCaptions() {
  static const std::array<const char*, 6> captions{
      "Polynomial      f(U) = a0 + a1*U + a2*U^2 + ...",
      "Hyperbolic      f(U) = a0 + a1/U + a2/U^2 + ...",
      "Logarithmic     f(U) = a0 + a1*ln(U) + a1*ln(U)^2 + ...",
      "Power            ln(f) = a0 + a1*ln(U) + a1*ln(U)^2 + ...",
      "Exponential    ln(f) =  a0 + a1*U  + a2*U^2 + ...",
      "Best"};
  return captions;
}

const std::array<const char*, 2>& LogisticFormCaptions() {
  static const std::array<const char*, 2> captions{
      "f(U) = Vmin + (Vmax-Vmin) / (1 + exp(a0 + a1*U))", "log(f(U) - Vmin) = a0 + a1*exp(-U)"};
  return captions;
}

const std::array<const char*, 2>& ActivationCaptions() {
  static const std::array<const char*, 2> captions{"f(U) = (U - dU) / (abs(U - dU) + a)",
                                                   "f(U) = 1. / (1. + exp(-a*abs(U - dU)))"};
  return captions;
}

const std::array<const char*, 9>& SplineGridCaptions() {
  static const std::array<const char*, 9> captions{"2  x  2", "3  x  3", "4  x  4",
                                                   "5  x  5", "6  x  6", "7  x  7",
                                                   "8  x  8", "9  x  9", "10x10"};
  return captions;
}

const std::array<const char*, 2>& MinimizerCaptions() {
  static const std::array<const char*, 2> captions{"Classic (quasi-Newton, DFP)",
                                                   "Levenberg-Marquardt"};
  return captions;
}

std::string TableClipboardText(const CoefficientTable& table) {
  // Joins one table line: cells separated by tabs, then every "." turned into ",", column titles
  // included, so "1.5" is written as "1,5"; each line ends in CR LF.
  const auto line = [](const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) out += '\t';
      // The cells as described ("%4.4g" pads to four places); spreadsheets
      // read " 1,5" as the number.
      out += cells[i];
    }
    std::replace(out.begin(), out.end(), '.', ',');
    return out + "\r\n";
  };
  std::string text = line(table.columns);
  for (const auto& row : table.rows) text += line(row);
  return text;
}

// Reads values by increasing index with no upper bound and stops at the first index for which
// GetValue returns nothing; hidden series and those failing the colour filter add nothing.
std::vector<DotValue> GatherSelectedPoints(const CMainDoc& document, int colourFilter) {
  std::vector<DotValue> records;
  for (const auto& series : document.Series()) {
    if (!series->visible || !MatchesColour(*series, colourFilter)) continue;
    for (int i = 0;; ++i) {
      const auto value = series->GetValue(i, true);
      if (!value) break;
      records.emplace_back(value->x, value->y, value->z);
    }
  }
  return records;
}

// With no records, four default-constructed records come back, so callers can still read corners 0
// and 2. Otherwise the corners come from the statistics of a throwaway calculator.
std::vector<DotValue> RangeOfPoints(const std::vector<DotValue>& points) {
  if (points.empty()) return std::vector<DotValue>(4);
  CApprox calc(6);
  calc.ComputeStats(points);
  return {DotValue(calc.min[0], calc.min[1]), DotValue(calc.min[0], calc.max[1]),
          DotValue(calc.max[0], calc.max[1]), DotValue(calc.max[0], calc.min[1])};
}

// Direction 1 gives "... X = f( Y ) :", any other value "... Y = f( X ) :".
std::string ChooseFunctionTitle(int direction) {
  const char* value = direction == 1 ? "X" : "Y";
  const char* argument = direction == 1 ? "Y" : "X";
  return LoadStr(str::kChooseFunction) + value + " = f( " + argument + " ) :";
}

CApproxDriver::CApproxDriver(CMainDoc* document, const std::vector<DotValue>& points,
                             const std::vector<DotValue>& range, int colourCommand,
                             int editorColourCommand)
    : document_(document), editorColourCommand_(editorColourCommand) {
  points_.reserve(points.size());
  for (const DotValue& p : points) points_.emplace_back(p.x, p.y, p.z);
  // The statistics are computed once here, over the copy, and serve every later fit and the range
  // fallback.
  calc_.ComputeStats(points_);
  fields.points = static_cast<int>(points_.size());
  // Without a document the axis names stay empty and no edit is opened, so Cancel and Finish have
  // nothing to roll back or commit.
  if (document_) {
    const DocumentData& data = document_->Data();
    fields.xName = data.axisX.name;
    fields.xUnit = data.axisX.unit;
    fields.yName = data.axisY.name;
    fields.yUnit = data.axisY.unit;
    // The wizard is one undoable edit: previews come and go inside it.
    edit_.emplace(*document_);
  }
  // Only corners 0 and 2 are read, as the low and high opposite corners: points (1, 5) and (3, 2)
  // with no usable range give xMin 1, xMax 3, yMin 2 and yMax 5.
  const std::vector<DotValue> corners = range.size() < 3 ? RangeOfPoints(points_) : range;
  fields.xMin = corners[0].x;
  fields.xMax = corners[2].x;
  fields.yMin = corners[0].y;
  fields.yMax = corners[2].y;
  fields.colourCommand = colourCommand;
  fields.colour = LineColourOfCommand(colourCommand);
}

// Looked up by id on every call rather than held as a pointer, so once the document no longer
// holds that object the result is null.
CPlotFunc* CApproxDriver::PreviewFunction() const {
  if (!document_ || previewId_ == 0) return nullptr;
  for (const auto& f : document_->Functions())
    if (f->id == previewId_) return f.get();
  return nullptr;
}

// Kinds with one fixed method return it at once; the regression kind and any kind value outside
// the list fall through to the form table.
int CApproxDriver::MethodId() const {
  switch (fields.kind) {
    case fit_kind::kPieceLinear: return method::kPieceLinear;
    case fit_kind::kLogistic: return fields.logisticForm == 1 ? method::kLogistic2 : method::kLogistic1;
    case fit_kind::kFourier: return method::kFourier;
    case fit_kind::kNeural: return fields.activation == 1 ? method::kNeural2 : method::kNeural1;
    case fit_kind::kNonLinear: return method::kNonLinear;
    case fit_kind::kUserDefined: return method::kPlugin;
    case fit_kind::kClosedSpline: return method::kClosedSpline;
    case fit_kind::kSections: return method::kSections;
    default: break;
  }
  // Index 5 ("Best") and any out-of-range form give the polynomial id; the actual best form is
  // picked later by ChooseBestForm.
  static constexpr std::array<int, 6> kForms{method::kPolynomial, method::kHyperbolic,
                                             method::kLogarithmic, method::kPower,
                                             method::kExponential, method::kPolynomial};
  return fields.regressionForm >= 0 && fields.regressionForm < 6 ? kForms[fields.regressionForm]
                                                                  : method::kPolynomial;
}

// Clamps the page's count for the chosen method. Piece-linear steps go to 0..number of points, and
// the spline grid index 0..8 becomes a side of 2..10, squared (index 2 gives 4 x 4 = 16). Sections
// go to 10..100, harmonics to 0..6, neurons to 2..20, and every other method's degree to 0..6.
int CApproxDriver::MethodN() const {
  switch (MethodId()) {
    case method::kPieceLinear: return std::clamp(fields.steps, 0, std::max(0, fields.points));
    case method::kClosedSpline: {
      const int side = std::clamp(fields.splineGrid, 0, 8) + 2;
      return side * side;
    }
    case method::kSections: return std::clamp(fields.nodes, 10, 100);
    case method::kFourier: return std::clamp(fields.harmonics, 0, 6);
    case method::kNeural1: case method::kNeural2: return std::clamp(fields.neurons, 2, 20);
    default: return std::clamp(fields.degree, 0, 6);
  }
}

std::string CApproxDriver::ArgumentLetter() const { return fields.direction == 1 ? "Y" : "X"; }
std::string CApproxDriver::ValueLetter() const { return fields.direction == 1 ? "X" : "Y"; }

bool CApproxDriver::RunMethod(int id, FuncParams& params, std::vector<DotValue>& range,
                              double& deviation) {
  // The vector starts with the method id, the direction flag (1.0 for X = f(Y)) and n; FitFunction
  // continues from this header.
  params = {static_cast<double>(id), fields.direction == 1 ? 1.0 : 0.0,
            static_cast<double>(MethodN())};
  // Settings are cleared first so those of an earlier method never carry into this one.
  calc_.keepParameters = mode_;
  calc_.methodSettings.clear();
  switch (id) {
    case method::kNeural1: case method::kNeural2:
      calc_.methodSettings = {fields.parameterA, fields.trainingStep,
                              static_cast<double>(fields.trainingIterations)};
      break;
    case method::kNonLinear: {
      // The iteration values become both the shown parameters and the start values of the fit.
      fields.formulaParams = fields.iterationParams;
      calc_.startValues = fields.iterationParams;
      calc_.methodSettings = {static_cast<double>(fields.minimizer), fields.iterationStep,
                              static_cast<double>(fields.iterationIterations)};
      // The check works on a copy of the formula, and that copy is what the message shows.
      std::string text = fields.formula;
      if (!CFormulaCalc::Instance().CheckWithParams(text, fields.iterationParams)) {
        showMessage(LoadStr(str::kCheckStrings) + "\n" + text);
        return false;
      }
      calc_.formula = fields.formula;
      calc_.argumentName = "u";
      break;
    }
    case method::kPlugin: {
      const auto file = ResolvePlugin(fields.plugins, fields.selectedPlugin);
      if (!file) {
        showMessage(LoadStr(str::kPluginAbsent));
        return false;
      }
      calc_.pluginFile = *file;
      const auto& v = fields.pluginParameters.values;
      calc_.methodSettings.assign(v.begin(), v.end());
      break;
    }
    default: break;
  }
  // Built in the same corner order as RangeOfPoints, from the possibly edited range fields.
  range = {DotValue(fields.xMin, fields.yMin), DotValue(fields.xMin, fields.yMax),
           DotValue(fields.xMax, fields.yMax), DotValue(fields.xMax, fields.yMin)};
  // Finish after Recalc takes the vector Recalc made, even when fields
  // changed since: a long iterative fit is not run twice. A preview
  // (mode 1) always draws the typed parameters, never the reused vector.
  FuncParams reused;
  if (computed_ && mode_ == 0 && calc_.CopyResult(reused) > 0)
    params = reused;
  else
    calc_.FitFunction(points_, params, range);
  // Shown without a word, the constant fit a method fell back to would pass
  // for the fitted curve. A non-linear preview (mode 1) does not iterate
  // and never fails.
  if (const int message = FallbackMessage(id, params);
      message != 0 && (id != method::kNonLinear || mode_ == 0)) {
    showMessage(LoadStr(message));
    return false;
  }
  // deviation keeps the caller's value when the vector has no eighth entry; ChooseBestForm starts
  // from NaN, so such a form reports NaN.
  if (params.size() > 7) deviation = params[7];
  return true;
}

int CApproxDriver::ChooseBestForm(FuncParams& params, std::vector<DotValue>& range) {
  // Every candidate writes params and range, so afterwards they hold the last form tried rather
  // than the winner; ComputeFunction runs the chosen id again. A failing form can show its message
  // during the search.
  return BestRegressionForm([&](int form) {
    double deviation = std::numeric_limits<double>::quiet_NaN();
    RunMethod(form, params, range, deviation);
    return deviation;
  });
}

bool CApproxDriver::ComputeFunction(FuncParams& params, std::vector<DotValue>& range) {
  int id = MethodId();
  // Only the regression kind with "Best" selected triggers the search; every other choice goes
  // straight to RunMethod.
  if (fields.kind == fit_kind::kRegression && fields.regressionForm == kBestForm)
    id = ChooseBestForm(params, range);
  double deviation = 0.0;
  return RunMethod(id, params, range, deviation);
}

void CApproxDriver::RemovePreview() {
  CPlotFunc* preview = PreviewFunction();
  // The id is cleared before the lookup result is checked, so an id whose object has already gone
  // is dropped too.
  previewId_ = 0;
  if (!preview) return;
  // Inside the wizard's edit: neither the preview nor its removal is a step
  // of its own, so undo after Finish goes straight back to before the wizard.
  document_->RemoveObjects({preview});
  document_->Changed();
}

bool CApproxDriver::MakeFunction(FuncParams& params, int mode) {
  // Stored before the document check because RunMethod reads it to decide on reuse and on whether
  // a non-linear fallback is reported.
  mode_ = mode;
  if (!document_) return false;
  std::vector<DotValue> range;
  // The old preview is removed only after a successful computation, so a failure leaves the
  // earlier preview in place.
  if (!ComputeFunction(params, range)) return false;
  lastParams_ = params;
  RemovePreview();
  FunctionStyle style;
  // A colour command of 0 falls back to the editor's colour command given to the constructor.
  style.colourCommand = fields.colourCommand != 0 ? fields.colourCommand : editorColourCommand_;
  style.colour = fields.colour;
  style.width = fields.width;
  style.corridor = fields.corridor;
  style.samplerOption = fields.centres ? 1 : 0;
  CPlotFunc* made = document_->NewFunction(params, range, style);
  if (!made) return false;
  previewId_ = made->id;
  made->name = fields.name;
  document_->Changed();
  return true;
}

bool CApproxDriver::AdoptFunction(const FuncParams& params) {
  const auto record = ReadNonLinear(params);
  if (!record) return false;
  fields.kind = fit_kind::kNonLinear;
  // Any direction other than 1 becomes 0; iterations are clamped to 0..1000.
  fields.direction = DirectionOf(params) == 1 ? 1 : 0;
  fields.formula = record->formula;
  fields.formulaParams = record->params;
  fields.iterationParams = record->params;
  fields.iterationStep = record->step;
  fields.iterationIterations = std::clamp(record->maxIterations, 0, 1000);
  fields.minimizer = record->minimizer;
  return true;
}

void CApproxDriver::FillTable(const FuncParams& params) {
  // The statistics are taken over the data the last fit used, and the method is remembered so
  // DisplayTable knows which layout applies.
  statistics_ = ComputeFitStatistics(params, calc_.FittedData());
  tableMethod_ = MethodOf(params);
  std::vector<std::string> rows;
  // In mode 1 the first two rows are the formula text and the deviation text; with fewer rows both
  // texts keep their old values.
  if (DescribeFunction(params, rows, 1) > 1) {
    fields.formulaText = rows[0];
    fields.deviationText = rows[1];
  }
  const int id = MethodOf(params);
  if (!params.empty() && id == method::kNonLinear) {
    // Rows 4 to 7 are read as the parameters a..d into both parameter arrays, and text that strtod
    // cannot parse gives 0. The non-linear result goes to the clipboard as its formula text, and
    // table_ keeps its earlier content.
    for (std::size_t i = 0; i < 4 && 4 + i < rows.size(); ++i) {
      const double v = std::strtod(rows[4 + i].c_str(), nullptr);
      fields.formulaParams[i] = v;
      fields.iterationParams[i] = v;
    }
    putClipboard(fields.formulaText);
    return;
  }
  table_ = {};
  switch (id) {
    case method::kClosedSpline: table_.columns = {"X", "Y"}; break;
    case method::kSections: table_.columns = {"X1", "Y1", "X2", "Y2"}; break;
    case method::kPieceLinear: {
      // params[1] is the direction flag that RunMethod stored, so the range columns name the
      // argument letter.
      const bool byY = params.size() >= 2 && StoredInt(params[1]) == 1;
      const std::string argument = byY ? "Y" : "X";
      table_.columns = {WithLetter(str::kRangeFrom, argument), WithLetter(str::kRangeTo, argument),
                        byY ? "X" : "Y"};
      break;
    }
    default: table_.columns = {"n", "An"}; break;
  }
  std::vector<std::string> list;
  DescribeFunction(params, list, 0);
  // Sections use four list entries per row and all other methods two; an incomplete trailing group
  // is dropped.
  const std::size_t count = id == method::kSections ? list.size() / 4 : list.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    // The list alternates boundary and value; the first row has no lower bound and the last no
    // upper bound. With {b0, v0, b1, v1, b2, v2} the rows are ("", b1, v0), (b1, b2, v1) and (b2,
    // "", v2).
    if (id == method::kPieceLinear) {
      const std::string from = i == 0 ? "" : list[2 * i];
      const std::string to = i + 1 == count || 2 * i + 2 >= list.size() ? "" : list[2 * i + 2];
      table_.rows.push_back({from, to, list[2 * i + 1]});
    } else if (id == method::kSections) {
      table_.rows.push_back({list[4 * i], list[4 * i + 1], list[4 * i + 2], list[4 * i + 3]});
    } else {
      table_.rows.push_back({list[2 * i], list[2 * i + 1]});
    }
  }
  tableShown_ = true;
  putClipboard(TableClipboardText(table_));
}

CoefficientTable CApproxDriver::DisplayTable() const {
  const FitStatistics& stats = statistics_;
  // For the non-linear formula the table comes wholly from the estimates, not from table_.
  if (tableMethod_ == method::kNonLinear && stats.available) {
    CoefficientTable out{{"Parameter", "Value", "Std. error"}, {}};
    for (const ParameterEstimate& e : stats.estimates)
      out.rows.push_back({e.name, FormatG(e.value), FormatG(e.standardError)});
    return out;
  }
  CoefficientTable out = table_;
  if (!stats.standardErrors) return out;
  // Row r of these tables shows block entry r (regression, logistic,
  // Fourier: their labels aside).
  out.columns.push_back("Std. error");
  for (std::size_t r = 0; r < out.rows.size(); ++r) {
    // Row r takes the error of parameter kFuncHeaderSize + r; a NaN error shows as an empty cell.
    const double error = StandardErrorAt(stats, kFuncHeaderSize + r);
    out.rows[r].push_back(std::isnan(error) ? "" : FormatG(error));
  }
  return out;
}

bool CApproxDriver::CopyEquation(EquationForm form) {
  // A Recalc runs only when this visit of step 4 has not computed yet or the preview has gone; if
  // that still leaves no preview, false comes back without a message.
  if (!computed_ || !PreviewFunction()) Recalc();
  const CPlotFunc* preview = PreviewFunction();
  if (!preview) return false;
  const EquationText equation = ExportEquation(preview->params, form);
  if (!equation.ok) {
    showMessage("No " + std::string(EquationFormCaption(form)) + " equation: " + equation.reason + ".");
    return false;
  }
  putClipboard(equation.text);
  return true;
}

// Not const, because the non-linear branch resets the iteration values to the formula values. For
// direction 0, logistic form 0 reads "f(X) = Ymin + (Ymax-Ymin) / (1 + exp(a0 + a1*X))", since 'U'
// becomes the argument letter and 'V' the value letter.
std::string CApproxDriver::DescribeChoice() {
  const std::string argument = ArgumentLetter();
  const std::string value = ValueLetter();
  switch (MethodId()) {
    case method::kLogistic1: case method::kLogistic2:
      return ReplaceAll(ReplaceAll(LogisticFormCaptions()[fields.logisticForm == 1 ? 1 : 0], 'U',
                                   argument),
                        'V', value);
    case method::kPlugin: {
      const auto file = ResolvePlugin(fields.plugins, fields.selectedPlugin);
      if (!file) return "";
      // The plug-in's name is cut to at most 255 characters; no valid plug-in gives an empty text.
      return CApprPlugin(*file).Name().substr(0, 255);
    }
    case method::kNonLinear:
      fields.iterationParams = fields.formulaParams;
      return ReplaceAll(ReplaceAll("V = " + fields.formula, 'U', argument), 'V', value);
    case method::kPieceLinear: case method::kClosedSpline: case method::kSections:
    case method::kFourier: case method::kNeural1: case method::kNeural2:
      return fields.description;
    default: {
      // Here 'f' is what becomes the value letter, so "f(U) = a0 + a1*U" turns into "Y(X) = a0 +
      // a1*X"; the clamp lets "Best" show its own caption.
      const int form = std::clamp(fields.regressionForm, 0, 5);
      return ReplaceAll(ReplaceAll(RegressionFormCaptions()[form], 'U', argument), 'f', value);
    }
  }
}

void CApproxDriver::LeaveKindPage() {
  fields.description = KindCaptions()[std::clamp(fields.kind, 0, fit_kind::kCount - 1)];
}

void CApproxDriver::LeaveParameterPage() {
  fields.formulaText = DescribeChoice();
  fields.deviationText.clear();
}

void CApproxDriver::EnterStatPage() {
  // Cleared on every entry, so a Recalc on this visit fits afresh and CopyEquation and
  // FormulaToName wait for one; the old table stays only when a formula text exists.
  computed_ = false;
  if (fields.formulaText.empty()) {
    table_ = {};
    tableShown_ = false;
  }
}

void CApproxDriver::EnterLinePage() { fields.name = fields.formulaText; }

void CApproxDriver::Recalc() {
  // Cleared before MakeFunction so RunMethod fits afresh instead of reusing the previous vector.
  // FillTable runs even when MakeFunction fails, on whatever params that call left.
  computed_ = false;
  FuncParams params;
  MakeFunction(params, 0);
  FillTable(params);
  computed_ = true;
}

void CApproxDriver::CopyFormula() {
  Recalc();
  putClipboard(fields.formulaText);
}

void CApproxDriver::Preview() {
  // RunMethod copies the iteration values into the formula values and start values, so the typed
  // formula values are put there first and restored afterwards; mode 1 keeps them unfitted.
  fields.iterationParams = fields.formulaParams;
  FuncParams params;
  MakeFunction(params, 1);
  fields.formulaParams = fields.iterationParams;
}

bool CApproxDriver::FormulaToName() {
  const CPlotFunc* preview = PreviewFunction();
  if (!computed_ || !preview) return false;
  // The name changes only when the texts are valid, yet true is returned whenever something was
  // computed and a preview exists.
  if (const FunctionTexts texts = Describe(preview->params); texts.valid) fields.name = texts.formula;
  return true;
}

void CApproxDriver::Cancel() {
  // Nothing is left of the wizard, so neither is its undo step; the
  // document reads back the state before the wizard. Should that fail, the
  // preview is taken out by hand and the step stays.
  if (edit_ && edit_->Touched() && edit_->Rollback()) {
    previewId_ = 0;
    return;
  }
  RemovePreview();
  if (edit_) edit_->Commit();
}

std::optional<FuncParams> CApproxDriver::Finish() {
  FuncParams params;
  // Mode 0 lets RunMethod reuse the Recalc vector while computed_ holds.
  if (MakeFunction(params, 0)) {
    previewId_ = 0;  // no longer a preview: an ordinary object of the document
    if (edit_) edit_->Commit();
    return params;
  }
  // No function is made: an earlier preview must not stay behind.
  Cancel();
  return std::nullopt;
}

}  // namespace tracemont
