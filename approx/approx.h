// CApprox: the approximation calculator. It computes the statistics of the
// points it fits (PointStatistics) and carries the settings and the result
// of a fit; the approximation wizard and the batch fit each hold one.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "approx/fit_core.h"
#include "approx/point_stats.h"
#include "base/dot_value.h"
#include "base/func_params.h"

namespace tracemont {

// The methods store the constant fit when they cannot fit, which must not
// pass for the curve asked for: the message (a string id) a fit of method
// `asked` is refused with when `fitted` holds that fallback (a network
// that did not train, a non-linear formula whose iterations did not
// converge), or 0 when it stands. (A caller that asked for the constant fit
// itself, n = 0, has nothing to refuse.)
int FallbackMessage(int asked, const FuncParams& fitted);

class CApprox : public PointStatistics {
 public:
  // coefficientLimit: maximum number of polynomial and Fourier coefficients,
  // capped at 6.
  explicit CApprox(int coefficientLimit = 6);
  virtual ~CApprox() = default;
  CApprox(const CApprox&) = default;
  CApprox& operator=(const CApprox&) = default;

  // Fits the points with the method, direction and n the caller put in
  // params[0..2] (missing entries keep the previous working values) and
  // rewrites the whole vector: header, method block, deviation. `range` is
  // the range rectangle as corner records (0: min X, min Y; 2: max X,
  // max Y); the regression forms use only the points inside it, and a range
  // of fewer than 3 records keeps every point. Returns 1, or 0 when the
  // method's own checks fail (an ellipse of points without spread, a
  // direction other than 0 or 1). A method that cannot fit stores the
  // constant fit (method id 0, degree 0) instead. The result copy receives
  // the vector (not for the ellipse).
  int FitFunction(const std::vector<DotValue>& points, FuncParams& params,
                  const std::vector<DotValue>& range);
  // The same from X, Y and Z alone, or from X and Y of points whose Z is 0.
  int FitFunction(std::span<const XyzPoint> points, FuncParams& params,
                  const std::vector<DotValue>& range);
  int FitFunction(std::span<const XyPoint> points, FuncParams& params,
                  const std::vector<DotValue>& range);
  // The points the last fit measured its deviation on, as argument, value
  // and weight: the prepared points after the range and the regression
  // form's filter (every point for a constant fit asked for). Empty after
  // an ellipse, before any fit, and in a copy of the calculator.
  const FitData& FittedData() const { return work_.data; }
  // Replaces `params` by the copy of the last fit; returns its size.
  int CopyResult(FuncParams& params) const;

  // --- settings of a fit (used by the fitting methods) ---
  std::string pluginFile;
  std::vector<double> methodSettings;
  std::string formula;
  std::string argumentName = "u";
  std::array<double, 4> startValues{};
  int keepParameters = 0;
  int coefficientLimit = 6;

  // --- working copies of the fit ---
  int methodId = 0;
  int direction = 0;
  int n = 0;
  FuncParams result;

 private:
  template <class Point>
  int FitPoints(std::span<const Point> points, FuncParams& params,
                const std::vector<DotValue>& range);
  // The fitter of the working method on the prepared points.
  int FitMethod(FitTarget& target, const FitRange& range, const FitData& data) const;

  // The prepared points of the last fit (FittedData), kept also for their
  // capacity: the next fit (the "Best" choice runs six in a row) refills
  // them without fresh allocations. Copies start empty.
  struct WorkArrays {
    FitData data;
    WorkArrays() = default;
    WorkArrays(const WorkArrays&) {}
    WorkArrays& operator=(const WorkArrays&) { return *this; }
  };
  WorkArrays work_;
};

}  // namespace tracemont
