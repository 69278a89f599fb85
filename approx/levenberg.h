// Levenberg-Marquardt minimisation of a sum of squared residuals: MINPACK's
// trust-region algorithm (lmder, through the cminpack library) with the
// problem's own Jacobian, exact or numerical. It replaces the DFP search of
// CMinimizer where a fit asks for it (method 90, first setting 1).
#pragma once

#include <span>

namespace tracemont {

// The problem: m residuals r_i(x) of n parameters.
class LeastSquaresProblem {
 public:
  virtual ~LeastSquaresProblem() = default;
  virtual int Residuals() const = 0;
  virtual int Parameters() const = 0;
  // r = residuals at x. False stops the minimisation as failed.
  virtual bool Evaluate(std::span<const double> x, std::span<double> r) = 0;
  // jacobian[j * m + i] = d r_i / d x_j (column by column) at x. False
  // stops the minimisation as failed.
  virtual bool Jacobian(std::span<const double> x, std::span<double> jacobian) = 0;
};

struct LevenbergResult {
  // The outcomes, with the values of CMinimizer where they mean the same.
  static constexpr int kConverged = 0;
  static constexpr int kNoMemory = -1;
  static constexpr int kIterationLimit = -2;
  // No finite residuals at the start, a non-finite Jacobian or parameters,
  // or an evaluation that failed.
  static constexpr int kNotFinite = -3;

  int status = kNotFinite;
  int iterations = 0;   // Jacobians evaluated (the iterations of the method)
  int evaluations = 0;  // residual vectors evaluated
  double sumOfSquares = 0.0;
};

// Minimises sum r_i(x)^2 over x (changed in place) from the start in x.
// At most `maxIterations` iterations (Jacobian evaluations); each reports
// "k/max" through the progress slot. Converged means MINPACK's tests on
// the relative reduction, the relative step or the orthogonality of the
// residuals to the Jacobian were met, or no further reduction is possible
// in double precision. Fewer residuals than parameters are allowed (rows of
// zeros are added for MINPACK, which needs m >= n).
LevenbergResult MinimizeLevenberg(LeastSquaresProblem& problem, std::span<double> x,
                                  int maxIterations);

}  // namespace tracemont
