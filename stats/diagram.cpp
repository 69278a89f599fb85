/*
 * Builds and draws a per-cell statistics diagram over the page. Recompute puts each counted point
 * in the single cell Locate returns, counts it in total and per colour, and keeps weighted running
 * means of its offset within the cell (dx, dy, dx², dx·dy) with the total weight in sums[4]. As
 * with the density grid, a GridKey of page, cell sizes and area flag plus a dirty flag decides
 * when to recompute. Draw leaves out the outer ring of cells and hands every other nonzero cell to
 * DrawCell, which draws a symbol at the cell or shifted to its points' mean, then optional centre
 * lines, a trend line and the count.
 */
#include "stats/diagram.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

const Colour kBlack = Rgb(0, 0, 0);
const Colour kWhite = Rgb(255, 255, 255);
const Colour kShadow = Rgb(176, 176, 176);

// a x b / c rounded to the nearest integer.
int MulDiv(int a, int b, int c) { return static_cast<int>(std::lround(static_cast<double>(a) * b / c)); }

// Grid rectangles (y down) shrunk (or grown, negative d) on every side.
Rect Shrunk(const Rect& r, int d) { return {r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

int CHstat::SideOf(double cm) {
  // NaN takes the largest cell; e.g. 0.5 cm gives trunc(19.69) = 19 plot units.
  const double clamped = std::isnan(cm) ? kMaxCellCm : std::clamp(cm, kMinCellCm, kMaxCellCm);
  return std::max(1, TruncToInt(clamped * 1000.0 / 25.4));
}

CHstat::GridKey CHstat::KeyOf(const Rect& page, const CHstatSettings& s) {
  return {page.Normalized(), SideOf(s.cell.width), SideOf(s.cell.height), s.areaProportional};
}

bool CHstat::NeedsRecompute(const Rect& page, const CHstatSettings& settings) const {
  return dirty_ || !computed_ || !(*computed_ == KeyOf(page, settings));
}

void CHstat::Recompute(const Rect& page, const std::vector<const CPlotDot*>& series, const CHstatSettings& settings) {
  const GridKey key = KeyOf(page, settings);
  BuildGrid(page, key.cellWidth, key.cellHeight);
  computed_ = key;
  dirty_ = false;
  if (IsEmpty()) return;
  int total = 0;
  // Skipped series still count in the total; the final report makes up the difference.
  for (const CPlotDot* s : series) total += s->PointCount();
  int done = 0;
  for (const CPlotDot* s : series) {
    // Written as a negation so a NaN marker area is skipped as well.
    if (s->PointCount() == 0 || !(s->MarkerArea() > 0)) continue;
    const double weight = settings.areaProportional ? static_cast<double>(s->halfWidth) * s->halfHeight : 1.0;
    const int colour = s->ColourIndex();
    for (const Point p : s->Outline()) {
      // Counted before Locate, so points off the grid still advance the progress.
      if (++done % 10 == 0) ReportProgress(done, total);
      const std::optional<CellHit> hit = Locate(p);
      if (!hit) continue;
      DensityCell& cell = CellAt(hit->column, hit->row);
      // The raw channels count points; the area weight acts only on the means.
      cell.raw[0] += 1;
      if (colour >= 0 && colour < 6) cell.raw[static_cast<std::size_t>(colour) + 1] += 1;
      const double dx = hit->dx;
      const double dy = hit->dy;
      const std::array<double, 4> values{dx, dy, dx * dx, dx * dy};
      const double w = cell.sums[4];
      // Running weighted mean: with weight 1 so far, mean dx 10 and a new dx 20 of weight 1, it
      // becomes 15; a zero total weight leaves the means unchanged.
      if (w + weight != 0)
        for (std::size_t k = 0; k < values.size(); ++k)
          cell.sums[k] = (values[k] * weight + cell.sums[k] * w) / (w + weight);
      cell.sums[4] = w + weight;
      // Counts every located point, including those of zero weight.
      ++cell.count;
    }
  }
  ReportProgress(total, total);
  Normalise();
}

void CHstat::Draw(Surface& surface, const Rect& visible, const CHstatSettings& settings, const CVisuPara& visu) {
  // With fewer than three columns or rows there is no inner cell to draw.
  if (Columns() < 3 || Rows() < 3) return;
  // Symbols on the mean of their points reach up to half a square out.
  const Rect area = visible.Inflated(CellWidth(), CellHeight());
  const CellRange range = CellsIn(area);
  SurfaceStateGuard guard(surface);
  surface.SetFont(visu.FontFor(2));
  surface.SetTextColour(visu.TextColourFor(2));
  surface.SetTextBackground(true);
  // Only rows and columns 1 to the second last are drawn; the outer ring stays blank.
  for (int j = std::max(range.rowFirst, 1); j < std::min(range.rowEnd, Rows() - 1); ++j)
    for (int i = std::max(range.columnFirst, 1); i < std::min(range.columnEnd, Columns() - 1); ++i)
      if (CellAt(i, j).norm[0] != 0) DrawCell(surface, i, j, settings);
}

void CHstat::DrawCell(Surface& surface, int column, int row, const CHstatSettings& settings) {
  const DensityCell& cell = CellAt(column, row);
  const double t = cell.norm[0];
  const int width = CellWidth();
  const int height = CellHeight();
  // Worked out in grid coordinates (y down), drawn in plot units.
  Rect r = GridRect(column, row);
  if (!settings.fixedPosition) {
    // A mean offset of half a cell leaves the symbol in place; any other mean moves the whole cell
    // rectangle by the difference.
    const int sx = TruncToInt(cell.sums[0]) - width / 2;
    const int sy = TruncToInt(cell.sums[1]) - height / 2;
    r = {r.left + sx, r.top + sy, r.right + sx, r.bottom + sy};
  }
  const auto plot = [&](const Rect& g) {
    const Point a = ToPlot({g.left, g.top});
    const Point b = ToPlot({g.right, g.bottom});
    return Rect{a.x, a.y, b.x, b.y};
  };
  const auto line = [&](Point a, Point b) { surface.Line(ToPlot(a), ToPlot(b)); };

  if (settings.symbols == 1) {
    // Lower densities shrink the circle, e.g. width 40 at t 0.5 gives trunc(7.5) = 7 on every
    // side; t 1 keeps the full cell.
    const int d = TruncToInt((1 - t) * width * 0.375);
    if (d != 0) {
      r = Shrunk(r, d);
      surface.SetPen({PenStyle::Solid, 1, kShadow});
      surface.SetBrush({BrushStyle::Solid, kShadow});
      // The grey shadow is the shrunk rectangle grown back by at most 2.
      surface.Ellipse(plot(Shrunk(r, -std::min(d, 2))));
    }
    surface.SetPen({PenStyle::Solid, 1, kBlack});
    surface.SetBrush({BrushStyle::Solid, kWhite});
    surface.Ellipse(plot(r));
  } else if (settings.symbols == 2) {
    // E.g. t 1 gives 50 · 100 / 2540 = 1.97, rounded to 2, plus 1 is 3; the cap keeps the band to
    // a tenth of the cell width.
    int band = MulDiv(TruncToInt(5 * t) * 10, 100, 2540) + 1;
    if (10 * band > width) band = width / 10;
    // Grey runs from 255 at t 0 to 127 at t 1.
    const int g = 255 - TruncToInt(128 * t);
    const Brush grey{BrushStyle::Solid, Rgb(g, g, g)};
    const Rect inner = Shrunk(r, 1);
    surface.FillRect(plot(r), grey);
    surface.FillRect(plot(inner), {BrushStyle::Solid, kBlack});
    // Leaves a black band along the left and bottom of the inner square; the white lines then
    // light its top and right edges.
    surface.FillRect(plot({inner.left + band, inner.top, inner.right, inner.bottom - band}), grey);
    surface.SetPen({PenStyle::Solid, 1, kWhite});
    line({inner.left, inner.top}, {inner.right, inner.top});
    line({inner.right, inner.top}, {inner.right, inner.bottom});
  }

  surface.SetPen({PenStyle::Solid, 1, kBlack});
  const int cx = (r.left + r.right) / 2;
  const int cy = (r.top + r.bottom) / 2;
  if (settings.centreLines) {
    line({r.left + 1, cy}, {r.right - 1, cy});
    line({cx, r.top + 1}, {cx, r.bottom - 1});
  }
  if (settings.trendLines && cell.count >= 2) {
    // Half the cell's diagonal, so the line reaches about the cell's corners either way.
    const double reach = 0.5 * std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const double meanX = cell.sums[0];
    const double meanY = cell.sums[1];
    // The variance of dx from its running means; the slope below is the covariance of dx and dy
    // over it.
    const double v = cell.sums[2] - meanX * meanX;
    double dx = 0;
    double dy = reach;
    // Zero or NaN variance keeps the line vertical.
    if (v != 0 && !std::isnan(v)) {
      const double k = (cell.sums[3] - meanY * meanX) / v;
      // Scales the direction so the half-line has length reach whatever the slope.
      dx = reach / std::sqrt(k * k + 1);
      dy = k * dx;
    }
    line({cx - TruncToInt(dx), cy - TruncToInt(dy)}, {cx + TruncToInt(dx), cy + TruncToInt(dy)});
  }
  if (settings.labelMaximum) {
    // raw[0] holds the count of points in the cell.
    const std::string text = StrFormat("%d", TruncToInt(cell.raw[0]));
    const int h = surface.TextExtent(text).cy;
    const Point at = ToPlot({cx, cy});
    // Plot y grows upwards, so placing the top edge half a line above the centre centres the text
    // on it.
    surface.Text({at.x, at.y + h / 2}, text, HAlign::Centre, VAlign::Top);
  }
}

}  // namespace tracemont
