/*
 * Builds and queries the cell grid shared by the density and the diagram, and traces the outline
 * of a threshold range on it. BuildGrid sizes the grid from the page and a cell size, enlarging
 * the cells until the count fits kMaxCells. Raw values are written through the protected CellAt
 * and mapped to 0..1 by Normalise. Find, Locate, CellsIn and TraceRange then read the grid.
 * TraceRange casts rays through the grid with a Tracer and gathers their end cells into a closed
 * outline. It refines long edges with more rays and, outward, with sideways probes, then returns
 * cell centres in plot units.
 */
#include "stats/histo_base.h"

#include <algorithm>
#include <cmath>

namespace tracemont {

void CHbase::ClearGrid() {
  cells_.clear();
  nx_ = ny_ = 0;
  minTotal_ = maxTotal_ = 0.0;
}

// Example: a 1000 x 600 page with 10-unit cells gives 102 x 62 cells; the extra two columns and
// rows are the border cells outside the page.
void CHbase::BuildGrid(const Rect& page, int cellWidth, int cellHeight) {
  ClearGrid();
  page_ = page.Normalized();
  cw_ = std::max(cellWidth, 1);
  ch_ = std::max(cellHeight, 1);
  const auto countOf = [&] {
    return static_cast<long long>(page_.Width() / cw_ + 2) * static_cast<long long>(page_.Height() / ch_ + 2);
  };
  // Scaling both sides by the square root of the excess brings the count close to the limit in one
  // go. Example: a 10000 x 10000 page with 1-unit cells has about 100 million cells;
  // ceil(sqrt(190.8)) = 14 gives 716 x 716 = 512656 cells. The loop then adds single units in case
  // the +2 border and integer division leave the count just above the limit.
  if (countOf() > kMaxCells) {
    const int factor = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(countOf()) / kMaxCells)));
    cw_ *= factor;
    ch_ *= factor;
    while (countOf() > kMaxCells) {
      ++cw_;
      ++ch_;
    }
  }
  const int nx = page_.Width() / cw_ + 2;
  const int ny = page_.Height() / ch_ + 2;
  if (nx < 2 || ny < 2) return;
  nx_ = nx;
  ny_ = ny;
  cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), DensityCell{});
}

DensityCell* CHbase::Find(int column, int row) {
  if (column < 0 || row < 0 || column >= nx_ || row >= ny_) return nullptr;
  return &CellAt(column, row);
}

const DensityCell* CHbase::Find(int column, int row) const {
  // The non-const Find only reads, so casting away const here changes nothing.
  return const_cast<CHbase*>(this)->Find(column, row);
}

// Needs a non-empty grid. Example: an index of -3 reads column 0, and one past the end reads the
// last column.
const DensityCell& CHbase::Clamped(int column, int row) const {
  column = std::clamp(column, 0, nx_ - 1);
  row = std::clamp(row, 0, ny_ - 1);
  return cells_[static_cast<std::size_t>(column) + static_cast<std::size_t>(nx_) * row];
}

// Floor division keeps positions just outside the page in the border cells. Example: with cw 10
// and page left 100, x 95 gives grid x -5, FloorDiv -1, column 0 and offset 5. A y above the page
// top likewise lands in row 0.
std::optional<CellHit> CHbase::Locate(Point plot) const {
  if (cells_.empty()) return std::nullopt;
  const Point g = ToGrid(plot);
  const CellHit hit{FloorDiv(g.x, cw_) + 1, FloorDiv(g.y, ch_) + 1, FloorMod(g.x, cw_), FloorMod(g.y, ch_)};
  if (hit.column < 0 || hit.row < 0 || hit.column >= nx_ || hit.row >= ny_) return std::nullopt;
  return hit;
}

// Column 1 starts at grid x 0 because column 0 is the border cell left of the page.
Rect CHbase::GridRect(int column, int row) const {
  return {(column - 1) * cw_, (row - 1) * ch_, column * cw_, row * ch_};
}

