/*
 * Builds and draws a density grid over the page. Recompute lays out the cells, spreads every
 * counted point either as a sampled footprint (Gaussian weights for kernel kind 0, equal weights
 * otherwise) or as an inverse-square kernel evaluated on a lattice and interpolated, then calls
 * Normalise. A GridKey of page, cell size, kernel, quality and area flag, together with a dirty
 * flag, decides when that recompute is due. Colour levels are rebuilt only when a ColourKey of
 * palette and scale settings changes, and CellColour caches each cell's tone in the cell. Draw
 * chooses tones, gradient or vectors, falling back from gradient to tones on surfaces that cannot
 * fill gradients, and overlays the density ranges last.
 */
#include "stats/density.h"

#include <algorithm>
#include <cmath>

#include "model/axes.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// A marker far larger than the page would ask for billions of samples; the
// footprint keeps its size and is sampled more coarsely instead.
constexpr int kMaxSamplesPerSide = 512;

// The cell size of a show mode: gradient tones use the coarse cell.
QualityCells CellsFor(const CHdistSettings& s) { return CellsOfQuality(s.quality); }

int CellInUse(const CHdistSettings& s) {
  const QualityCells cells = CellsFor(s);
  // Show mode 2 uses the coarse cell and every other mode the fine one, so switching into or out
  // of gradient mode changes the key and forces a recompute.
  return s.showMode == 2 ? cells.coarse : cells.fine;
}

// Series with no points or no marker area add nothing and are also left out of the progress total.
bool Counted(const CPlotDot& series) { return series.PointCount() > 0 && series.MarkerArea() > 0; }

// Channels blended over what lies beneath, three quarters of the cell's.
Colour Blend(Colour cell, Colour under) {
  // Equals u + (c - u) * 3/4, and c * 192 + u * 64 is never negative, so the shift is exact; e.g.
  // c 255 over u 0 gives 48960 >> 8 = 191.
  const auto mix = [](int c, int u) { return ((c - u) * 192 + u * 256) >> 8; };
  return Rgb(mix(RedOf(cell), RedOf(under)), mix(GreenOf(cell), GreenOf(under)), mix(BlueOf(cell), BlueOf(under)));
}

}  // namespace

// E.g. 1 cm gives trunc(39.37) = 39; anything under 0.0254 cm still gives 1.
int CellSideToPlot(double cm) { return std::max(1, TruncToInt(cm * 1000.0 / 25.4)); }

int LatticeStep(int quality) {
  switch (quality) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 2;
    default: return 1;
  }
}

CHdist::GridKey CHdist::KeyOf(const Rect& page, const CHdistSettings& s) {
  const int cell = CellInUse(s);
  return {page.Normalized(), cell, cell, s.kernelKind, s.quality, s.areaProportional};
}

bool CHdist::NeedsRecompute(const Rect& page, const CHdistSettings& settings) const {
  // dirty_ starts true and computed_ starts empty, so the first call always asks for a recompute.
  return dirty_ || !computed_ || !(*computed_ == KeyOf(page, settings));
}

void CHdist::Recompute(const Rect& page, const std::vector<const CPlotDot*>& series, const CHdistSettings& settings) {
  const GridKey key = KeyOf(page, settings);
  BuildGrid(page, key.cellWidth, key.cellHeight);
  // The key is stored before the emptiness check, so an empty grid still counts as computed for
  // these settings.
  computed_ = key;
  dirty_ = false;
  // Forgetting the colour key makes the next UseColours rebuild the levels and clear the cell
  // colours cached from the old values.
  colours_.reset();
  if (IsEmpty()) return;
  // Kind 2 is the inverse-square kernel; every other kind goes through the sampled footprint.
  if (settings.kernelKind == 2)
    AddInverseSquare(series, settings);
  else
    AddKernelPoints(series, settings);
  Normalise();
}

