/*
 * Fits the parameters a..d of a user formula in u and stores the argument name, the formula and an
 * 18-value record in one block. CFormulaFit runs the shared formula evaluator over all points for
 * both minimisers. FormulaLeastSquares adapts it to the Levenberg-Marquardt interface and supplies
 * exact derivatives when the evaluator can give them, with central differences otherwise. Every
 * reader goes through ReadStored, which finds the record after the two packed texts and rejects
 * blocks too short for it.
 */
#include "approx/nonlinear.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "approx/levenberg.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/formula_calc.h"

namespace tracemont {
namespace {

// The record holds 18 entries: the minimiser kind is at offset 3, and a..d start at offset 11.
constexpr std::size_t kRecordSize = 18;
constexpr std::size_t kMinimizerAt = 3;
constexpr std::size_t kParamsAt = 11;

double SettingAt(std::span<const double> settings, std::size_t i) {
  if (i >= settings.size() || !std::isfinite(settings[i])) return 0.0;
  return settings[i];
}

// The texts and the record of a stored block; nothing when the lengths do
// not fit inside the block.
struct StoredFormula {
  std::string argument;
  std::string formula;
  // These are absolute indexes into the vector, past the two texts.
  std::size_t recordAt = 0;  // absolute index into the vector
  std::size_t recordEnd = 0;  // one past the last block entry

  double Record(const FuncParams& p, std::size_t j) const {
    // Entries at or past the block end read as 0, so a record cut short after a..d still reads.
    return recordAt + j < recordEnd ? p[recordAt + j] : 0.0;
  }
  CFormulaCalc::Params Parameters(const FuncParams& p) const {
    return {Record(p, kParamsAt), Record(p, kParamsAt + 1), Record(p, kParamsAt + 2),
            Record(p, kParamsAt + 3)};
  }
};

std::optional<StoredFormula> ReadStored(const FuncParams& p) {
  const int n = StoredInt(p[2]);
  if (n < 1) return std::nullopt;
  // The block covers n + 1 entries after the header, and end is one past the last of them.
  const std::size_t end = kFuncHeaderSize + static_cast<std::size_t>(n) + 1;
  StoredFormula stored;
  int argumentLength = 0;
  stored.argument = UnpackText(p, kFuncHeaderSize, &argumentLength);
  if (argumentLength < 0) return std::nullopt;
  // A packed text takes one more entry than the length it reports, so the formula starts right
  // after the argument text.
  const std::size_t formulaAt = kFuncHeaderSize + 1 + static_cast<std::size_t>(argumentLength);
  if (formulaAt >= end) return std::nullopt;
  int formulaLength = 0;
  stored.formula = UnpackText(p, formulaAt, &formulaLength);
  if (formulaLength < 0) return std::nullopt;
  stored.recordAt = formulaAt + 1 + static_cast<std::size_t>(formulaLength);
  stored.recordEnd = end;
  // The record must reach at least through d, which is offset 14, or 15 entries.
  if (stored.recordAt + kParamsAt + 4 > end) return std::nullopt;
  return stored;
}

}  // namespace

std::string& CFormulaFit::WorkingText() {
  // The copy is made on the first call only. After that the evaluator works on this copy, and the
  // stored formula text stays untouched.
  if (working_.empty()) working_ = formula;
  return working_;
}

std::span<const double> CFormulaFit::Values(std::span<const double> p) {
  // Parameters that the span does not supply are taken as 0.
  const CFormulaCalc::Params parameters{p.size() > 0 ? p[0] : 0.0, p.size() > 1 ? p[1] : 0.0,
                                        p.size() > 2 ? p[2] : 0.0, p.size() > 3 ? p[3] : 0.0};
  fitted_.resize(arguments.size());
  // If the batch evaluation fails, the whole vector is zeroed, not just the points that failed.
  // The returned span views fitted_, so the next call overwrites it.
  if (!calc_.CalcWithParamsMany(WorkingText(), parameters, arguments, fitted_))
    std::fill(fitted_.begin(), fitted_.end(), 0.0);
  return fitted_;
}

double CFormulaFit::Objective(std::span<const double> p) {
  const std::span<const double> fitted = Values(p);
  double sum = 0.0;
  for (std::size_t i = 0; i < fitted.size(); ++i) {
    // This reads values by the fitted index, so values must hold at least as many entries as
    // arguments.
    const double e = values[i] - fitted[i];
    sum += e * e;
  }
  return sum;
}

namespace {

// The residuals f(u_i) - v_i of the formula over a, b, c, d, with the
// derivatives carried through the compiled formula; a formula without them
// (a function of the few that have none) is differentiated by central
// differences of relative step h.
class FormulaLeastSquares : public LeastSquaresProblem {
 public:
  // Only the parameters the formula uses are free; the others keep their
  // start values (a zero column would only make the problem larger).
  explicit FormulaLeastSquares(CFormulaFit& fit) : fit_(fit) {
    // Bit k of the mask stands for parameter k. For example, a formula using a and c gives 0b101
    // and the free list {0, 2}.
    const unsigned used = fit.Calc().ParametersUsed(fit.WorkingText());
    for (std::size_t k = 0; k < 4; ++k)
      if (used & (1u << k)) free_.push_back(k);
  }