// ToPlot flips y, so the two corners come back with top and bottom swapped; Normalized restores
// their order.
Rect CHbase::PlotRect(int column, int row) const {
  const Rect g = GridRect(column, row);
  const Point a = ToPlot({g.left, g.top});
  const Point b = ToPlot({g.right, g.bottom});
  return Rect{a.x, a.y, b.x, b.y}.Normalized();
}

// The end indexes are exclusive: FloorDiv + 1 is the cell holding the far corner, so + 2 includes
// it. Example: with cw 10, grid x from 0 to 25 gives columns 1 up to but not including 4.
CellRange CHbase::CellsIn(const Rect& plotArea) const {
  if (cells_.empty()) return {};
  const Rect n = plotArea.Normalized();
  const Point a = ToGrid({n.left, n.top});
  const Point b = ToGrid({n.right, n.bottom});
  CellRange r;
  r.columnFirst = std::clamp(FloorDiv(a.x, cw_) + 1, 0, nx_);
  r.columnEnd = std::clamp(FloorDiv(b.x, cw_) + 2, 0, nx_);
  r.rowFirst = std::clamp(FloorDiv(a.y, ch_) + 1, 0, ny_);
  r.rowEnd = std::clamp(FloorDiv(b.y, ch_) + 2, 0, ny_);
  return r;
}

// The starting bounds of 1e24 and -1e24 are replaced by the first cell's values. On an empty grid
// they stay, so the stored minimum exceeds the maximum and nothing is scaled. Every raw slot is
// scaled by the span of the totals, so the colour parts are measured against the same range.
// Example: totals from 2 to 10 map a total of 6 to 0.5.
void CHbase::Normalise() {
  double lo = 1e24;
  double hi = -1e24;
  for (const DensityCell& c : cells_) {
    lo = std::min(lo, c.raw[0]);
    hi = std::max(hi, c.raw[0]);
  }
  minTotal_ = lo;
  maxTotal_ = hi;
  if (!(hi > lo)) {
    for (DensityCell& c : cells_) c.norm.fill(0.0);
    return;
  }
  const double span = hi - lo;
  for (DensityCell& c : cells_) {
    for (std::size_t k = 0; k < c.raw.size(); ++k) {
      const double n = (c.raw[k] - lo) * 1.0 / span;
      c.norm[k] = n < lo ? lo : n;
    }
  }
}

void CHbase::ClearColours() {
  for (DensityCell& c : cells_) c.colour = -1;
}

// --- tracing a range ----------------------------------------------------------------

namespace {

// Outlines grow only this far; a ragged range stays a usable area.
constexpr std::size_t kMaxOutline = 4096;
// Rays never walk further than this many steps (the grid's diagonal is less).
constexpr int kMaxSteps = 1 << 16;

// A grid column and row; indexes may lie outside the grid while a ray is walking.
struct Cell {
  int x = 0;
  int y = 0;
  friend bool operator==(Cell, Cell) = default;
};

struct RayEnd {
  Cell cell;
  bool entered = false;  // inward rays: the range was reached
};

// Twice the signed area of the triangle abc; zero means c lies on the line through a and b.
long long Cross(Cell a, Cell b, Cell c) {
  return static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
}

class Tracer {
 public:
  Tracer(const CHbase& grid, double threshold) : grid_(grid), threshold_(threshold) {}

  bool Inside(Cell c) const {
    const DensityCell* cell = grid_.Find(c.x, c.y);
    return cell != nullptr && cell->norm[0] >= threshold_;
  }
  bool InGrid(Cell c) const { return grid_.Find(c.x, c.y) != nullptr; }