void CHdist::AddKernelPoints(const std::vector<const CPlotDot*>& series, const CHdistSettings& settings) {
  // Kind 0 spreads its Gaussian weights over a footprint 2.5 times the marker so the tails are
  // covered; other kinds use the marker size itself.
  const double f = settings.kernelKind == 0 ? 2.5 : 1.0;
  const int cw = CellWidth();
  const int ch = CellHeight();
  int total = 0;
  for (const CPlotDot* s : series)
    if (Counted(*s)) total += s->PointCount();
  int done = 0;
  std::vector<int> offsetX, offsetY, columns, rows;
  std::vector<double> weights;
  for (const CPlotDot* s : series) {
    if (!Counted(*s)) continue;
    // Everything but the point's position is the same for the whole series:
    // the sample offsets and the weights, normalised to sum 1 (times the
    // marker area when the density follows it).
    const double X = s->halfWidth;
    const double Y = s->halfHeight;
    const double wx = 2 * X * f;
    const double wy = 2 * Y * f;
    // One sample per cell across the footprint, at least 1 and at most 512; e.g. half width 20, f
    // 2.5 gives wx 100, and with cw 39 that is trunc(2.56) = 2 samples.
    const int nxs = std::clamp(TruncToInt(wx / cw), 1, kMaxSamplesPerSide);
    const int nys = std::clamp(TruncToInt(wy / ch), 1, kMaxSamplesPerSide);
    offsetX.resize(static_cast<std::size_t>(nxs));
    offsetY.resize(static_cast<std::size_t>(nys));
    weights.assign(static_cast<std::size_t>(nxs) * nys, 1.0);
    std::vector<double> as(static_cast<std::size_t>(nxs)), bs(static_cast<std::size_t>(nys));
    for (int i = 0; i < nxs; ++i) {
      // Samples sit at the centres of nxs equal slices of -0.5..0.5; for nxs 2 that is -0.25 and
      // 0.25, giving offsets -25 and 25 when wx is 100.
      as[static_cast<std::size_t>(i)] = ((2.0 * i + 1) / nxs - 1) * 0.5;
      offsetX[static_cast<std::size_t>(i)] = TruncToInt(as[static_cast<std::size_t>(i)] * wx);
    }
    for (int j = 0; j < nys; ++j) {
      bs[static_cast<std::size_t>(j)] = ((2.0 * j + 1) / nys - 1) * 0.5;
      offsetY[static_cast<std::size_t>(j)] = TruncToInt(bs[static_cast<std::size_t>(j)] * wy);
    }
    double sum = 0;
    for (int j = 0; j < nys; ++j)
      for (int i = 0; i < nxs; ++i) {
        double& w = weights[static_cast<std::size_t>(j) * nxs + i];
        if (settings.kernelKind == 0) {
          const double a = as[static_cast<std::size_t>(i)];
          const double b = bs[static_cast<std::size_t>(j)];
          // With f 2.5 the exponent is -25 (a² + b²), so a sample at a 0.5, b 0 weighs exp(-6.25),
          // about 0.002 of the centre.
          w = std::exp(-(a * a + b * b) * f * f * 4);
        }
        sum += w;
      }
    // After this the weights of one point sum to 1, or to X·Y when the density follows the marker
    // area; samples falling off the grid lose their share.
    const double scale = (settings.areaProportional ? X * Y : 1.0) / sum;
    for (double& w : weights) w *= scale;
    const int colour = s->ColourIndex();
    // Points of a colour outside 0..5 add only to the total channel raw[0].
    const bool coloured = colour >= 0 && colour < 6;

    columns.resize(offsetX.size());
    rows.resize(offsetY.size());
    for (const Point p : s->Outline()) {
      // Columns and rows of the samples, -1 outside the grid.
      const Point g = ToGrid(p);
      for (std::size_t i = 0; i < offsetX.size(); ++i) {
        // FloorDiv rounds down, so a coordinate just left of 0 lands one column lower than
        // truncation would put it; e.g. 100 with cw 39 gives 2 + 1 = 3.
        const int c = FloorDiv(g.x + offsetX[i], cw) + 1;
        columns[i] = c >= 0 && c < Columns() ? c : -1;
      }
      for (std::size_t j = 0; j < offsetY.size(); ++j) {
        // Plot y grows upwards, grid y downwards.
        const int r = FloorDiv(g.y - offsetY[j], ch) + 1;
        rows[j] = r >= 0 && r < Rows() ? r : -1;
      }
      for (std::size_t j = 0; j < rows.size(); ++j) {
        if (rows[j] < 0) continue;
        // Row j of the weights is contiguous with nxs entries, which equals columns.size() here.
        const double* w = &weights[j * columns.size()];
        for (std::size_t i = 0; i < columns.size(); ++i) {
          if (columns[i] < 0) continue;
          DensityCell& cell = CellAt(columns[i], rows[j]);
          cell.raw[0] += w[i];
          if (coloured) cell.raw[static_cast<std::size_t>(colour) + 1] += w[i];
        }
      }
      if (++done % 10 == 0) ReportProgress(done, total);
    }
  }
  // Sends the final count even when the total is not a multiple of 10.
  ReportProgress(total, total);
}

