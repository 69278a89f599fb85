/*
 * Computes per-axis minimum, maximum, mean and population deviation, plus the X-Y correlation, for
 * three point layouts through one template, and formats them as labelled rows. Every ComputeStats
 * overload forwards to StatsOf. StatsOf resets all fields, then makes one pass for extremes and
 * sums and a second pass for squared and cross deviations, calling the optional visitor on each
 * point during that second pass. GetStat and StatRows only read the stored fields, so before
 * ComputeStats they report zeros.
 */
#include "approx/point_stats.h"

#include <algorithm>
#include <cmath>

#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {
namespace {

// Indexed by kind 0..7 in stat:: order. Area and Parameter have labels, but GetStat returns 0 for
// them.
constexpr int kDefaultLabels[] = {str::kPointsMin,   str::kPointsMax, str::kMinMaxMiddle,
                                  str::kMean,        str::kDeviation, str::kComputedArea,
                                  str::kCorrelation, str::kParameter};

}  // namespace

namespace {

// These overloads let StatsOf read each layout the same way. XyPoint has no Z, so its Z mean and
// deviation come out 0.
double X(const DotValue& p) { return p.x; }
double Y(const DotValue& p) { return p.y; }
double Z(const DotValue& p) { return p.z; }
double X(const XyzPoint& p) { return p[0]; }
double Y(const XyzPoint& p) { return p[1]; }
double Z(const XyzPoint& p) { return p[2]; }
double X(const XyPoint& p) { return p[0]; }
double Y(const XyPoint& p) { return p[1]; }
double Z(const XyPoint&) { return 0.0; }

}  // namespace

double PointStatistics::ComputeStats(const std::vector<DotValue>& points) {
  return ComputeStats(std::span<const DotValue>(points), nullptr, nullptr);
}

template <class Points>
double PointStatistics::StatsOf(const Points& points, RecordVisitor visit, void* context) {
  // Count and fields are reset before the empty check, so an empty set leaves count 0 and every
  // statistic 0.
  count = static_cast<int>(points.size());
  min = {};
  max = {};
  mean = {};
  deviation = {};
  correlation = 0.0;
  if (points.empty()) return 0.0;
  // X, Y and Z are handled side by side; the first point sets min and max,
  // later points move them only when strictly beyond.
  double lo[3] = {X(points[0]), Y(points[0]), Z(points[0])};
  double hi[3] = {lo[0], lo[1], lo[2]};
  double sum[3] = {0.0, 0.0, 0.0};
  for (const auto& p : points) {
    const double v[3] = {X(p), Y(p), Z(p)};
    for (int k = 0; k < 3; ++k) {
      if (v[k] < lo[k]) lo[k] = v[k];
      if (v[k] > hi[k]) hi[k] = v[k];
      sum[k] += v[k];
    }
  }
  // Divides by count, so the deviation is the population one. For X values 1 and 3: mean 2,
  // squares 2, deviation sqrt(2 / 2) = 1.
  const double m[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
  double squares[3] = {0.0, 0.0, 0.0};
  double cross = 0.0;
  for (const auto& p : points) {
    if (visit) visit(context, X(p), Y(p));
    const double dx = X(p) - m[0];
    const double dy = Y(p) - m[1];
    const double dz = Z(p) - m[2];
    squares[0] += dx * dx;
    squares[1] += dy * dy;
    squares[2] += dz * dz;
    cross += dx * dy;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    min[k] = lo[k];
    max[k] = hi[k];
    mean[k] = m[k];
    deviation[k] = std::sqrt(squares[k] / count);
  }
  // Covariance over the product of deviations. For points (1,1) and (3,5): cross = 4, 4 / 2 = 2,
  // deviations 1 and 2, correlation 1. If all X or all Y are equal, a deviation is 0 and the
  // result is 0 instead of a division by zero.
  correlation =
      deviation[0] * deviation[1] == 0.0 ? 0.0 : cross / count / deviation[0] / deviation[1];
  return correlation;
}

double PointStatistics::ComputeStats(std::span<const DotValue> points, RecordVisitor visit,
                                     void* context) {
  return StatsOf(points, visit, context);
}

double PointStatistics::ComputeStats(std::span<const XyzPoint> points, RecordVisitor visit,
                                     void* context) {
  return StatsOf(points, visit, context);
}

double PointStatistics::ComputeStats(std::span<const XyPoint> points, RecordVisitor visit,
                                     void* context) {
  return StatsOf(points, visit, context);
}

double PointStatistics::GetStat(int kind, int axis) const {
  // The axis is clamped, so -1 reads X and 5 reads Z. Middle is the midpoint of the range, not the
  // mean.
  const auto a = static_cast<std::size_t>(std::clamp(axis, 0, 2));
  switch (kind) {
    case stat::kMin:
      return min[a];
    case stat::kMax:
      return max[a];
    case stat::kMiddle:
      return (min[a] + max[a]) / 2.0;
    case stat::kMean:
      return mean[a];
    case stat::kDeviation:
      return deviation[a];
    case stat::kCorrelation:
      return correlation;
    default:
      return 0.0;
  }
}

int PointStatistics::StatRows(int kind, std::vector<std::string>& rows, int labelId) const {
  rows.clear();
  // Rows are cleared even for a rejected kind. Kind 7 passes the check but its three values are 0.
  if (kind < 0 || kind > 7) return 0;
  rows.push_back(LoadStr(labelId != 0 ? labelId : kDefaultLabels[kind]));
  for (int axis = 0; axis < 3; ++axis) rows.push_back(FormatG(GetStat(kind, axis)));
  return static_cast<int>(rows.size());
}

}  // namespace tracemont
