/*
 * Bridges the plot objects (points series, functions, areas) and the plain field structs the
 * information panels edit. Each Read function copies an object's settings into a struct and turns
 * line widths from plot units into 0.1 mm. Each Write or Apply function clamps and converts the
 * values back, changes the object, and tells the document through ObjectChanged and/or Changed.
 * ApplyArgumentRange and RemoveSeriesRows take an undo checkpoint, and only once their input has
 * passed its checks; the Write functions leave the checkpoint to their caller.
 */
#include "acquire/object_panels.h"

#include <algorithm>
#include <cmath>

#include "approx/functions.h"
#include "base/text.h"
#include "model/main_doc.h"

namespace tracemont {

int ClampLineWidth(int tenthMm) { return std::clamp(tenthMm, 1, 100); }

// Clamps first, then lifts the converted width to at least 1, so a width that converts to 0 plot
// units still becomes 1.
int LineWidthToPlot(int tenthMm) { return std::max(1, TenthMmToPlot(ClampLineWidth(tenthMm))); }

// Multiplies by 2.54 and rounds to the nearest whole number: 4 plot units give lround(10.16) = 10
// tenths of a mm.
int LineWidthToTenthMm(int plotUnits) { return static_cast<int>(std::lround(plotUnits * 254.0 / 100.0)); }

SeriesFields ReadSeriesFields(const CPlotDot& series) {
  SeriesFields f;
  f.colour = series.ColourCommand();
  f.shape = series.ShapeCommand();
  f.aspect = series.aspect;
  f.size = series.size;
  f.connect = series.connect != 0;
  // Shown in 0.1 mm, the same unit WriteSeriesFields converts back from.
  f.connectWidth = LineWidthToTenthMm(series.connectWidth);
  f.name = series.name;
  f.visible = series.visible != 0;
  return f;
}

void WriteSeriesFields(CMainDoc& doc, CPlotDot& series, const SeriesFields& f) {
  // Taken before any setter runs, so the end of the function can tell whether the marker's bounds
  // changed.
  const Rect before = series.Bounds();
  series.SetColourCommand(f.colour);
  series.SetShape(f.shape);
  // The size is clamped to 0..100 and then applied together with the aspect and both axes' scale
  // factors k.
  series.SetSize(std::clamp(f.size, 0, 100), f.aspect, doc.Data().axisX.scale.k, doc.Data().axisY.scale.k);
  series.SetConnect(f.connect);
  series.SetLineWidth(LineWidthToPlot(f.connectWidth));
  series.visible = f.visible ? 1 : 0;
  // The marker is recomputed from all the new settings before FinishEdit and ObjectChanged run.
  series.RecalcMarker();
  series.FinishEdit();
  doc.ObjectChanged(series);
  // Larger old markers lie outside the new bounds.
  if (!(before == series.Bounds())) doc.Changed();
}

FunctionFields ReadFunctionFields(const CPlotFunc& function) {
  FunctionFields f;
  f.colour = function.colour;
  f.width = LineWidthToTenthMm(function.lineWidth);
  f.corridor = function.corridor != 0;
  f.samplerOption = function.samplerOption;
  f.visible = function.visible != 0;
  return f;
}

void WriteFunctionFields(CMainDoc& doc, CPlotFunc& function, const FunctionFields& f) {
  // Compared before the field is overwritten: only a change of sampler option calls Resample, and
  // the other fields need no new samples.
  const bool resample = f.samplerOption != function.samplerOption;
  function.colour = f.colour;
  function.lineWidth = LineWidthToPlot(f.width);
  function.corridor = f.corridor ? 1 : 0;
  function.samplerOption = f.samplerOption;
  function.visible = f.visible ? 1 : 0;
  if (resample) function.Resample();
  doc.ObjectChanged(function);
  doc.Changed();
}

FunctionChecks ChecksForMethod(int methodId) {
  switch (methodId) {
    case method::kPolynomial: case method::kHyperbolic: case method::kLogarithmic: case method::kPower:
    case method::kExponential:
      return {true, false};
    case method::kPieceLinear:
      return {true, true};
    // Any method not listed enables neither check.
    default:
      return {false, false};
  }
}

ArgumentRange ArgumentRangeOf(const CPlotFunc& function) {
  ArgumentRange r;
  // Direction 1 makes Y the argument; any other direction is treated as X.
  const bool alongY = DirectionOf(function.params) == 1;
  r.name.assign(1, alongY ? 'Y' : 'X');
  // With fewer than four corners the name is still set, but min and max stay 0.
  if (function.rangeCorners.size() < 4) return r;
  // Corner 0 holds both low ends and corner 2 both high ends, the order ApplyArgumentRange writes
  // them in.
  const DotValue& lo = function.rangeCorners[0];
  const DotValue& hi = function.rangeCorners[2];
  r.min = alongY ? lo.y : lo.x;
  r.max = alongY ? hi.y : hi.x;
  return r;
}

bool ApplyArgumentRange(CMainDoc& doc, CPlotFunc& function, double min, double max) {
  // These checks run before Checkpoint, so a rejected range leaves no undo step.
  if (!std::isfinite(min) || !std::isfinite(max) || function.rangeCorners.size() < 4) return false;
  if (min > max) std::swap(min, max);
  const bool alongY = DirectionOf(function.params) == 1;
  double minX = function.rangeCorners[0].x;
  double maxX = function.rangeCorners[2].x;
  double minY = function.rangeCorners[0].y;
  double maxY = function.rangeCorners[2].y;
  // Only the argument's coordinate is replaced: for an X argument given min 5 and max 2, the swap
  // gives X over [2, 5], while the Y range is read from the old corners.
  if (alongY) {
    minY = min;
    maxY = max;
  } else {
    minX = min;
    maxX = max;
  }
  doc.Checkpoint();
  function.SetRange({DotValue(minX, minY), DotValue(minX, maxY), DotValue(maxX, maxY), DotValue(maxX, minY)});
  doc.Changed();
  return true;
}

AreaSummary SummariseArea(const CMainDoc& doc, CPlotClip& area) {
  AreaSummary s;
  doc.CollectInArea(area, s.inside, 0);
  // Flags are cleared on every collected point, so the list carries only the values.
  for (DotValue& v : s.inside) v.flag = 0;
  s.pointsInside = static_cast<int>(s.inside.size());
  // The statistics come from the freshly refreshed context, so the correlation and the statistics
  // rows match the current points.
  const PointStatistics& stats = doc.RefreshContext(area).stats;
  s.correlation = stats.correlation;
  std::array<std::string, 4> row;
  // Row 5 of the value texts carries the computed area in its second cell; if that row is
  // unavailable, areaText stays empty.
  if (area.GetValueTexts(5, row)) s.areaText = row[1];
  s.unitText = "[" + doc.Data().axisX.unit + "] x [" + doc.Data().axisY.unit + "]";
  // Value rows 0 and 1 come first, then statistics kinds 0, 1, 3 and 4. Each row is added only
  // when present, so fewer than six rows can result.
  for (const int i : {0, 1})
    if (area.GetValueTexts(i, row)) s.rows.push_back(row);
  for (const int kind : {0, 1, 3, 4}) {
    std::vector<std::string> texts;
    if (stats.StatRows(kind, texts) == 4) s.rows.push_back({texts[0], texts[1], texts[2], texts[3]});
  }
  s.applyEnabled = area.PointCount() > 3;
  s.functionEnabled = s.applyEnabled && s.pointsInside > 0;
  s.copyEnabled = area.PointCount() > 2 && s.pointsInside > 0;
  return s;
}

int RemoveSeriesRows(CMainDoc& doc, CPlotDot& series, std::vector<int> rows) {
  // Descending order keeps the lower indices valid while removing. For example, {2, 5, 2, -1, 9}
  // on a series of 6 points becomes {9, 5, 2, -1} after the unique step and {5, 2} after the range
  // filter.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::erase_if(rows, [&](int r) { return r < 0 || r >= series.PointCount(); });
  // With nothing valid to remove, no checkpoint is taken and the document is not told.
  if (rows.empty()) return 0;
  doc.Checkpoint();
  int removed = 0;
  // Only removals that succeed are counted.
  for (const int r : rows) removed += series.RemovePoint(r) ? 1 : 0;
  series.FinishEdit();
  doc.Changed();
  return removed;
}

}  // namespace tracemont