void CHdist::AddInverseSquare(const std::vector<const CPlotDot*>& series, const CHdistSettings& settings) {
  // The points grouped by colour (group 6: no colour of the set), in grid
  // coordinates, with 1 / X² and 1 / Y² of their marker.
  struct Group {
    std::vector<double> x, y, ix, iy;
  };
  std::array<Group, 7> groups;
  std::size_t n = 0;
  for (const CPlotDot* s : series) {
    if (!Counted(*s)) continue;
    // Without area proportion every marker is treated as half-size 4 in both directions.
    const double X = settings.areaProportional ? s->halfWidth : 4.0;
    const double Y = settings.areaProportional ? s->halfHeight : 4.0;
    const int colour = s->ColourIndex();
    // Group 6 collects points of no colour of the set; it adds to the total but to no colour
    // channel.
    Group& g = groups[colour >= 0 && colour < 6 ? static_cast<std::size_t>(colour) : 6];
    for (const Point p : s->Outline()) {
      const Point q = ToGrid(p);
      g.x.push_back(q.x);
      g.y.push_back(q.y);
      g.ix.push_back(1.0 / (X * X));
      g.iy.push_back(1.0 / (Y * Y));
      ++n;
    }
  }
  // With no counted points the raw values stay as BuildGrid left them and no lattice fill runs.
  if (n == 0) return;
  const double invN = 1.0 / static_cast<double>(n);

  const int k = LatticeStep(settings.quality);
  // Ceiling division gives the lattice size, e.g. 25 columns at step 4 give 7 lattice columns: 0,
  // 4, .., 24.
  const int latticeColumns = (Columns() + k - 1) / k;
  const int latticeRows = (Rows() + k - 1) / k;
  const int total = latticeColumns * latticeRows;
  int done = 0;
  for (int j = 0; j < Rows(); j += k) {
    for (int i = 0; i < Columns(); i += k) {
      const Rect r = GridRect(i, j);
      const double cx = (r.left + r.right) / 2;
      const double cy = (r.top + r.bottom) / 2;
      DensityCell& cell = CellAt(i, j);
      double sum = 0;
      for (std::size_t c = 0; c < groups.size(); ++c) {
        const Group& g = groups[c];
        double v = 0;
        for (std::size_t p = 0; p < g.x.size(); ++p) {
          const double dx = g.x[p] - cx;
          const double dy = g.y[p] - cy;
          // 1 on the point itself, 0.5 at one marker half-width along X; every lattice cell visits
          // every point, which is why coarser qualities use a wider lattice.
          v += 1.0 / (dx * dx * g.ix[p] + dy * dy * g.iy[p] + 1.0);
        }
        // Dividing by the count over all groups makes the channels add up to the mean kernel value
        // per point.
        v *= invN;
        if (c < 6) cell.raw[c + 1] = v;
        sum += v;
      }
      cell.raw[0] = sum;
      // Far from every point the kernel is noise, not density.
      if (sum < 0.001) cell.raw.fill(0.0);
      if (++done % 100 == 0) ReportProgress(done, total);
    }
  }
  ReportProgress(total, total);
  // Only lattice cells were computed above; the others are interpolated from them.
  FillFromLattice(k);
}

