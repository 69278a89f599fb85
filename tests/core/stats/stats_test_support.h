// Helpers of the statistics tests: series at plot positions with a chosen
// marker, and the page they lie on.
#pragma once

#include <memory>
#include <vector>

#include "model/document_data.h"
#include "model/plot_objects.h"

namespace tracemont::testing {

// One value unit per plot unit, so outline points equal values.
inline CAxeScale UnitScale() { return CAxeScale(1 / 0.0254, 0.0, 1e-9, 1e-9, 1, CAxeScale::kLinear); }

// A series of the points with marker half sizes x and y (plot units).
inline std::unique_ptr<CPlotDot> MakeSeries(const std::vector<Point>& points, int colour = cmd::kRedPoints,
                                            int halfX = 5, int halfY = 5) {
  auto s = std::make_unique<CPlotDot>(colour, cmd::kRoundPoints, source::kRead);
  s->xScale = UnitScale();
  s->yScale = UnitScale();
  s->spacingCheck = 0;
  for (const Point& p : points) s->AddPoint(p);
  s->FinishEdit();
  s->halfWidth = halfX;
  s->halfHeight = halfY;
  return s;
}

inline std::vector<const CPlotDot*> Pointers(const std::vector<std::unique_ptr<CPlotDot>>& list) {
  std::vector<const CPlotDot*> out;
  for (const auto& s : list) out.push_back(s.get());
  return out;
}

// A page 300 x 200 plot units with its top-left corner at (0, 0).
constexpr Rect kPage{0, 0, 300, -200};

}  // namespace tracemont::testing
