// Non-linear formula (method 90): a formula in u with the free parameters
// a, b, c, d, fitted through the formula evaluator by one of two
// minimisers: the DFP search of CMinimizer (the classic one) or
// Levenberg-Marquardt with exact derivatives (levenberg.h).
//
// Block: the argument name and the formula as packed texts, then an
// 18-value record: [0] N, [1] umin, [2] umax, [3] the minimiser (0 classic,
// 1 Levenberg-Marquardt), [4] step, [5] maximum iterations, [6] iterations
// used, [7..9] 0, [10] 4 parameters, [11..14] a, b, c, d, [15] RMS
// deviation, [16] 0, [17] 0.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "approx/fit_core.h"
#include "approx/minimizer.h"
#include "base/dot_value.h"
#include "base/func_params.h"
#include "base/function_method.h"

namespace tracemont {

class CFormulaCalc;

class CFormulaFit : public CMinimizer {
 public:
  // `calc` must outlive the fit object.
  explicit CFormulaFit(CFormulaCalc& calc) : calc_(calc) {}

  // Sum over the points of (v - f(u))^2 with (a, b, c, d) = params; a point
  // whose evaluation fails counts with f = 0.
  double Objective(std::span<const double> params) override;

  // The formula at every argument with (a, b, c, d) = params, 0 where an
  // evaluation fails.
  std::span<const double> Values(std::span<const double> params);

  int useMinimizer = 1;
  std::string formula = "a+b*u";
  std::string argumentName = "u";
  std::array<double, 4> params{};

  // The evaluator and the formula text it works on (cleaned in place by
  // the first evaluation), for the Levenberg-Marquardt problem.
  CFormulaCalc& Calc() { return calc_; }
  std::string& WorkingText();

 private:
  CFormulaCalc& calc_;
  std::string working_;  // the evaluator cleans its text in place
  std::vector<double> fitted_;
};

// The minimisers of method 90, chosen by the first method setting.
namespace minimizer {
inline constexpr int kClassic = 0;
inline constexpr int kLevenbergMarquardt = 1;
}  // namespace minimizer

// The minimiser a method setting selects: 1 is Levenberg-Marquardt, any
// other value the classic one.
int MinimizerOf(double setting);

// What a stored method-90 vector records.
struct NonLinearRecord {
  std::string argument;
  std::string formula;
  std::array<double, 4> params{};  // a, b, c, d
  double step = 0.0;
  int maxIterations = 0;
  int iterationsUsed = 0;
  int minimizer = minimizer::kClassic;
};
// The record of a valid method-90 vector; nothing for other methods or a
// malformed block.
std::optional<NonLinearRecord> ReadNonLinear(const FuncParams& p);

// The stored formula's values and their derivatives with respect to the
// parameters it uses, at the stored a..d, over the arguments `us`: exact
// where the formula's functions have derivatives here, central differences
// otherwise (as the fit takes them).
struct FormulaJacobian {
  std::vector<std::size_t> parameters;  // the parameters used: 0..3 for a..d
  std::vector<double> values;           // f(u_i), 0 where it fails
  std::vector<double> jacobian;         // d f(u_i) / d parameters[j] at [j * m + i]
};
// Nothing for vectors of other methods or a malformed block.
std::optional<FormulaJacobian> NonLinearJacobian(const FuncParams& p, std::span<const double> us);

// The minimiser recorded in a stored method-90 vector (record [3]); the
// classic one for vectors of other methods or malformed blocks.
int StoredMinimizer(const FuncParams& p);

// What the fit reads besides the points.
struct NonLinearSettings {
  std::string formula;
  std::string argumentName = "u";
  std::array<double, 4> start{};
  bool keepParameters = false;          // no iteration: store the start values
  std::vector<double> methodSettings;   // (minimiser, step, iterations)
};

// Fits the formula's a..d from the start values (or keeps them), then
// stores the block. The constant fit for no points, an empty argument range
// or a minimisation that did not converge (the limit of iterations reached;
// for Levenberg-Marquardt also a start without a finite value or a step
// that gave none). Uses the process-wide evaluator
// unless one is given. Returns 1.
int FitNonLinear(FitTarget& target, const FitRange& range, const FitData& data,
                 const NonLinearSettings& settings);
int FitNonLinear(FitTarget& target, const FitRange& range, const FitData& data,
                 const NonLinearSettings& settings, CFormulaCalc& calc);

// The stored formula at u with the stored a..d; 0 when the evaluation fails
// or the block is malformed.
double EvalNonLinear(const FuncParams& p, double u);

// EvalNonLinear at every argument, with one session of the evaluator.
void EvalNonLinearMany(const FuncParams& p, std::span<const double> us, std::span<double> out);

// Mode 1: eight rows: "y=<formula>; a=%f, b=%f..." (zero parameters left
// out, each of b, c, d preceded by ", "), the deviation, the argument name,
// the formula, then a..d as "%6.2f". Mode 0: labels 4..20 with the 17
// record values from its start.
int DescribeNonLinear(const FuncParams& p, std::vector<std::string>& rows, int mode);

// S + 1 points evenly over the stored argument range of the record.
int SampleNonLinear(const FuncParams& p, std::vector<DotValue>& curve, int samples);

// The entry of method 90 in the method table.
FunctionMethod NonLinearMethod();

}  // namespace tracemont
