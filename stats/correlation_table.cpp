/*
 * Gathers the finite points of the visible series for each of six colour indices and keeps them in
 * a CorrelationTable that holds one correlation row per colour plus a Sum row over the used
 * colours. Fill and SetIntervals recompute every row and reset the used flags from which colours
 * have points, while SetUsed changes one flag and only the Sum row. EllipseRequestOf reads
 * JoinedPoints and UsedColourCommand to build a request, and BuildEllipse turns that request into
 * a fitted function of the document.
 */
#include "stats/correlation_table.h"

#include <algorithm>
#include <cmath>

#include "approx/approx.h"
#include "base/colours.h"
#include "base/func_params.h"
#include "model/main_doc.h"

namespace tracemont {

std::array<std::vector<DotValue>, 6> GatherColourPoints(const DocumentData& document, bool allPoints) {
  std::array<std::vector<DotValue>, 6> points;
  for (std::size_t c = 0; c < points.size(); ++c) {
    const int command = ColourCommandOfIndex(static_cast<int>(c));
    for (const auto& s : document.series) {
      if (!s->visible || s->ColourCommand() != command) continue;
      // The count comes from Selection() or Values() to match the flag passed as GetValue's second
      // argument, so index i walks the same list the flag selects.
      const int n = allPoints ? static_cast<int>(s->Values().size()) : static_cast<int>(s->Selection().size());
      for (int i = 0; i < n; ++i) {
        const auto v = s->GetValue(i, !allPoints);
        // A point without a finite X and Y has no place in any statistic.
        if (v && std::isfinite(v->x) && std::isfinite(v->y)) points[c].emplace_back(v->x, v->y, v->z);
      }
    }
  }
  return points;
}

void CorrelationTable::Fill(std::array<std::vector<DotValue>, 6> points, int intervals) {
  points_ = std::move(points);
  SetIntervals(intervals);
}

void CorrelationTable::SetIntervals(int intervals) {
  // Out-of-range counts are clamped before any row is computed, e.g. 15 becomes 10 and 0 becomes
  // 2, so Intervals() always reports the grid the rows were built on.
  intervals_ = std::clamp(intervals, kMinIntervals, kMaxIntervals);
  for (std::size_t c = 0; c < points_.size(); ++c) {
    // Every earlier SetUsed choice is discarded here; a colour without points is never used after
    // this.
    used_[c] = !points_[c].empty();
    rows_[c] = ComputeCorrelationRow(points_[c], intervals_);
  }
  // Must follow the flag reset, because the Sum row joins only the used colours.
  ComputeSum();
}

void CorrelationTable::SetUsed(int colour, bool used) {
  // Out-of-range colours are ignored and the Sum row is left as it was.
  if (colour < 0 || colour >= 6) return;
  used_[static_cast<std::size_t>(colour)] = used;
  ComputeSum();
}

bool CorrelationTable::Used(int colour) const {
  return colour >= 0 && colour < 6 && used_[static_cast<std::size_t>(colour)];
}

const CorrelationRow& CorrelationTable::Row(int colour) const {
  // Clamps rather than rejects: colour -1 reads row 0 and colour 9 reads row 5.
  return rows_[static_cast<std::size_t>(std::clamp(colour, 0, 5))];
}

const std::vector<DotValue>& CorrelationTable::Points(int colour) const {
  return points_[static_cast<std::size_t>(std::clamp(colour, 0, 5))];
}

std::vector<DotValue> CorrelationTable::JoinedPoints() const {
  std::vector<DotValue> joined;
  for (std::size_t c = 0; c < points_.size(); ++c)
    if (used_[c]) joined.insert(joined.end(), points_[c].begin(), points_[c].end());
  return joined;
}

int CorrelationTable::UsedColourCommand() const {
  int command = 0;
  for (std::size_t c = 0; c < used_.size(); ++c) {
    if (!used_[c]) continue;
    // A second used colour ends the search with 0, e.g. colours 1 and 3 used give 0, colour 2
    // alone gives its command, and no used colour also gives 0.
    if (command != 0) return 0;
    command = ColourCommandOfIndex(static_cast<int>(c));
  }
  return command;
}

void CorrelationTable::ComputeSum() { sum_ = ComputeCorrelationRow(JoinedPoints(), intervals_); }

std::optional<EllipseRequest> EllipseRequestOf(const CorrelationTable& table) {
  EllipseRequest request;
  request.points = table.JoinedPoints();
  // Also empty when every colour with points has been unchecked.
  if (request.points.empty()) return std::nullopt;
  CApprox stats(6);
  stats.ComputeStats(request.points);
  const double x0 = stats.min[0], y0 = stats.min[1], x1 = stats.max[0], y1 = stats.max[1];
  request.range = {DotValue(x0, y0), DotValue(x0, y1), DotValue(x1, y1), DotValue(x1, y0)};
  request.colourCommand = table.UsedColourCommand();
  return request;
}

Colour EllipseStartColour(int colourCommand) {
  // Command 0 stands for several colours or none, so the dialog starts from black.
  return colourCommand == 0 ? Rgb(0, 0, 0) : LineColourOfCommand(colourCommand);
}

CPlotFunc* BuildEllipse(CMainDoc& doc, const EllipseRequest& request, int currentColourCommand,
                        const EllipseStyle& style) {
  if (request.points.empty()) return nullptr;
  FuncParams params{method::kEllipse, 0, 0};
  CApprox approx(6);
  // A failed fit returns before the document is touched.
  if (!approx.FitFunction(request.points, params, {})) return nullptr;
  FunctionStyle look;
  look.colourCommand = request.colourCommand != 0 ? request.colourCommand : currentColourCommand;
  look.colour = style.colour;
  look.width = style.width;
  look.corridor = style.axis;
  look.samplerOption = style.centreLines ? 1 : 0;
  CPlotFunc* function = doc.NewFunction(params, request.range, look);
  // The change is reported only when NewFunction returned an object.
  if (function) doc.ObjectChanged(*function);
  return function;
}

}  // namespace tracemont
