/*
 * Draws the parts of a page that belong to the page rather than to a plot object, all in plot
 * units: axis ticks, labels, grid lines, subdivision marks, titles and arrows, plus the dotted
 * page grid, the title and comment blocks and the legend box. AxisTicks walks the axis scale from
 * its start value, one tick step at a time, and keeps the ticks that lie inside the band. It
 * measures each label in the tick-label font to decide which labels can be shown without
 * overlapping. PaintAxis then uses that list for grid lines, marks and labels. Each painter saves
 * and restores the surface state with a SurfaceStateGuard, so the pens, fonts and colours set here
 * do not reach the caller.
 */
#include "render/page_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// The cap bounds the tick walk when the step is tiny or the values never reach the band.
constexpr int kMaxTicks = 100;
// Ticks closer than 9 units to the low end of the band, or 11 to the high end, are dropped;
// subdivision marks keep 10 units from both ends.
constexpr int kLowMargin = 9;
constexpr int kHighMargin = 11;
constexpr int kSubdivisionMargin = 10;
// Labels sit kMajorTick + kLabelGap = 11 units out from the axis line.
constexpr int kMajorTick = 8;   // plot units
constexpr int kMinorTick = 4;
constexpr int kLabelGap = 3;

// Text styles and line styles of the visual parameters.
constexpr int kTitleStyle = 1;
constexpr int kNotesStyle = 2;
constexpr int kTickLabelStyle = 3;
constexpr int kFooterStyle = 4;
constexpr int kAxisLine = 1;
constexpr int kBorderLine = 2;
constexpr int kGridLine = 3;

// Formats with the printf format chosen for the tick step, so the format must take exactly one
// double. Output longer than 511 characters is cut. For example "%6.1f" with 2.5 gives "   2.5",
// which becomes "2.5 ". The trailing space is part of the measured extent, so neighbouring labels
// keep a gap.
std::string TickLabel(const char* format, double value) {
  char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, sizeof buffer, format, value);
#pragma GCC diagnostic pop
  std::string label(buffer);
  label.erase(0, label.find_first_not_of(' '));
  return label + " ";
}

// No pen is drawn wider than this (10 inches): a stored width of kilometres
// would only overflow the geometry built from it.
constexpr int kMaxPenWidth = 1000;

// Stored widths are tenths of a millimetre; after conversion the width is clamped to 0..1000, so a
// negative width draws at 0.
int PenWidthOf(const CLinePara& line) {
  return std::clamp(TenthMmToPlot(line.width), 0, kMaxPenWidth);
}

Pen LinePen(const CLinePara& line, bool dottedWhenThin) {
  const int width = PenWidthOf(line);
  // The dotted test looks at the stored width, not the converted one, so only a stored 0 gives a
  // dotted grid line.
  const PenStyle style = dottedWhenThin && line.width == 0 ? PenStyle::Dot : PenStyle::Solid;
  return {style, width, line.colour};
}

// Index 0 is the horizontal axis; every other index is painted as vertical.
bool IsHorizontal(const CPlaneAxe& axis) { return axis.axisIndex == 0; }

}  // namespace

std::vector<AxisTick> AxisTicks(const CPlaneAxe& axis, Surface& surface) {
  std::vector<AxisTick> ticks;
  // Only positions 1 and 2 give ticks; any other position gives an empty list.
  if (axis.position != 1 && axis.position != 2) return ticks;
  const Rect band = axis.axisRect.Normalized();
  const bool horizontal = IsHorizontal(axis);
  const int low = horizontal ? band.left : band.bottom;
  const int high = horizontal ? band.right : band.top;
  const CAxeScale& scale = axis.scale;
  // The label format depends on the step in scale units (the tick step times scale.k).
  const char* format = LabelFormat(axis.tickStep * scale.k);

  // The guard puts the caller's font back after the labels have been measured.
  SurfaceStateGuard guard(surface);
  if (axis.visu) surface.SetFont(axis.visu->FontFor(kTickLabelStyle));

  int previousLow = 0;
  int previousHigh = 0;
  bool anyShown = false;
  // A linear scale adds step × k per tick; a logarithmic one multiplies by base^step. With base 10
  // and step 1 the values are 1, 10, 100, and so on.
  double value = scale.b;
  const double factor = std::pow(scale.base, axis.tickStep);
  for (int i = 0; i < kMaxTicks; ++i) {
    // The walk stops as soon as the value turns infinite or NaN, for example when repeated
    // multiplication overflows.
    if (!std::isfinite(value)) break;
    const int position = scale.ToPlot(value);
    // Ticks outside the margins are skipped, but the walk goes on, so start values below the band
    // still reach it. With a band from 0 to 500, positions 9 through 489 are kept.
    if (position >= low + kLowMargin && position <= high - kHighMargin) {
      AxisTick tick{position, value, TickLabel(format, value), false};
      const Size extent = surface.TextExtent(tick.label);
      const int length = horizontal ? extent.cx : extent.cy;
      const int from = position - length / 2;
      // The label is centred on the tick: a label 40 units long at 200 covers 180..220.
      const int to = from + length;
      // Two intervals overlap when an end of one lies within the other.
      const bool overlaps = anyShown && ((from >= previousLow && from <= previousHigh) ||
                                         (to >= previousLow && to <= previousHigh) ||
                                         (previousLow >= from && previousLow <= to));
      // A label is compared only with the last label shown. After 180..220, a label at 230
      // (210..250) is hidden, but its tick is still kept for marks and grid lines.
      if (!overlaps) {
        tick.labelShown = true;
        previousLow = from;
        previousHigh = to;
        anyShown = true;
      }
      ticks.push_back(std::move(tick));
    }
    if (scale.IsLogarithmic())
      value *= factor;
    else
      value += axis.tickStep * scale.k;
  }
  return ticks;
}

