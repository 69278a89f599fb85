/*
 * Runs one curve fit. FitPoints reads method, direction and n from the caller's vector, computes
 * the point statistics while a collector prepares the points inside the range, and rebuilds the
 * header with method, direction and both axes' bounds. It then dispatches through FitMethod to the
 * method's fitter and appends the RMS deviation. The result member keeps a copy that CopyResult
 * hands out. FallbackMessage lets callers refuse a fit whose fitter fell back to the constant fit.
 */
#include "approx/approx.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "approx/closed_spline.h"
#include "approx/ellipse.h"
#include "approx/fit_core.h"
#include "approx/fourier.h"
#include "approx/logistic.h"
#include "approx/neural.h"
#include "approx/nonlinear.h"
#include "approx/piece_linear.h"
#include "approx/plugin_method.h"
#include "approx/regression.h"
#include "approx/sections.h"
#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {
namespace {

// ComputeStats hands back the opaque pointer it was given, which here is always the
// FitDataCollector built in FitPoints.
void CollectRecord(void* collector, double x, double y) {
  static_cast<FitDataCollector*>(collector)->Add(x, y);
}

}  // namespace

int FallbackMessage(int asked, const FuncParams& fitted) {
  // A stored method equal to the asked one means the fit stands. Otherwise only the neural and
  // non-linear methods get a refusal message, and any other mismatch is accepted.
  if (MethodOf(fitted) == asked) return 0;
  if (asked == method::kNeural1 || asked == method::kNeural2) return str::kNetworkPoor;
  if (asked == method::kNonLinear) return str::kNonLinearPoor;
  return 0;
}

// std::min keeps a smaller limit as given, so 4 allows four coefficients and 9 becomes 6.
CApprox::CApprox(int limit) : coefficientLimit(std::min(limit, 6)) {}

int CApprox::FitFunction(const std::vector<DotValue>& points, FuncParams& params,
                         const std::vector<DotValue>& range) {
  return FitPoints(std::span<const DotValue>(points), params, range);
}

int CApprox::FitFunction(std::span<const XyzPoint> points, FuncParams& params,
                         const std::vector<DotValue>& range) {
  return FitPoints(points, params, range);
}

int CApprox::FitFunction(std::span<const XyPoint> points, FuncParams& params,
                         const std::vector<DotValue>& range) {
  return FitPoints(points, params, range);
}

template <class Point>
int CApprox::FitPoints(std::span<const Point> points, FuncParams& params,
                       const std::vector<DotValue>& range) {
  if (params.size() > 0) methodId = StoredInt(params[0]);
  if (params.size() > 1) direction = StoredInt(params[1]);
  if (params.size() > 2) n = StoredInt(params[2]);
  // The points are prepared during the statistics' second pass over the
  // records, when the method will need them.
  const bool regression = IsRegressionFamily(methodId);
  FitData& data = work_.data;
  // The constant fit asked for (n = 0) uses every point: they are kept for
  // FittedData() only.
  const bool prepare = methodId != method::kEllipse;
  // Only regression methods with n != 0 are filtered by the range. For an ellipse, no callback is
  // passed and the capacity hint is 0, so no points are collected and FittedData stays empty.
  FitDataCollector collector(range, regression && n != 0, direction, prepare ? points.size() : 0,
                             data);
  ComputeStats(points, prepare ? CollectRecord : nullptr, &collector);
  collector.Finish();

  // Rebuilds the header from zeros: slots 0 and 1 hold method and direction, slots 3 to 6 hold
  // both axes' minima and maxima, and slots 2 and 7 are left for the fitter and the deviation.
  params.assign(kFuncHeaderSize, 0.0);
  params[0] = methodId;
  params[1] = direction;
  params[3] = min[0];
  params[4] = min[1];
  params[5] = max[0];
  params[6] = max[1];
  // The ellipse leaves here, before the deviation is computed and before the result copy is
  // updated.
  if (methodId == method::kEllipse) return FitEllipse(*this, params) ? 1 : 0;

  // Direction 1 swaps roles: X (axis 0) becomes the value and Y the argument. The target gets the
  // mean and deviation of the value axis.
  const std::size_t valueAxis = direction == 1 ? 0 : 1;
  FitTarget target(params, n, coefficientLimit, mean[valueAxis], deviation[valueAxis]);
  if (n == 0) {
    const int stored = target.StoreConstant();
    result = params;
    return stored;
  }

  int fitted = 0;
  // For a direction other than 0 or 1 no fitter runs and fitted stays 0, yet the deviation is
  // still computed and the result copy still updated.
  if (direction == 0 || direction == 1) {
    const std::size_t u = direction == 1 ? 1 : 0;
    FitRange fitRange{min[u], max[u], min[1 - u], max[1 - u]};
    // The swaps guarantee umin <= umax and vmin <= vmax for every fitter.
    if (fitRange.umax < fitRange.umin) std::swap(fitRange.umin, fitRange.umax);
    if (fitRange.vmax < fitRange.vmin) std::swap(fitRange.vmin, fitRange.vmax);
    if (regression) FilterRegressionPoints(methodId, fitRange, data);
    fitted = FitMethod(target, fitRange, data);
  }
  // The working n takes what the target settled on, so a coefficient limit or a fallback shows in
  // it.
  n = target.N();

  const double rms = RmsDeviation(data, params);
  // The RMS deviation is written both to header slot 7 and as the vector's last element.
  params[7] = rms;
  params.push_back(rms);
  result = params;
  return fitted;
}

int CApprox::FitMethod(FitTarget& target, const FitRange& range, const FitData& data) const {
  switch (methodId) {
    case method::kPolynomial:
    case method::kHyperbolic:
    case method::kLogarithmic:
    case method::kPower:
    case method::kExponential:
      return FitRegression(methodId, target, range, data);
    case method::kPieceLinear:
      return FitPieceLinear(target, range, data);
    case method::kLogistic1:
    case method::kLogistic2:
      return FitLogistic(methodId, target, range, data);
    case method::kFourier:
      return FitFourier(target, range, data);
    case method::kClosedSpline:
      return FitClosedSpline(target, data);
    case method::kSections:
      return FitSections(target, range, data);
    case method::kNeural1:
    case method::kNeural2:
      return FitNeural(methodId, target, range, data, methodSettings);
    case method::kNonLinear: {
      const NonLinearSettings settings{formula, argumentName, startValues, keepParameters != 0,
                                       methodSettings};
      return FitNonLinear(target, range, data, settings);
    }
    case method::kPlugin:
      return FitPlugin(target, range, data, pluginFile, methodSettings);
    default:
      // No block is stored for an unknown id, yet the call still reports success.
      return 1;  // an unknown method fits nothing
  }
}

int CApprox::CopyResult(FuncParams& params) const {
  // Before any fit, result is empty and 0 is returned.
  params = result;
  return static_cast<int>(params.size());
}

}  // namespace tracemont
