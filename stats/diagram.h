// CHstat: the diagram of points on squares (display mode 3). Each square of
// a regular grid counts its points; every occupied interior square gets a
// symbol that grows and darkens with its share (a circle with a shadow, or a
// grey square with a black band), optionally a centre cross, the trend line
// of its points and their number.
#pragma once

#include <optional>
#include <vector>

#include "base/surface.h"
#include "model/axes.h"
#include "model/distribution_settings.h"
#include "stats/histo_base.h"

namespace tracemont {

class CPlotDot;

class CHstat : public CHbase {
 public:
  void MarkForRecompute() { dirty_ = true; }
  bool NeedsRecompute(const Rect& page, const CHstatSettings& settings) const;
  // Counts the points of the series with points and a marker area, square
  // by square, with the weighted means of their offsets.
  void Recompute(const Rect& page, const std::vector<const CPlotDot*>& series, const CHstatSettings& settings);
  // Draws the interior squares that meet `visible`; labels in the plot's
  // text style 2.
  void Draw(Surface& surface, const Rect& visible, const CHstatSettings& settings, const CVisuPara& visu);

  // Plot units of a square side (the cell clamped to 0.05..1.0 cm).
  static int SideOf(double cm);

 private:
  struct GridKey {
    Rect page;
    int cellWidth = 0;
    int cellHeight = 0;
    int areaProportional = -1;
    friend bool operator==(const GridKey&, const GridKey&) = default;
  };
  static GridKey KeyOf(const Rect& page, const CHstatSettings& settings);
  void DrawCell(Surface& surface, int column, int row, const CHstatSettings& settings);

  bool dirty_ = true;
  std::optional<GridKey> computed_;
};

}  // namespace tracemont