void PaintAxis(const CPlaneAxe& axis, Surface& surface, bool withLines, const Rect& plotRect) {
  if ((axis.position != 1 && axis.position != 2) || !axis.visu) return;
  const CVisuPara& visu = *axis.visu;
  SurfaceStateGuard guard(surface);
  const Rect band = axis.axisRect.Normalized();
  const Rect plot = plotRect.Normalized();
  const bool horizontal = IsHorizontal(axis);
  // The axis line runs along the band's edge next to the plot; ticks point
  // away from the plot, into the band.
  const bool first = axis.position == 1;  // top for X, left for Y
  // For an X axis at the top, the band's bottom edge touches the plot and outward (+1) points up
  // into the band. For a Y axis at the left, the edge is the band's right side and outward is -1.
  const int edge = horizontal ? (first ? band.bottom : band.top) : (first ? band.right : band.left);
  const int outward = horizontal ? (first ? 1 : -1) : (first ? -1 : 1);
  const auto alongToPoint = [&](int along, int across) {
    return horizontal ? Point{along, across} : Point{across, along};
  };

  // AxisTicks sets the tick-label font under its own guard, so the measuring leaves this surface's
  // state as it was.
  const std::vector<AxisTick> ticks = AxisTicks(axis, surface);

  // Grid lines across the plot.
  if (withLines) {
    // The grid pen is dotted when the stored grid width is 0.
    surface.SetPen(LinePen(visu.lines[kGridLine], true));
    for (const AxisTick& t : ticks) {
      if (horizontal)
        surface.Line({t.position, plot.bottom}, {t.position, plot.top});
      else
        surface.Line({plot.left, t.position}, {plot.right, t.position});
    }
  }

  // Subdivision marks between labelled ticks.
  surface.SetPen(LinePen(visu.lines[kAxisLine], false));
  const int low = horizontal ? band.left : band.bottom;
  const int high = horizontal ? band.right : band.top;
  // The count is kept within 0..20 when documents are read; painting does
  // not rely on it.
  const int lines = std::clamp(axis.tickLines, 0, 20);
  // The spacing comes from the first two ticks and is used for every interval. Fewer than two
  // ticks, or fewer than two parts per interval, means no marks are drawn.
  if (lines > 1 && ticks.size() >= 2) {
    const double spacing = static_cast<double>(ticks[1].position - ticks[0].position);
    // Marks run on before the first and after the last labelled tick too,
    // as long as they stay inside the band.
    for (int i = -1; i < static_cast<int>(ticks.size()); ++i) {
      // Index -1 starts one spacing before the first tick. With ticks at 100 and 150 and 5 parts,
      // that gives marks at 60, 70, 80 and 90, then 110 to 140, and so on, each still subject to
      // the band margins.
      const double start = i < 0 ? ticks[0].position - spacing : ticks[static_cast<std::size_t>(i)].position;
      for (int j = 1; j < lines; ++j) {
        // Each interval is split into `lines` parts, giving lines - 1 marks between ticks.
        const int at = static_cast<int>(std::lround(start + spacing * j / lines));
        if (at < low + kSubdivisionMargin || at > high - kSubdivisionMargin) continue;
        surface.Line(alongToPoint(at, edge), alongToPoint(at, edge + outward * kMinorTick));
      }
    }
  }
  // Major ticks are drawn after the marks, so they lie on top of them.
  for (const AxisTick& t : ticks)
    surface.Line(alongToPoint(t.position, edge), alongToPoint(t.position, edge + outward * kMajorTick));

  // Tick labels.
  surface.SetFont(visu.FontFor(kTickLabelStyle));
  surface.SetTextColour(visu.TextColourFor(kTickLabelStyle));
  surface.SetTextBackground(true);
  const int labelAt = edge + outward * (kMajorTick + kLabelGap);
  // The deepest label across the axis sets how far out the title must go to clear the labels.
  int labelDepth = 0;
  for (const AxisTick& t : ticks) {
    if (!t.labelShown) continue;
    const Size extent = surface.TextExtent(t.label);
    labelDepth = std::max(labelDepth, horizontal ? extent.cy : extent.cx);
    if (horizontal)
      surface.Text({t.position, labelAt}, t.label, HAlign::Centre, first ? VAlign::Bottom : VAlign::Top);
    else
      surface.Text({labelAt, t.position + extent.cy / 2}, t.label, first ? HAlign::Right : HAlign::Left,
                   VAlign::Top);
  }

  // Title: 1 centred along the axis, 2 at its far end, 0 none.
  if (axis.titleMode == 1 || axis.titleMode == 2) {
    FontDescription font = visu.FontFor(kNotesStyle);
    if (!horizontal) font.escapement = 900;  // reads upwards
    surface.SetFont(font);
    surface.SetTextColour(visu.TextColourFor(kNotesStyle));
    const std::string caption = axis.GetCaption();
    const Size extent = surface.TextExtent(caption);
    // The title sits one more label gap beyond the deepest label.
    const int across = labelAt + outward * (labelDepth + kLabelGap);
    if (horizontal) {
      // In mode 2 the caption's right end stays kHighMargin inside the end of the band.
      const int x = axis.titleMode == 1 ? (band.left + band.right) / 2 : band.right - extent.cx / 2 - kHighMargin;
      surface.Text({x, across}, caption, HAlign::Centre, first ? VAlign::Bottom : VAlign::Top);
    } else {
      // Rotated text: its "top" faces the band's outer edge.
      const int y = axis.titleMode == 1 ? (band.top + band.bottom) / 2 : band.top - extent.cx / 2 - kHighMargin;
      // For rotated text, the height cy is its depth across the band. The position is clamped so
      // the caption does not leave the band, at band.left for a left axis and at band.right - cy
      // for a right one.
      const int x = first ? std::max(band.left, across - extent.cy) : std::min(band.right - extent.cy, across);
      surface.Text({x, y}, caption, HAlign::Centre, VAlign::Top);
    }
  }

  // The axis line, last, with its arrow at the end of growing values.
  const CLinePara& border = visu.lines[kBorderLine];
  // The axis line is at least 1 unit wide even when its stored width is 0.
  const int width = std::max(1, PenWidthOf(border));
  surface.SetPen({PenStyle::Solid, width, border.colour});
  const Point from = alongToPoint(low, edge);
  const Point to = alongToPoint(high, edge);
  surface.Line(from, to);
  if (axis.arrow) {
    // A negative scale direction puts the arrow at the low end of the line.
    const bool towardsHigh = axis.scale.direction >= 0;
    const Point tip = towardsHigh ? to : from;
    const int back = towardsHigh ? -1 : 1;
    // With width 4, half is 10 and length is 30: the tip is at the end of the line, and the base
    // is 30 units back and ±10 across the edge.
    const int half = std::max(2, width * 5 / 2);
    const int length = 3 * half;
    const Point head[3] = {tip, alongToPoint((horizontal ? tip.x : tip.y) + back * length, edge + half),
                           alongToPoint((horizontal ? tip.x : tip.y) + back * length, edge - half)};
    surface.SetBrush({BrushStyle::Solid, border.colour});
    surface.Polygon(head);
  }
}

