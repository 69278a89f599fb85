// The regression line in five forms (methods 0, 2, 4, 6, 8): a polynomial
// of degree n in a transformed argument U for a transformed value V.
//
//   0 polynomial   U = u      V = v
//   2 hyperbolic   U = 1/u    V = v
//   4 logarithmic  U = ln u   V = v
//   6 power        U = ln u   V = ln v
//   8 exponential  U = u      V = ln v
//
// Block: a_0 .. a_n, n the degree actually fitted (1..5).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "approx/fit_core.h"
#include "base/func_params.h"
#include "base/function_method.h"

namespace tracemont {

// The five forms in the order "Best" tries them.
inline constexpr std::array<int, 5> kRegressionForms = {
    method::kPolynomial, method::kHyperbolic, method::kLogarithmic, method::kPower,
    method::kExponential};

bool IsRegressionFamily(int id);

// The argument U and the value V the form fits its polynomial to (0 stays
// 0 where a reciprocal or a logarithm has none).
double TransformArgument(int id, double u);
double TransformValue(int id, double v);
// The power and exponential forms fit ln of the value.
bool FitsLogOfValue(int id);

// Drops the points a form cannot use, judged against 0.2 of the argument and
// value ranges (hyperbolic: |u| near 0; logarithmic: small u; power: small u
// or v; exponential: small v). The polynomial keeps every point.
void FilterRegressionPoints(int id, const FitRange& range, FitData& data);

// Fits the form `id` to the filtered points with the working n of the
// target (lowered to N - 1 and to the coefficient limit - 1). Stores the
// block, or the constant fit when the points or the degree leave nothing to
// fit. Returns 1.
int FitRegression(int id, FitTarget& target, const FitRange& range, const FitData& data);

// Value at u; arguments near 0 are first moved 0.02 of the stored argument
// range away from it (hyperbolic, logarithmic, power).
double EvalRegression(const FuncParams& p, double u);

// EvalRegression with the vector read once, for many arguments. Holds a
// pointer into `p`: the vector must outlive it and keep its size.
class RegressionEvaluator {
 public:
  explicit RegressionEvaluator(const FuncParams& p);
  double operator()(double u) const;

 private:
  int id_;
  int n_;
  double du_;
  const double* coefficients_;
};

// Mode 1: "Y = a0 + a1*X - a2*X^2 ..." (names transformed by the form,
// zero coefficients left out) and the deviation; mode 0: ("k", a_k) pairs.
int DescribeRegression(const FuncParams& p, std::vector<std::string>& rows, int mode);

// "Best": asks deviationOf(form) for each of kRegressionForms in turn and
// returns the form of smallest deviation. The first form is kept unless a
// later one is strictly smaller; a deviation that is not a number never
// wins while any form has one (a singular fit must not be chosen).
int BestRegressionForm(const std::function<double(int form)>& deviationOf);

// The entries of the five forms in the method table.
std::array<FunctionMethod, 5> RegressionMethods();

}  // namespace tracemont