void CHdist::FillFromLattice(int k) {
  if (k < 2 || IsEmpty()) return;
  // Corners beyond the last lattice column or row repeat it.
  const int lastColumn = (Columns() - 1) / k * k;
  const int lastRow = (Rows() - 1) / k * k;
  for (int j = 0; j < Rows(); ++j) {
    const int j0 = j - j % k;
    const int j1 = std::min(j0 + k, lastRow);
    const double ty = static_cast<double>(j - j0) / k;
    for (int i = 0; i < Columns(); ++i) {
      // Lattice cells keep the values computed for them.
      if (i % k == 0 && j % k == 0) continue;
      const int i0 = i - i % k;
      const int i1 = std::min(i0 + k, lastColumn);
      // E.g. i 5 at k 4 gives i0 4 and tx 0.25, so columns 4 and 8 weigh 0.75 and 0.25.
      const double tx = static_cast<double>(i - i0) / k;
      const DensityCell& q00 = CellAt(i0, j0);
      const DensityCell& q10 = CellAt(i1, j0);
      const DensityCell& q01 = CellAt(i0, j1);
      const DensityCell& q11 = CellAt(i1, j1);
      DensityCell& cell = CellAt(i, j);
      for (std::size_t v = 0; v < cell.raw.size(); ++v)
        cell.raw[v] = (1 - tx) * ((1 - ty) * q00.raw[v] + ty * q01.raw[v]) + tx * ((1 - ty) * q10.raw[v] + ty * q11.raw[v]);
    }
  }
}

// --- colours ------------------------------------------------------------------------

double CHdist::Position(double normalised, const CHdistSettings& s) const {
  const CMathScale& scale = s.colourScale;
  // The normalised value goes in as a percentage, with the scale's second value, then its first,
  // and its flag as the logarithmic switch.
  return FractionInRange(100.0 * normalised, scale.second, scale.first, scale.flag != 0);
}

bool CHdist::Passes(double normalised, const CHdistSettings& s) const {
  // A zero value fails whatever the range minimum is.
  return normalised != 0 && Position(normalised, s) > s.range.minimum;
}

void CHdist::UseColours(const CHdistSettings& s) {
  ColourKey key{s.colourScale.values, s.byColour, s.colourScale.first, s.colourScale.second, s.colourScale.flag,
                s.range.minimum};
  // An unchanged key keeps both the levels and the colours cached in the cells.
  if (colours_ && *colours_ == key) return;
  levels_ = BuildColourLevels(s.colourScale.values);
  ClearColours();
  colours_ = std::move(key);
}

const std::array<ColourLevel, 7>& CHdist::Levels(const CHdistSettings& settings) {
  UseColours(settings);
  return levels_;
}

std::optional<Colour> CHdist::CellColour(int column, int row, const CHdistSettings& s) {
  UseColours(s);
  DensityCell* cell = Find(column, row);
  if (cell == nullptr) return std::nullopt;
  // A negative value marks a cell whose colour has not been cached since the last clear.
  if (cell->colour >= 0) return static_cast<Colour>(cell->colour);
  // The total channel gates the cell even when colours are mixed per point colour.
  if (!Passes(cell->norm[0], s)) return std::nullopt;
  Colour colour;
  if (s.byColour) {
    // Channels that fail the test keep position 0, as does entry 0, which is not filled here.
    std::array<double, 7> positions{};
    for (std::size_t k = 1; k < positions.size(); ++k)
      if (Passes(cell->norm[k], s)) positions[k] = Position(cell->norm[k], s);
    colour = MixLevels(levels_, positions);
  } else {
    colour = levels_[0].At(Position(cell->norm[0], s));
  }
  cell->colour = static_cast<std::int32_t>(colour);
  return colour;
}

// --- drawing ------------------------------------------------------------------------

void CHdist::Draw(Surface& surface, const Rect& visible, const CHdistSettings& settings) {
  if (IsEmpty()) return;
  UseColours(settings);
  const CellRange range = CellsIn(visible);
  if (range.IsEmpty()) return;
  SurfaceStateGuard guard(surface);
  int mode = settings.showMode;
  // Surfaces without gradient fills get plain tones instead.
  if (mode == 2 && !surface.CanFillGradients()) mode = 0;
  switch (mode) {
    case 1: DrawVectors(surface, range, settings); break;
    case 2: DrawGradient(surface, range, visible, settings); break;
    default: DrawTones(surface, range, settings); break;
  }
  // The ranges are drawn over whichever mode was drawn.
  if (settings.range.enabled) DrawRanges(surface, range, settings);
}