  int Residuals() const override { return static_cast<int>(fit_.values.size()); }
  int Parameters() const override { return static_cast<int>(free_.size()); }

  // The free parameters as the minimiser sees them, from the fit's a..d.
  std::vector<double> Start() const {
    std::vector<double> x;
    for (const std::size_t k : free_) x.push_back(fit_.params[k]);
    return x;
  }
  // The fit's a..d with the free ones from x.
  std::array<double, 4> Full(std::span<const double> x) const {
    std::array<double, 4> p = fit_.params;
    for (std::size_t j = 0; j < free_.size(); ++j) p[free_[j]] = x[j];
    return p;
  }

  // The parameters that are free (0..3 for a..d).
  const std::vector<std::size_t>& Free() const { return free_; }

  bool Evaluate(std::span<const double> x, std::span<double> r) override {
    const std::span<const double> fitted = fit_.Values(Full(x));
    // The residual sign is fitted minus observed, the opposite of Objective. Squares are
    // unaffected, and the Jacobian below matches this sign.
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = fitted[i] - fit_.values[i];
    return true;
  }

  bool Jacobian(std::span<const double> x, std::span<double> jacobian) override {
    const std::size_t m = fit_.values.size();
    const std::array<double, 4> params = Full(x);
    // Once the exact path fails, exact_ stays false, and every later call on this object uses
    // differences.
    if (exact_) {
      values_.resize(m);
      gradient_.resize(4 * m);
      if (fit_.Calc().CalcWithParamsGradientMany(fit_.WorkingText(), params, fit_.arguments,
                                                 values_, gradient_)) {
        for (std::size_t j = 0; j < free_.size(); ++j)
          for (std::size_t i = 0; i < m; ++i) jacobian[j * m + i] = gradient_[4 * i + free_[j]];
        return true;
      }
      exact_ = false;
    }
    std::array<double, 4> moved = params;
    for (std::size_t j = 0; j < free_.size(); ++j) {
      const std::size_t k = free_[j];
      // The step is relative with a floor of 1. With a step setting of 0.001, p = 250 gives h =
      // 0.25 and p = 0.2 gives h = 0.001.
      const double h = fit_.Step() * std::max(std::fabs(params[k]), 1.0);
      moved[k] = params[k] + h;
      const std::span<const double> forward = fit_.Values(moved);
      // The forward values must be copied because the next Values call reuses the same buffer for
      // the backward values.
      forward_.assign(forward.begin(), forward.end());
      moved[k] = params[k] - h;
      const std::span<const double> backward = fit_.Values(moved);
      // Restoring the entry keeps each column's difference to a single parameter.
      moved[k] = params[k];
      for (std::size_t i = 0; i < m; ++i)
        jacobian[j * m + i] = (forward_[i] - backward[i]) / (2 * h);
    }
    return true;
  }

