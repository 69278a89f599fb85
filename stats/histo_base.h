// CHbase: the grid machinery shared by the density (CHdist) and the diagram
// of points on squares (CHstat). A grid of cells covers the page rectangle
// (the plot rectangle inside the axis bands), filled from the points of the
// series and normalised to 0..1.
//
// Grid coordinates start at the page rectangle's top-left corner and grow to
// the right and downwards, in plot units. Cell (i, j) spans columns
// (i - 1) cw .. i cw and rows (j - 1) ch .. j ch, so column 0, row 0, the
// last column and the last row lie outside the page.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/geometry.h"

namespace tracemont {

// One cell of the grid.
struct DensityCell {
  // [0] the total, [1 + c] the part of the points of colour index c (0..5).
  std::array<double, 7> raw{};
  // The raw values mapped to 0..1 (Normalise).
  std::array<double, 7> norm{};
  // The diagram's weighted means of the in-cell offsets dx, dy, dx², dx·dy,
  // and their weight sum.
  std::array<double, 5> sums{};
  std::int32_t count = 0;    // points counted in the cell (diagram)
  std::int32_t colour = -1;  // colour worked out for the cell (0x00BBGGRR), -1 none
};

// Where a position falls: its cell and its offset inside it (grid units).
struct CellHit {
  int column = 0;
  int row = 0;
  int dx = 0;
  int dy = 0;
};

// A block of columns [columnFirst, columnEnd) and rows [rowFirst, rowEnd).
struct CellRange {
  int columnFirst = 0;
  int columnEnd = 0;
  int rowFirst = 0;
  int rowEnd = 0;
  bool IsEmpty() const { return columnEnd <= columnFirst || rowEnd <= rowFirst; }
};

class CHbase {
 public:
  // Told the work done and the work in all while a grid is computed.
  using Progress = std::function<void(int done, int total)>;
  // Grids above this many cells take larger cells, so that any page and
  // any stored quality stay within memory.
  static constexpr long long kMaxCells = 1 << 19;

  virtual ~CHbase() = default;

  void SetProgress(Progress progress) { progress_ = std::move(progress); }

  // A fresh grid over `page` (plot units) with cells of cw x ch plot units
  // (at least 1): nx = width / cw + 2 columns, ny = height / ch + 2 rows,
  // every value 0 and every cached colour -1. Fewer than 2 columns or rows
  // leave the grid empty.
  void BuildGrid(const Rect& page, int cellWidth, int cellHeight);
  void ClearGrid();

  bool IsEmpty() const { return cells_.empty(); }
  int Columns() const { return nx_; }
  int Rows() const { return ny_; }
  int CellWidth() const { return cw_; }
  int CellHeight() const { return ch_; }
  const Rect& Page() const { return page_; }
  double MinTotal() const { return minTotal_; }
  double MaxTotal() const { return maxTotal_; }
  const std::vector<DensityCell>& Cells() const { return cells_; }

  // The cell (i, j), stored at i + nx j; nullptr outside the grid.
  DensityCell* Find(int column, int row);
  const DensityCell* Find(int column, int row) const;
  // The cell with both indexes clamped into the grid (the grid is not empty).
  const DensityCell& Clamped(int column, int row) const;

  // The cell of a plot position and the offset inside it; nothing outside
  // the grid. Positions left of or above the page fall into column or row 0
  // (floor division), not into the first cell of the page.
  std::optional<CellHit> Locate(Point plot) const;
  // The cell's rectangle in grid coordinates (y down) and in plot units
  // (normalised).
  Rect GridRect(int column, int row) const;
  Rect PlotRect(int column, int row) const;
  // Plot position of a grid position and back.
  Point ToPlot(Point grid) const { return {grid.x + page_.left, page_.top - grid.y}; }
  Point ToGrid(Point plot) const { return {plot.x - page_.left, page_.top - plot.y}; }
  // The cells that meet a plot rectangle, clamped to the grid.
  CellRange CellsIn(const Rect& plotArea) const;

  // Maps every cell's raw values to 0..1 by the smallest and the largest
  // raw total: n = (raw - min) / (max - min), a result below min taken as
  // min. All 0 when max <= min.
  void Normalise();
  // Forgets every cached cell colour.
  void ClearColours();

  // The outline (plot units) of the range of cells round the click whose
  // normalised total reaches `threshold`. Outward: rays from the clicked
  // cell (which must reach the threshold) to where the range ends. Inward:
  // rays from the grid border toward the click, kept where they enter the
  // range. Points are cell centres, each at least 10 plot units from the
  // one before. Empty when the click is outside the grid or, outward, below
  // the threshold.
  std::vector<Point> TraceRange(Point at, double threshold, bool outward) const;

 protected:
  DensityCell& CellAt(int column, int row) {
    return cells_[static_cast<std::size_t>(column) + static_cast<std::size_t>(nx_) * row];
  }
  void ReportProgress(int done, int total) const {
    if (progress_) progress_(done, total);
  }

 private:
  Rect page_;
  int cw_ = 1;
  int ch_ = 1;
  int nx_ = 0;
  int ny_ = 0;
  std::vector<DensityCell> cells_;
  double minTotal_ = 0.0;
  double maxTotal_ = 0.0;
  Progress progress_;
};

// Floor division and its non-negative remainder (b > 0).
constexpr int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
constexpr int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

}  // namespace tracemont