void PaintPageGrid(Surface& surface, int w, int h, bool inches) {
  SurfaceStateGuard guard(surface);
  surface.SetPen({PenStyle::Dot, 0, Rgb(221, 221, 204)});
  // Plot units are 1/100 inch, so 0.2 inch is 20 units and 5 mm is about 19.685 units.
  const double step = inches ? 20.0 : 500 * 0.0393700787;
  // Only the lines inside the clip box: a page may be kilometres long.
  const Rect clip = surface.ClipBox().Normalized();
  // Positions are truncated after multiplying, so millimetre lines stay within one unit of their
  // exact place and do not add up drift.
  const auto at = [step](long long i) {
    return static_cast<long long>(static_cast<double>(i) * step);
  };
  // Line i exists when it is the first one or the one before it let it follow.
  const auto firstVisible = [&](long long from) {
    // Gives the first index whose line can reach `from`, at worst one early, and never below 0.
    // With step 20 and clip.left 1000, index 49 (x 981) is skipped by the clip test and index 50
    // (x 1001) is drawn.
    return std::max(0LL,
                    static_cast<long long>(std::floor((static_cast<double>(from) - 2) / step)));
  };
  // A line follows only while the previous one, plus 2 plus a step, stays inside the page width,
  // so no line falls on the page's right edge.
  if (step + 2 < w) {
    for (long long i = firstVisible(clip.left);; ++i) {
      if (i > 0 && !(at(i - 1) + 2 + step < w)) break;
      const long long x = at(i) + 1;
      if (x > clip.right) break;
      if (x >= clip.left) surface.Line({static_cast<int>(x), 0}, {static_cast<int>(x), -h});
    }
  }
  if (-(step + 2) > -h) {
    // Page y runs downward into negative values, so the clip top is negated to get a distance from
    // the top.
    for (long long i = firstVisible(-static_cast<long long>(clip.top));; ++i) {
      if (i > 0 && !(-(at(i - 1) + 2) - step > -h)) break;
      const long long y = -(at(i) + 1);
      // y decreases as i grows, so the walk stops once a line is below the clip box.
      if (y < clip.bottom) break;
      if (y <= clip.top) surface.Line({0, static_cast<int>(y)}, {w, static_cast<int>(y)});
    }
  }
}

