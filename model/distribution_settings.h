// The stored settings of the document's distribution display: the display
// mode with the density and diagram settings. Only what documents keep lives
// here; the grids, their drawing and the working state (`CHisto`, `CHdist`,
// `CHstat` of stats/) are the statistics code's.
#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "model/axes.h"

namespace tracemont {

// Commands of the distribution display.
namespace cmd {
constexpr int kDiagram = 32870;
constexpr int kDistribution = 32871;
constexpr int kOccupation = 32873;
// Switches of the drop-down menus of 32871 and 32870.
constexpr int kDensityRanges = 32890;
constexpr int kVectors = 32891;
constexpr int kPointsColour = 32893;
constexpr int kSelectOutside = 32895;
constexpr int kGroupCircles = 32896;
constexpr int kCellNumbers = 32897;
constexpr int kTrendLines = 32898;
}  // namespace cmd

// A cell size in centimetres.
struct CHCell {
  double width = 1.0;
  double height = 1.0;
  friend bool operator==(const CHCell&, const CHCell&) = default;
};

// The density range selection; minimum and maximum are fractions of the
// largest density.
struct CHSelect {
  std::int32_t enabled = 0;
  double minimum = 0.0;
  double maximum = 1.0;
  Colour colour = Rgb(80, 80, 80);
  friend bool operator==(const CHSelect&, const CHSelect&) = default;
};

// Settings shared by the density and the diagram.
struct CHbaseSettings {
  std::int32_t areaProportional = 0;
  std::int32_t sizeFollowsScale = 0;
  std::int32_t byColour = 1;
  std::int32_t labelMaximum = 0;
  friend bool operator==(const CHbaseSettings&, const CHbaseSettings&) = default;
};

// Smallest and largest stored cell side, cm.
constexpr double kMinCellCm = 0.05;
constexpr double kMaxCellCm = 1.0;

// Cells of a density quality, in plot units: fine s and coarse t.
struct QualityCells {
  int fine;
  int coarse;
};
// 0: 2/4, 1: 3/8, 2: 5/16, 3: 8/24, any other 1/4.
QualityCells CellsOfQuality(int quality);

struct CHdistSettings : CHbaseSettings {
  std::int32_t quality = 1;      // 0..3
  std::int32_t showMode = 0;     // 0 tones, 1 vectors, 2 gradient tones
  std::int32_t kernelKind = 0;   // 0 normal, 1 uniform, 2 inverse square
  std::int32_t transparent = 0;
  CHCell fine;
  CHCell coarse;
  std::int32_t selectOutside = 0;
  CMathScale colourScale;  // palette, maximum %, minimum %, logarithmic
  CHSelect range{0, 0.1, 0.13, Rgb(80, 80, 80)};

  CHdistSettings() { DeriveCells(); }
  // Fine and coarse cells from the quality, in cm, clamped to 0.05..1.0.
  void DeriveCells();
};

struct CHstatSettings : CHbaseSettings {
  std::int32_t symbols = 1;  // 0 none, 1 circle, 2 square
  CHCell cell{1.0, 1.0};
  std::int32_t fixedPosition = 0;
  std::int32_t centreLines = 0;
  std::int32_t trendLines = 1;

  // Clamps the cell sides to 0.05..1.0 cm (NaN becomes 1.0).
  void ClampCell();
};

// Display modes.
namespace distribution {
constexpr int kNone = 0;
constexpr int kOccupation = 1;
constexpr int kDensity = 2;
constexpr int kDiagram = 3;
}  // namespace distribution

struct CHistoSettings {
  std::int32_t mode = distribution::kNone;
  CHdistSettings density;
  CHstatSettings diagram;
  // Set by every change of points; cleared by whoever recomputes the grid.
  bool recomputeNeeded = true;
};

// Inverts the setting of a switch command (32890..32898): range selection,
// vectors (show mode 1 when it was not 1, else 0), points colour, select
// outside, circles (symbols 1 when they were 0, else 0), cell numbers, trend
// lines. False for any other command. Switches change only the drawing.
bool ToggleDistributionSetting(CHistoSettings& histo, int command);
// Whether a switch is on (false for any other command).
bool DistributionSettingOn(const CHistoSettings& histo, int command);
// The display mode a switch belongs to (2 density, 3 diagram; 0 none).
int ModeOfSetting(int command);

}  // namespace tracemont
