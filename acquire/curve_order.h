// The points traced from a curve put in the order the curve runs, so that
// the line joining them follows it: by X when the curve is a function of X,
// else along its path (a closed curve, a curve that turns back, several
// curves in one colour one after the other).
#pragma once

#include <vector>

#include "base/geometry.h"

namespace tracemont {

// Reorders `points` (picture pixels). `spacing` is about the distance of
// neighbouring points (the tracer's cell), for the search.
void OrderAlongCurve(std::vector<Point>& points, int spacing);

}  // namespace tracemont
