// How well a fitted function describes the points it was fitted to: the
// residuals, R², the residual standard error with its degrees of freedom,
// and the standard errors of the coefficients where the method solved a
// least-squares problem whose parameters they describe. Computed beside the
// stored vector, never stored in it.
//
//   regression forms (0, 2, 4, 6, 8) and the constant fit: the linear
//     least-squares problem in the transformed argument and value (ln of
//     the value for the power and exponential forms);
//   logistic (50, 51): the line fitted to the linearised values;
//   Fourier (60): the linear problem in the cosines and sines;
//   non-linear formula (90): the Jacobian of the formula with respect to the
//     parameters it uses, at the solution (as the certified values of
//     non-linear regression are computed).
// Piece linear, the neural network and plug-ins get R² and the residual
// error only; the closed spline and sections are no function of their
// argument and have no residuals.
//
// R² and the residual standard error are always those of the value itself
// (v - f(u) over the points the fit used), so they compare across methods;
// standard errors come from the problem the method solved, with that
// problem's residual variance: covariance = s² (JᵀJ)⁻¹.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "approx/fit_core.h"
#include "base/func_params.h"

namespace tracemont {

struct ParameterEstimate {
  std::string name;       // "a0", "a1", ...; "cos1", "sin1"; "a" .. "d"
  std::size_t index = 0;  // where the value is stored in the vector
  double value = 0.0;
  double standardError = 0.0;  // NaN where the parameter is not determined
};

struct FitResidual {
  double u = 0.0;       // the argument
  double v = 0.0;       // the value of the point
  double fitted = 0.0;  // f(u)
};

struct FitStatistics {
  // The curve is a function of its argument and there were points.
  bool available = false;
  std::size_t points = 0;
  int parameters = -1;        // fitted parameters; -1 when not known (plug-ins)
  int degreesOfFreedom = -1;  // points - parameters; -1 when not known
  double residualSumOfSquares = 0.0;
  double rSquared = 0.0;               // 1 - RSS / TSS; NaN when the values do not vary
  double adjustedRSquared = 0.0;       // NaN without degrees of freedom
  double residualStandardError = 0.0;  // sqrt(RSS / dof); NaN without degrees of freedom
  bool standardErrors = false;         // `estimates` carry standard errors
  std::vector<ParameterEstimate> estimates;
  std::string note;                    // what the figures are, or why some are missing
  std::vector<FitResidual> residuals;  // in the order of the points
};

// The statistics of `params` over the points its fit used (`data`, as
// CApprox::FittedData gives them).
FitStatistics ComputeFitStatistics(const FuncParams& params, const FitData& data);

// The standard error stored for the vector entry `index`, NaN when none.
double StandardErrorAt(const FitStatistics& stats, std::size_t index);

// The lines the wizard shows under its table, e.g.
// "R² = 0.9987 (adjusted 0.9985)" and
// "Residual standard error 0.1234 on 18 degrees of freedom", then the note.
std::vector<std::string> StatisticsLines(const FitStatistics& stats);

}  // namespace tracemont