void CHdist::DrawTones(Surface& surface, const CellRange& range, const CHdistSettings& settings) {
  const bool transparent = settings.transparent != 0;
  // The area spans the first to the last cell of the range, so a single read covers every cell
  // drawn.
  const Rect area = PlotRect(range.columnFirst, range.rowFirst).United(PlotRect(range.columnEnd - 1, range.rowEnd - 1));
  if (std::optional<PixelBuffer> picture = surface.ReadPixels(area)) {
    PixelBuffer& buffer = *picture;
    for (int j = range.rowFirst; j < range.rowEnd; ++j) {
      for (int i = range.columnFirst; i < range.columnEnd; ++i) {
        const std::optional<Colour> colour = CellColour(i, j, settings);
        if (!colour) continue;
        const Rect r = PlotRect(i, j);
        const Point a = surface.ToDevice({r.left, r.top});
        const Point b = surface.ToDevice({r.right, r.bottom});
        // Each cell's device rectangle is clipped to the buffer before its pixels are written.
        const int x0 = std::max(a.x - buffer.origin.x, 0);
        const int x1 = std::min(b.x - buffer.origin.x, buffer.width);
        const int y0 = std::max(a.y - buffer.origin.y, 0);
        const int y1 = std::min(b.y - buffer.origin.y, buffer.height);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            Colour& pixel = buffer.At(x, y);
            pixel = transparent ? Blend(*colour, pixel) : *colour;
          }
      }
    }
    // The filter works on the whole buffer, drawn cells and what lay beneath alike, before it goes
    // back to the surface.
    ApplyPictureFilter(buffer, filter);
    surface.WritePixels(buffer);
    return;
  }
  // Straight onto the surface: runs of equal colour along a row are one
  // rectangle. Without pixels beneath, transparency blends over the page.
  surface.SetPen({PenStyle::Null, 0, 0});
  for (int j = range.rowFirst; j < range.rowEnd; ++j) {
    int runStart = -1;
    Colour runColour = 0;
    const auto flush = [&](int end) {
      if (runStart < 0) return;
      const Rect r = PlotRect(runStart, j).United(PlotRect(end - 1, j));
      surface.FillRect(r, {BrushStyle::Solid, transparent ? Blend(runColour, Rgb(255, 255, 255)) : runColour});
      runStart = -1;
    };
    for (int i = range.columnFirst; i < range.columnEnd; ++i) {
      const std::optional<Colour> colour = CellColour(i, j, settings);
      // A run ends at a cell with no colour or with another colour; flush(i) fills its columns up
      // to i - 1.
      if (runStart >= 0 && (!colour || *colour != runColour)) flush(i);
      if (colour && runStart < 0) {
        runStart = i;
        runColour = *colour;
      }
    }
    // Closes a run that reaches the last column of the range.
    flush(range.columnEnd);
  }
}

void CHdist::DrawGradient(Surface& surface, const CellRange& range, const Rect& visible,
                          const CHdistSettings& settings) {
  // Gradients use level 0 only, so tones mixed per point colour are not drawn in this mode.
  const ColourLevel& level = levels_[0];
  const auto corner = [&](int i, int j) {
    // The corner between cells (i - 1, j - 1) and (i, j): the mean of the
    // four cells round it, which is where their centres meet.
    const double v = (Clamped(i - 1, j - 1).norm[0] + Clamped(i, j - 1).norm[0] + Clamped(i - 1, j).norm[0] +
                      Clamped(i, j).norm[0]) / 4;
    // Negative corner means are drawn as 0.
    return v > 0 ? v : 0.0;
  };
  for (int j = range.rowFirst; j < range.rowEnd; ++j) {
    for (int i = range.columnFirst; i < range.columnEnd; ++i) {
      if (!Passes(CellAt(i, j).norm[0], settings)) continue;
      const Rect r = PlotRect(i, j);
      if (!r.Intersects(visible)) continue;
      // Corners in order top-left, top-right, bottom-right, bottom-left of the cell in grid
      // coordinates.
      const std::array<double, 4> v{corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)};
      // A cell is filled only when it passes itself and at least one of its corners passes too.
      if (std::none_of(v.begin(), v.end(), [&](double x) { return Passes(x, settings); })) continue;
      std::array<Colour, 4> colours{};
      for (std::size_t k = 0; k < 4; ++k) colours[k] = level.At(Position(v[k], settings));
      surface.GradientRect(r, colours);
    }
  }
}