 private:
  CFormulaFit& fit_;
  std::vector<std::size_t> free_;
  bool exact_ = true;
  std::vector<double> values_, gradient_, forward_;
};

}  // namespace

int MinimizerOf(double setting) {
  // The setting is truncated first, so 1.7 selects Levenberg-Marquardt and 2 selects the classic
  // minimiser.
  return std::trunc(setting) == 1.0 ? minimizer::kLevenbergMarquardt : minimizer::kClassic;
}

int FitNonLinear(FitTarget& target, const FitRange& range, const FitData& data,
                 const NonLinearSettings& settings) {
  return FitNonLinear(target, range, data, settings, CFormulaCalc::Instance());
}

int FitNonLinear(FitTarget& target, const FitRange& range, const FitData& data,
                 const NonLinearSettings& settings, CFormulaCalc& calc) {
  // Only the step and the iteration limit, method settings 1 and 2, pass to the base
  // configuration, at entries 5 and 6.
  const double configuration[10] = {0, 0, 0, 0, 0, SettingAt(settings.methodSettings, 1),
                                    SettingAt(settings.methodSettings, 2), 0, 0, 0};
  const int minimizerKind = MinimizerOf(SettingAt(settings.methodSettings, 0));
  if (data.Size() < 1 || !(range.umax > range.umin)) return target.StoreConstant();

  CFormulaFit fit(calc);
  fit.Configure(configuration);
  // When the parameters are kept, neither branch below runs: the start values are stored with 0
  // iterations, and the RMS still reflects them.
  fit.useMinimizer = settings.keepParameters ? 0 : 1;
  fit.formula = settings.formula;
  fit.argumentName = settings.argumentName;
  fit.params = settings.start;
  fit.arguments = data.u;
  fit.values = data.v;

  int iterations = 0;
  if (fit.useMinimizer && minimizerKind == minimizer::kLevenbergMarquardt) {
    FormulaLeastSquares problem(fit);
    // Start reads fit.params, so it must come after the start values are assigned above.
    std::vector<double> x = problem.Start();
    // A formula without a..d has nothing to fit: it stands as it is.
    if (!x.empty()) {
      const LevenbergResult result = MinimizeLevenberg(problem, x, fit.MaxIterations());
      if (result.status != LevenbergResult::kConverged) return target.StoreConstant();
      iterations = result.iterations;
      // Parameters that the formula does not use keep their start values.
      fit.params = problem.Full(x);
    }
  } else if (fit.useMinimizer) {
    // The classic minimiser works on all four parameters, whether the formula uses them or not.
    const int result = fit.MinimizeConfigured(fit.params, iterations);
    if (result != CMinimizer::kConverged) return target.StoreConstant();
  }
  const double rms = std::sqrt(fit.Objective(fit.params) / static_cast<double>(data.Size()));

  std::vector<double> block;
  // The texts come first, then the record. ReadStored relies on this order to locate the record.
  PackText(fit.argumentName, block);
  PackText(fit.formula, block);
  const double record[kRecordSize] = {static_cast<double>(data.Size()),
                                      range.umin,
                                      range.umax,
                                      static_cast<double>(minimizerKind),
                                      fit.Step(),
                                      static_cast<double>(fit.MaxIterations()),
                                      static_cast<double>(iterations),
                                      0,
                                      0,
                                      0,
                                      4,
                                      fit.params[0],
                                      fit.params[1],
                                      fit.params[2],
                                      fit.params[3],
                                      rms,
                                      0,
                                      0};
  block.insert(block.end(), std::begin(record), std::end(record));
  return target.StoreBlock(block);
}

std::optional<NonLinearRecord> ReadNonLinear(const FuncParams& p) {
  // The method check keeps blocks of other methods from being read as formula records.
  if (!IsValidParams(p) || MethodOf(p) != method::kNonLinear) return std::nullopt;
  const auto stored = ReadStored(p);
  if (!stored) return std::nullopt;
  NonLinearRecord record;
  record.argument = stored->argument;
  record.formula = stored->formula;
  record.params = stored->Parameters(p);
  record.step = stored->Record(p, 4);
  record.maxIterations = StoredInt(stored->Record(p, 5));
  record.iterationsUsed = StoredInt(stored->Record(p, 6));
  // The stored kind passes through MinimizerOf again, so any value other than 1 reads as classic.
  record.minimizer = MinimizerOf(stored->Record(p, kMinimizerAt));
  return record;
}

std::optional<FormulaJacobian> NonLinearJacobian(const FuncParams& p, std::span<const double> us) {
  const auto record = ReadNonLinear(p);
  if (!record) return std::nullopt;
  CFormulaFit fit(CFormulaCalc::Instance());
  // Only the step matters here, since it sets the width of the central differences when exact
  // derivatives fail.
  const double configuration[10] = {0, 0, 0, 0, 0, record->step, 0, 0, 0, 0};
  fit.Configure(configuration);
  fit.formula = record->formula;
  fit.params = record->params;
  fit.arguments.assign(us.begin(), us.end());
  // Zero observations make the residuals equal the formula values. The values must still match the
  // arguments in length for the problem's sizes.
  fit.values.assign(us.size(), 0.0);
  FormulaLeastSquares problem(fit);
  FormulaJacobian out;
  const std::vector<double> x = problem.Start();
  out.parameters = problem.Free();
  out.jacobian.assign(us.size() * x.size(), 0.0);
  // A formula without a..d gives an empty parameter list and an empty Jacobian, but it still gives
  // values.
  if (!x.empty() && !problem.Jacobian(x, out.jacobian)) return std::nullopt;
  const std::span<const double> values = fit.Values(fit.params);
  out.values.assign(values.begin(), values.end());
  return out;
}

int StoredMinimizer(const FuncParams& p) {
  const auto record = ReadNonLinear(p);
  return record ? record->minimizer : minimizer::kClassic;
}

double EvalNonLinear(const FuncParams& p, double u) {
  const auto stored = ReadStored(p);
  if (!stored) return 0.0;
  const CFormulaCalc::Params parameters = stored->Parameters(p);
  // The text is copied because the evaluator changes its text in place.
  std::string text = stored->formula;
  double value = 0.0;
  if (!CFormulaCalc::Instance().CalcWithParams(text, &parameters, u, value)) return 0.0;
  return value;
}

int DescribeNonLinear(const FuncParams& p, std::vector<std::string>& rows, int mode) {
  const auto stored = ReadStored(p);
  if (!stored) return 0;
  if (mode == 0) {
    // Record offsets 0..16 become labels 4..20, which is 17 pairs. The returned count includes any
    // rows the vector held before.
    for (std::size_t j = 0; j <= 16; ++j) {
      rows.push_back(StrFormat("%d", static_cast<int>(4 + j)));
      rows.push_back(FormatG(stored->Record(p, j)));
    }
    return static_cast<int>(rows.size());
  }
  const CFormulaCalc::Params parameters = stored->Parameters(p);
  std::string text = "y=" + stored->formula + "; ";
  const char letters[4] = {'a', 'b', 'c', 'd'};
  for (std::size_t i = 0; i < 4; ++i) {
    // Zero parameters are skipped, but the separator depends on the index, not on what came
    // before. A zero a with b = 2 yields "y=f; , b=2.000000".
    if (parameters[i] == 0.0) continue;
    if (i > 0) text += ", ";
    text += StrFormat("%c=%f", letters[i], parameters[i]);
  }
  rows.push_back(text);
  rows.push_back(FormatG(p[7]));
  rows.push_back(stored->argument);
  rows.push_back(stored->formula);
  for (const double value : parameters) rows.push_back(StrFormat(LoadStr(str::kFormatFixed2).c_str(), value));
  return static_cast<int>(rows.size());
}

void EvalNonLinearMany(const FuncParams& p, std::span<const double> us, std::span<double> out) {
  // Zeroing first means a malformed block leaves every output at 0.
  std::fill(out.begin(), out.end(), 0.0);
  const auto stored = ReadStored(p);
  if (!stored) return;
  std::string text = stored->formula;
  CFormulaCalc::Instance().CalcWithParamsMany(text, stored->Parameters(p), us, out);
}

int SampleNonLinear(const FuncParams& p, std::vector<DotValue>& curve, int samples) {
  const auto stored = ReadStored(p);
  if (!stored || samples < 1) return 0;
  const double umin = stored->Record(p, 1);
  const double umax = stored->Record(p, 2);
  const bool reversed = DirectionOf(p) == 1;
  std::vector<double> us(static_cast<std::size_t>(samples) + 1);
  // There are samples + 1 evenly spaced arguments, with both ends included. For example, umin 0,
  // umax 2 and 4 samples give 0, 0.5, 1, 1.5 and 2.
  for (int k = 0; k <= samples; ++k) us[static_cast<std::size_t>(k)] = umin + k * (umax - umin) / samples;
  std::vector<double> vs(us.size(), 0.0);
  std::string text = stored->formula;
  CFormulaCalc::Instance().CalcWithParamsMany(text, stored->Parameters(p), us, vs);
  for (std::size_t k = 0; k < us.size(); ++k)
    curve.push_back(reversed ? DotValue(vs[k], us[k], 0.0) : DotValue(us[k], vs[k], 0.0));
  return static_cast<int>(curve.size());
}

FunctionMethod NonLinearMethod() {
  FunctionMethod m;
  m.id = method::kNonLinear;
  m.pointwise = true;
  m.evaluate = EvalNonLinear;
  m.evaluateMany = EvalNonLinearMany;
  m.describe = DescribeNonLinear;
  // Sampled over the fitted argument range, whatever the range corners.
  m.sample = [](const FuncParams& p, const SampleRequest& r, std::vector<DotValue>& curve) {
    return SampleNonLinear(p, curve, r.samples);
  };
  return m;
}

}  // namespace tracemont
