#include "approx/levenberg.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "approx/progress.h"

namespace tracemont {
namespace {

// Relative tolerances on the sum of squares and on the step: close to the
// precision of doubles, so that a converged fit carries every digit the
// data determine; MINPACK itself reports when they cannot be met.
constexpr double kTolerance = 1e-14;
// The first step is bounded by this factor times the scaled start. MINPACK
// suggests 100; a step no longer than the start itself keeps a saturating
// model (a*(1-exp(-b*u)) from b = 1) from running off to the plateau where
// a parameter no longer moves the values.
constexpr double kFirstStep = 1.0;

bool AllFinite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

struct Run {
  explicit Run(LeastSquaresProblem& p) : problem(p) {}
  LeastSquaresProblem& problem;
  int m = 0;  // residuals of the problem (MINPACK may see more rows)
  int maxIterations = 0;
  int iterations = 0;
  int evaluations = 0;
  bool failed = false;
  bool limitReached = false;
  std::vector<double> jacobian;  // the problem's, m rows by n columns
};

// iflag 1: residuals into fvec; 2: the Jacobian into fjac (column-major,
// ldfjac rows). A negative return ends lmder.
int Callback(void* p, int rows, int n, const double* x, double* fvec, double* fjac, int ldfjac,
             int iflag) {
  Run& run = *static_cast<Run*>(p);
  const std::span<const double> params(x, static_cast<std::size_t>(n));
  const auto m = static_cast<std::size_t>(run.m);
  if (iflag == 1) {
    ++run.evaluations;
    std::fill(fvec + m, fvec + rows, 0.0);
    // A trial point without a finite value is simply worse: MINPACK rejects
    // the step and shrinks its trust region.
    if (!run.problem.Evaluate(params, {fvec, m})) {
      run.failed = true;
      return -1;
    }
    return 0;
  }
  if (iflag == 2) {
    if (run.iterations >= run.maxIterations) {
      run.limitReached = true;
      return -1;
    }
    ++run.iterations;
    ReportProgress(run.iterations, run.maxIterations);
    std::vector<double>& jacobian = run.jacobian;
    if (!run.problem.Jacobian(params, jacobian) || !AllFinite(jacobian)) {
      run.failed = true;
      return -1;
    }
    for (int j = 0; j < n; ++j) {
      double* out = fjac + static_cast<std::size_t>(j) * static_cast<std::size_t>(ldfjac);
      std::copy_n(jacobian.data() + static_cast<std::size_t>(j) * m, m, out);
      std::fill(out + m, out + rows, 0.0);
    }
  }
  return 0;
}

}  // namespace

LevenbergResult MinimizeLevenberg(LeastSquaresProblem& problem, std::span<double> x,
                                  int maxIterations) {
  LevenbergResult result;
  const int m = problem.Residuals();
  const int n = static_cast<int>(x.size());
  if (n < 1 || m < 0 || problem.Parameters() != n) return result;
  const int rows = std::max(m, n);
  Run run{problem};
  run.m = m;
  run.maxIterations = std::max(1, maxIterations);
  std::vector<double> fvec, fjac, diag, qtf, wa1, wa2, wa3, wa4;
  std::vector<int> ipvt;
  try {
    run.jacobian.assign(static_cast<std::size_t>(m) * static_cast<std::size_t>(n), 0.0);
    fvec.assign(static_cast<std::size_t>(rows), 0.0);
    fjac.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n), 0.0);
    diag.assign(static_cast<std::size_t>(n), 0.0);
    qtf.assign(static_cast<std::size_t>(n), 0.0);
    wa1.assign(static_cast<std::size_t>(n), 0.0);
    wa2.assign(static_cast<std::size_t>(n), 0.0);
    wa3.assign(static_cast<std::size_t>(n), 0.0);
    wa4.assign(static_cast<std::size_t>(rows), 0.0);
    ipvt.assign(static_cast<std::size_t>(n), 0);
  } catch (const std::bad_alloc&) {
    result.status = LevenbergResult::kNoMemory;
    return result;
  }
  // The start must have a value: MINPACK would take a non-finite sum of
  // squares for its reference and accept any step.
  if (!problem.Evaluate(x, {fvec.data(), static_cast<std::size_t>(m)}) || !AllFinite(fvec))
    return result;

  int nfev = 0;
  int njev = 0;
  // mode 1: MINPACK scales the parameters by the column norms of the
  // Jacobian.
  const int info = lmder(Callback, &run, rows, n, x.data(), fvec.data(), fjac.data(), rows,
                         kTolerance, kTolerance, 0.0, 200 * (run.maxIterations + 1), diag.data(),
                         1, kFirstStep, 0, &nfev, &njev, ipvt.data(), qtf.data(), wa1.data(),
                         wa2.data(), wa3.data(), wa4.data());
  result.iterations = run.iterations;
  result.evaluations = run.evaluations;
  double sum = 0.0;
  for (int i = 0; i < m; ++i) sum += fvec[static_cast<std::size_t>(i)] * fvec[static_cast<std::size_t>(i)];
  result.sumOfSquares = sum;
  // info 1-4: a convergence test met; 6-8: the tolerances cannot be met in
  // double precision, so no better point is reachable; 5: too many
  // evaluations; 0: bad input; negative: stopped by the callback.
  if (run.limitReached || info == 5) {
    result.status = LevenbergResult::kIterationLimit;
  } else if (run.failed || info <= 0) {
    result.status = LevenbergResult::kNotFinite;
  } else if (!AllFinite(x) || !std::isfinite(sum)) {
    result.status = LevenbergResult::kNotFinite;
  } else {
    result.status = LevenbergResult::kConverged;
  }
  return result;
}

}  // namespace tracemont