void CHdist::DrawVectors(Surface& surface, const CellRange& range, const CHdistSettings& settings) {
  const int k = LatticeStep(settings.quality);
  const auto mean = [&](int c0, int c1, int r0, int r1) {
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, Columns());
    r1 = std::min(r1, Rows());
    double sum = 0;
    int count = 0;
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) {
        sum += CellAt(c, r).norm[0];
        ++count;
      }
    return sum / count;  // an empty range gives NaN: no vector
  };
  const Colour colour = levels_[0].Last();
  surface.SetPen({PenStyle::Solid, 1, colour});
  surface.SetBrush({BrushStyle::Solid, colour});
  const int width = k * CellWidth();
  const int height = k * CellHeight();
  // Starts at the lattice line at or before the first row, e.g. rowFirst 5 at k 4 starts at 4, so
  // vectors keep their places while scrolling.
  for (int j = range.rowFirst / k * k; j < range.rowEnd; j += k) {
    for (int i = range.columnFirst / k * k; i < range.columnEnd; i += k) {
      // Differences of block means: the block to the right minus the block to the left for gx, the
      // block below minus the block above for gy, each three blocks deep across.
      const double gx = mean(i + k, i + 2 * k, j - k, j + 2 * k) - mean(i - k, i, j - k, j + 2 * k);
      const double gy = mean(i - k, i + 2 * k, j + k, j + 2 * k) - mean(i - k, i + 2 * k, j - k, j);
      const double g = std::sqrt(gx * gx + gy * gy);
      // Written as a negation so that a NaN magnitude is skipped too.
      if (!(g >= 0.01)) continue;
      // Weak gradients draw shorter arrows, e.g. g 0.15 gives 0.8 of the block size and anything
      // under 0.03 gives 0.5.
      const double factor = g >= 0.3 ? 1.0 : g >= 0.2 ? 0.9 : g >= 0.1 ? 0.8 : g >= 0.05 ? 0.7 : g >= 0.03 ? 0.6 : 0.5;
      // The gradient's direction, scaled to the block size times the factor.
      const double lx = width * factor * gx / g;
      const double ly = height * factor * gy / g;
      const Rect block = GridRect(i, j);
      const double cx = block.left + width / 2.0;
      const double cy = block.top + height / 2.0;
      const Point from = ToPlot({TruncToInt(cx - lx / 2), TruncToInt(cy - ly / 2)});
      const Point head = ToPlot({TruncToInt(cx + lx / 2), TruncToInt(cy + ly / 2)});
      surface.Line(from, head);
      // A small filled ellipse marks the arrow's head.
      surface.Ellipse({head.x - 1, head.y + 1, head.x + 2, head.y - 2});
    }
  }
}

void CHdist::DrawRanges(Surface& surface, const CellRange& range, const CHdistSettings& settings) {
  double lo = settings.range.minimum;
  double hi = settings.range.maximum;
  // A reversed range is swapped, so either order marks the same cells.
  if (lo > hi) std::swap(lo, hi);
  Region region;
  for (int j = range.rowFirst; j < range.rowEnd; ++j) {
    int runStart = -1;
    // The loop runs one column past the range so a run reaching the last column is closed.
    for (int i = range.columnFirst; i <= range.columnEnd; ++i) {
      bool marked = false;
      if (i < range.columnEnd) {
        const double t = CellAt(i, j).norm[0];
        // Compares the normalised value itself, not its position on the colour scale as Passes
        // does.
        marked = t >= lo && t <= hi;
      }
      if (marked && runStart < 0) runStart = i;
      if (!marked && runStart >= 0) {
        region.AddRect(PlotRect(runStart, j).United(PlotRect(i - 1, j)));
        runStart = -1;
      }
    }
  }
  // All runs are filled in one call with the range colour.
  if (!region.IsEmpty()) surface.FillRegion(region, {BrushStyle::Solid, settings.range.colour});
}

}  // namespace tracemont