  // Walks from `from` along (dx, dy), a cell at a time along the longer
  // axis. Outward: stops at the first cell below the threshold. Inward:
  // stops at the first cell that reaches it, or gives up at `target`. Both
  // stop at the grid border (the last cell inside the grid).
  RayEnd Walk(Cell from, double dx, double dy, bool outward, std::optional<Cell> target = {}) const {
    // The longer axis sets the step count. Each step moves one cell along that axis and a rounded
    // fraction along the other. Example: dx 4, dy 2 gives steps of (1, 0.5), visiting offsets
    // (1,1), (2,1), (3,2) and (4,2), since lround rounds halves away from zero.
    const double steps = std::max(std::abs(dx), std::abs(dy));
    if (!(steps > 0)) return {from, !outward && Inside(from)};
    const double sx = dx / steps;
    const double sy = dy / steps;
    Cell last = from;
    if (!outward && Inside(from)) return {from, true};
    for (int s = 1; s < kMaxSteps; ++s) {
      const Cell c{from.x + static_cast<int>(std::lround(sx * s)), from.y + static_cast<int>(std::lround(sy * s))};
      // Leaving the grid ends the ray on the last cell walked. An outward ray that reaches the
      // border while still inside the range therefore ends on a cell inside it.
      if (!InGrid(c)) return {last, false};
      // Outward rays end on the first cell below the threshold, one cell beyond the range.
      if (outward && !Inside(c)) return {c, false};
      if (!outward && Inside(c)) return {c, true};
      // The target check comes after the Inside check, so reaching a target that lies in the range
      // still counts as entering it.
      if (target && c == *target) return {c, false};
      last = c;
    }
    return {last, false};
  }

  RayEnd Toward(Cell from, Cell to, bool outward) const {
    // Only inward walks get a target, so they stop at the click instead of running past it to the
    // border.
    return Walk(from, to.x - from.x, to.y - from.y, outward, outward ? std::nullopt : std::optional<Cell>(to));
  }

  // Squared length of a step between cells, in plot units.
  double Length2(Cell a, Cell b) const {
    const double dx = static_cast<double>(b.x - a.x) * grid_.CellWidth();
    const double dy = static_cast<double>(b.y - a.y) * grid_.CellHeight();
    return dx * dx + dy * dy;
  }

 private:
  const CHbase& grid_;
  double threshold_;
};

constexpr double kSpacing = 10.0;  // plot units between outline points
constexpr double kSpacing2 = kSpacing * kSpacing;

// Splits long edges by rays from the click through their midpoints, where
// the range reaches further than the edge.
void RefineByRays(const Tracer& t, Cell click, bool outward, std::vector<Cell>& outline) {
  for (int pass = 0; pass < 20; ++pass) {
    bool inserted = false;
    for (std::size_t i = 0; i < outline.size() && outline.size() < kMaxOutline; ++i) {
      const Cell a = outline[i];
      const Cell b = outline[(i + 1) % outline.size()];
      if (t.Length2(a, b) < kSpacing2) continue;
      const double mx = (a.x + b.x) / 2.0 - click.x;
      const double my = (a.y + b.y) / 2.0 - click.y;
      // A midpoint that falls on the click gives the ray no direction.
      if (mx == 0 && my == 0) continue;
      RayEnd end;
      if (outward) {
        end = t.Walk(click, mx, my, true);
      } else {
        // From the border beyond the midpoint back toward the click.
        Cell border = click;
        for (int s = 1; s < kMaxSteps; ++s) {
          const double steps = std::max(std::abs(mx), std::abs(my));
          const Cell c{click.x + static_cast<int>(std::lround(mx / steps * s)),
                       click.y + static_cast<int>(std::lround(my / steps * s))};
          if (!t.InGrid(c)) break;
          border = c;
        }
        end = t.Toward(border, click, false);
        // An inward ray that never entered the range adds nothing.
        if (!end.entered) continue;
      }
      // A point on the line through the edge would not change the outline's shape.
      if (Cross(a, b, end.cell) == 0) continue;
      outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(i) + 1, end.cell);
      inserted = true;
      ++i;  // the new edges wait for the next pass
    }
    if (!inserted) break;
  }
}

