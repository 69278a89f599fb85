/*
 * Derives the density cells from a quality level, clamps the diagram cell, and maps the
 * distribution menus' switch commands onto the stored density and diagram flags. The toggle, the
 * query and the mode lookup each handle the same seven commands; any other command gives false or
 * no mode.
 */
#include "model/distribution_settings.h"

#include <algorithm>
#include <cmath>

namespace tracemont {
namespace {

double ClampSide(double cm) {
  // std::clamp would pass NaN through unchanged, because every comparison with it is false, so NaN
  // is mapped to the largest side first.
  if (std::isnan(cm)) return kMaxCellCm;
  return std::clamp(cm, kMinCellCm, kMaxCellCm);
}

}  // namespace

QualityCells CellsOfQuality(int quality) {
  switch (quality) {
    case 0: return {2, 4};
    case 1: return {3, 8};
    case 2: return {5, 16};
    case 3: return {8, 24};
    default: return {1, 4};
  }
}

void CHdistSettings::DeriveCells() {
  // The cells are whole hundredths of an inch: 0.0254 cm each.
  const QualityCells cells = CellsOfQuality(quality);
  // Quality 1 gives 3 and 8 units, that is 0.0762 and 0.2032 cm, both already in range; an unknown
  // quality gives a fine side of 0.0254 cm, which is raised to 0.05.
  const double fineCm = ClampSide(cells.fine * 0.0254);
  const double coarseCm = ClampSide(cells.coarse * 0.0254);
  fine = {fineCm, fineCm};
  coarse = {coarseCm, coarseCm};
}

bool ToggleDistributionSetting(CHistoSettings& histo, int command) {
  CHdistSettings& d = histo.density;
  CHstatSettings& g = histo.diagram;
  const auto flip = [](std::int32_t& flag) { flag = flag ? 0 : 1; };
  switch (command) {
    case cmd::kDensityRanges: flip(d.range.enabled); return true;
    // Any show mode other than 1, including 2 (gradient tones), becomes 1. Toggling again gives 0,
    // so the earlier mode is not restored.
    case cmd::kVectors: d.showMode = d.showMode != 1 ? 1 : 0; return true;
    case cmd::kPointsColour: flip(d.byColour); return true;
    case cmd::kSelectOutside: flip(d.selectOutside); return true;
    // Symbols 2 (square) also count as on, and toggling them gives 0.
    case cmd::kGroupCircles: g.symbols = g.symbols == 0 ? 1 : 0; return true;
    case cmd::kCellNumbers: flip(g.labelMaximum); return true;
    case cmd::kTrendLines: flip(g.trendLines); return true;
    default: return false;
  }
}

bool DistributionSettingOn(const CHistoSettings& histo, int command) {
  const CHdistSettings& d = histo.density;
  const CHstatSettings& g = histo.diagram;
  switch (command) {
    case cmd::kDensityRanges: return d.range.enabled != 0;
    case cmd::kVectors: return d.showMode == 1;
    case cmd::kPointsColour: return d.byColour != 0;
    case cmd::kSelectOutside: return d.selectOutside != 0;
    case cmd::kGroupCircles: return g.symbols != 0;
    case cmd::kCellNumbers: return g.labelMaximum != 0;
    case cmd::kTrendLines: return g.trendLines != 0;
    default: return false;
  }
}

int ModeOfSetting(int command) {
  switch (command) {
    case cmd::kDensityRanges: case cmd::kVectors: case cmd::kPointsColour: case cmd::kSelectOutside:
      return distribution::kDensity;
    case cmd::kGroupCircles: case cmd::kCellNumbers: case cmd::kTrendLines:
      return distribution::kDiagram;
    default:
      return distribution::kNone;
  }
}

void CHstatSettings::ClampCell() {
  cell.width = ClampSide(cell.width);
  cell.height = ClampSide(cell.height);
}

}  // namespace tracemont