void PaintIndentText(const CIndent& indent, Surface& surface, const std::string& text) {
  // Nothing is drawn when the flag is off, the text is empty, there are no visual parameters or
  // the block is empty. Only kinds 1 and 3 draw anything.
  if (!indent.flag || text.empty() || !indent.visu || indent.rect.IsEmpty()) return;
  const CVisuPara& visu = *indent.visu;
  const Rect r = indent.rect.Normalized();
  SurfaceStateGuard guard(surface);
  surface.SetTextBackground(true);
  if (indent.kind == 1) {
    surface.SetFont(visu.FontFor(kTitleStyle));
    surface.SetTextColour(visu.TextColourFor(kTitleStyle));
    // The title is centred horizontally and rests on the block's bottom edge.
    surface.Text({(r.left + r.right) / 2, r.bottom}, text, HAlign::Centre, VAlign::Bottom);
    return;
  }
  if (indent.kind != 3) return;
  surface.SetFont(visu.FontFor(kFooterStyle));
  surface.SetTextColour(visu.TextColourFor(kFooterStyle));
  int y = r.top;
  std::size_t start = 0;
  // The `<=` makes text that ends with "\n" produce a final empty line. For "a\nb", the lines are
  // "a" and "b"; then start becomes 4, which is past the size of 3, and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A CR before the LF is dropped, so CRLF text gives the same lines as LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    surface.Text({r.left, y}, line, HAlign::Left, VAlign::Top);
    // An empty line advances by the height of a blank, so blank lines keep their space. The step
    // is at least 1 unit.
    y -= std::max(1, surface.TextExtent(line.empty() ? " " : line).cy);
    start = end + 1;
  }
}

void PaintLegend(CLegend& legend, const CVisuPara& visu, Surface& surface,
                 std::span<CPlot* const> series, std::span<CPlot* const> functions) {
  if (!legend.visible) return;
  // The normalised rectangle is stored back into the legend, which is why the legend is taken as
  // non-const.
  legend.rect = legend.rect.Normalized();
  const Rect box = legend.rect;
  SurfaceStateGuard guard(surface);
  surface.SetPen({PenStyle::Solid, 2, Rgb(0, 0, 255)});
  surface.SetBrush({BrushStyle::Solid, Rgb(255, 255, 255)});
  surface.Rectangle(box);

  const FontDescription font = visu.FontFor(kFooterStyle);
  surface.SetFont(font);
  surface.SetTextColour(visu.TextColourFor(kFooterStyle));
  surface.SetTextBackground(true);
  const int textHeight = std::max(1, font.height);
  // Rows are 1.3 text heights apart: a height of 100 gives rows 130 apart.
  const int rowHeight = static_cast<int>(1.3 * textHeight);
  // The first row is inset 4 units from the box's left, top and right edges.
  Rect row{box.left + 4, box.top - 4, box.right - 4, box.top - 4 - textHeight};
  bool full = false;
  for (const std::span<CPlot* const> list : {series, functions}) {
    for (CPlot* object : list) {
      // A row is drawn only while its bottom stays inside the box. The first row that does not fit
      // ends the series and the functions alike.
      if (row.bottom < box.bottom) {
        full = true;
        break;
      }
      // Null entries take no row.
      if (!object) continue;
      object->DrawLabel(surface, row, textHeight);
      row.top -= rowHeight;
      row.bottom -= rowHeight;
    }
    if (full) break;
  }
}

}  // namespace tracemont