// Probes long edges sideways from their midpoints, where the range bulges
// out of the rays' sight.
void RefineByProbes(const Tracer& t, std::vector<Cell>& outline) {
  for (int pass = 0; pass < 3; ++pass) {
    bool inserted = false;
    for (std::size_t i = 0; i < outline.size() && outline.size() < kMaxOutline; ++i) {
      const Cell a = outline[i];
      const Cell b = outline[(i + 1) % outline.size()];
      if (t.Length2(a, b) < 4 * kSpacing2) continue;
      const Cell mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      if (!t.Inside(mid)) continue;
      const int ex = b.x - a.x;
      const int ey = b.y - a.y;
      for (const int side : {1, -1}) {
        const RayEnd end = t.Walk(mid, -ey * side, ex * side, true);
        if (t.Length2(mid, end.cell) < kSpacing2) continue;
        const bool crowded = std::any_of(outline.begin(), outline.end(),
                                         [&](Cell p) { return t.Length2(p, end.cell) < kSpacing2; });
        if (crowded) continue;
        outline.insert(outline.begin() + static_cast<std::ptrdiff_t>(i) + 1, end.cell);
        inserted = true;
        ++i;
        break;
      }
    }
    if (!inserted) break;
  }
}

}  // namespace

std::vector<Point> CHbase::TraceRange(Point at, double threshold, bool outward) const {
  const std::optional<CellHit> hit = Locate(at);
  if (!hit) return {};
  const Tracer t(*this, threshold);
  const Cell click{hit->column, hit->row};
  // An outward trace has to start inside the range.
  if (outward && !t.Inside(click)) return {};

  std::vector<Cell> outline;
  if (outward) {
    // The corner targets (nx, ny) lie one past the last index, but each ray stops at the grid
    // border anyway, so the four ends form a first rough outline.
    for (const Cell corner : {Cell{0, 0}, Cell{0, ny_}, Cell{nx_, ny_}, Cell{nx_, 0}})
      outline.push_back(t.Toward(click, corner, true).cell);
  } else {
    // Border cells are sampled about every 10 plot units. Example: cw 3 takes every third column,
    // and cw 10 or more takes every column.
    const int sx = std::max(1, static_cast<int>(kSpacing) / cw_);
    const int sy = std::max(1, static_cast<int>(kSpacing) / ch_);
    std::vector<Cell> border;
    for (int x = 0; x < nx_; x += sx) border.push_back({x, 0});
    for (int y = 0; y < ny_; y += sy) border.push_back({nx_ - 1, y});
    for (int x = nx_ - 1; x >= 0; x -= sx) border.push_back({x, ny_ - 1});
    for (int y = ny_ - 1; y >= 0; y -= sy) border.push_back({0, y});
    for (const Cell b : border) {
      const RayEnd end = t.Toward(b, click, false);
      if (end.entered && (outline.empty() || !(outline.back() == end.cell))) outline.push_back(end.cell);
    }
  }
  // Corner rays of a range touching the border may end in the same cell.
  outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
  // The outline is closed (the refiners join the last point to the first), so a last point equal
  // to the first is dropped.
  if (outline.size() > 1 && outline.front() == outline.back()) outline.pop_back();
  RefineByRays(t, click, outward, outline);
  if (outward) RefineByProbes(t, outline);

  std::vector<Point> points;
  points.reserve(outline.size());
  // Adjacent cells can map to points under 10 units apart; only the first of such a run is kept.
  for (const Cell c : outline) {
    const Point p = ToPlot(GridRect(c.x, c.y).Centre());
    if (!points.empty() && static_cast<double>(SquaredDistance(points.back(), p)) < kSpacing2) continue;
    points.push_back(p);
  }
  return points;
}

}  // namespace tracemont
