// CHdist: the density of the points over the page (display mode 2). Every
// point spreads a kernel (normal, uniform or inverse square) over the cells
// of the grid; the normalised totals are drawn as tones, as tones mixed
// from the point colours, as gradient tones or as vectors of the density
// gradient, with the density ranges on top. The grid is recomputed lazily:
// only when the document marked it or its cells or kernel changed.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/surface.h"
#include "model/distribution_settings.h"
#include "stats/colour_levels.h"
#include "stats/histo_base.h"
#include "stats/picture_filter.h"

namespace tracemont {

class CPlotDot;

// Plot units of a cell side given in centimetres: trunc(cm 1000 / 25.4),
// at least 1.
int CellSideToPlot(double cm);

// The lattice step of the inverse-square kernel at a quality: 4, 3, 2, 1
// for qualities 0..3, 1 for any other.
int LatticeStep(int quality);

class CHdist : public CHbase {
 public:
  // The grid is out of date: recompute before the next drawing.
  void MarkForRecompute() { dirty_ = true; }
  // Whether drawing `settings` over `page` needs a recompute first.
  bool NeedsRecompute(const Rect& page, const CHdistSettings& settings) const;
  // Grid and kernel over the page from the visible series with points.
  void Recompute(const Rect& page, const std::vector<const CPlotDot*>& series, const CHdistSettings& settings);
  // The inverse-square kernel's second step: every cell off the lattice of
  // step k takes its raw values bilinearly from the corners of its k x k
  // block. Nothing for k below 2.
  void FillFromLattice(int k);

  // Draws the cells that meet `visible` (plot units). Tones go through a
  // working copy of the surface's pixels when it has any (blended there
  // when transparent, then filtered), otherwise straight onto it.
  void Draw(Surface& surface, const Rect& visible, const CHdistSettings& settings);

  // The picture filter of the working copy (0 none .. 5 invert); a setting
  // of the view, not of the document.
  PictureFilter filter = PictureFilter::kNone;

  // --- the parts of a drawing, for the view and for tests ---
  // Position of a normalised value on the colour scale (0..1).
  double Position(double normalised, const CHdistSettings& settings) const;
  // The display test: the value is not 0 and its position lies strictly
  // above the range minimum.
  bool Passes(double normalised, const CHdistSettings& settings) const;
  // The tone of a cell, when it passes the test (cached in the cell).
  std::optional<Colour> CellColour(int column, int row, const CHdistSettings& settings);
  // The colour levels in use (rebuilt when the palette changes).
  const std::array<ColourLevel, 7>& Levels(const CHdistSettings& settings);

 private:
  struct GridKey {
    Rect page;
    int cellWidth = 0;
    int cellHeight = 0;
    int kernel = -1;
    int quality = -1;
    int areaProportional = -1;
    friend bool operator==(const GridKey&, const GridKey&) = default;
  };
  struct ColourKey {
    std::vector<std::int32_t> palette;
    int byColour = -1;
    double maxPercent = 0;
    double minPercent = 0;
    int logarithmic = -1;
    double rangeMinimum = 0;
    friend bool operator==(const ColourKey&, const ColourKey&) = default;
  };
  static GridKey KeyOf(const Rect& page, const CHdistSettings& settings);
  void UseColours(const CHdistSettings& settings);

  void AddKernelPoints(const std::vector<const CPlotDot*>& series, const CHdistSettings& settings);
  void AddInverseSquare(const std::vector<const CPlotDot*>& series, const CHdistSettings& settings);

  void DrawTones(Surface& surface, const CellRange& range, const CHdistSettings& settings);
  void DrawGradient(Surface& surface, const CellRange& range, const Rect& visible,
                    const CHdistSettings& settings);
  void DrawVectors(Surface& surface, const CellRange& range, const CHdistSettings& settings);
  void DrawRanges(Surface& surface, const CellRange& range, const CHdistSettings& settings);

  bool dirty_ = true;
  std::optional<GridKey> computed_;
  std::optional<ColourKey> colours_;
  std::array<ColourLevel, 7> levels_;
};

}  // namespace tracemont
