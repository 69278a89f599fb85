// Statistics of a set of points: count, minimum, maximum, mean and
// population deviation of X, Y and Z, and the correlation of X and Y. The
// approximation calculator computes them before every fit; plot objects
// keep them as the context of their points; the panels show them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "base/dot_value.h"

namespace tracemont {

// X, Y and Z of a point without the rest of its record: a request of
// millions of points is fitted from these, a quarter of the records' size.
using XyzPoint = std::array<double, 3>;
// X and Y alone, for points whose Z is 0.
using XyPoint = std::array<double, 2>;

// Statistic kinds of GetStat and StatRows.
namespace stat {
constexpr int kMin = 0;
constexpr int kMax = 1;
constexpr int kMiddle = 2;  // (min + max) / 2
constexpr int kMean = 3;
constexpr int kDeviation = 4;
constexpr int kArea = 5;  // 0, filled by the caller
constexpr int kCorrelation = 6;
constexpr int kParameter = 7;  // 0
}  // namespace stat

class PointStatistics {
 public:
  // Fills count, min, max, mean, population deviation and the X-Y correlation
  // from the records' X, Y, Z; returns the correlation (0 when either
  // deviation is 0). An empty set leaves zeros.
  double ComputeStats(const std::vector<DotValue>& points);
  // Statistic `kind` (0..6, others give 0) of axis 0..2 (clamped).
  double GetStat(int kind, int axis) const;
  // Empties `rows`; for kinds 0..7 adds the label (string `labelId`, or the
  // kind's default when 0) and the kind's value for X, Y and Z as "%4.4g".
  // Returns the number of rows (4, or 0 for other kinds).
  int StatRows(int kind, std::vector<std::string>& rows, int labelId = 0) const;

  int count = 0;
  std::array<double, 3> min{};
  std::array<double, 3> max{};
  std::array<double, 3> mean{};
  std::array<double, 3> deviation{};
  double correlation = 0.0;

 protected:
  // Sees X and Y of every point during the second pass over the points, so
  // that a caller can prepare its own arrays without a third pass.
  using RecordVisitor = void (*)(void* context, double x, double y);
  double ComputeStats(std::span<const DotValue> points, RecordVisitor visit, void* context);
  double ComputeStats(std::span<const XyzPoint> points, RecordVisitor visit, void* context);
  double ComputeStats(std::span<const XyPoint> points, RecordVisitor visit, void* context);

 private:
  template <class Points>
  double StatsOf(const Points& points, RecordVisitor visit, void* context);
};

}  // namespace tracemont
