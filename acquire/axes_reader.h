// Reading the axes off a picture of a graph: the axis lines of its box, the
// tick marks on them, the numbers written at the ticks (through a
// TextReader) and the linear or logarithmic map that the labelled ticks
// agree on. What was read is kept so that the user can see and correct it.
// Coordinates are the picture's, continuous (pixel (i, j) covers
// [i, i+1) x [j, j+1), y down).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "acquire/picture_calibration.h"
#include "acquire/text_reader.h"
#include "base/pixel_buffer.h"

namespace tracemont {

// A rectangle of pixels: left and top included, right and bottom excluded.
struct PixelBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// A number written at a tick.
struct TickLabel {
  double at = 0.0;   // the tick's coordinate along the axis
  PixelBox box;      // where the label is written
  std::string text;  // what was read
  std::optional<double> value;
  bool used = false;  // agrees with the axis' map
};

struct AxisReading {
  bool found = false;  // an axis line was found
  double line = 0.0;   // where it runs across (y of the X axis, x of the Y axis)
  double from = 0.0;   // its ends along the axis
  double to = 0.0;
  std::vector<double> ticks;  // every tick mark, along the axis
  int inwardTicks = 0;        // how far tick marks reach into the plot, pixels (0: none)
  std::vector<TickLabel> labels;
  std::optional<AxisMap> map;
  double worst = 0.0;   // the largest distance, in pixels, of a used label's tick from the map
  std::string problem;  // why there is no map
};

struct AxesReading {
  AxisReading x;
  AxisReading y;
  std::string problem;  // a reason that concerns both axes (no text reader)
  // How far the picture is turned (degrees, clockwise as seen): a scan
  // laid a little askew is read straightened, and every coordinate above
  // is then the straightened picture's; ToPicture gives the picture's own.
  double turnDegrees = 0.0;
  double centreX = 0.0;  // the turn's centre
  double centreY = 0.0;
  std::array<double, 2> ToPicture(double x, double y) const;
  // Where the axes cross, the right end of the X axis and the top of the Y
  // axis (straightened when the picture is turned).
  std::array<std::array<double, 2>, 3> BoxCorners() const;
  // Both maps, as one calibration of the picture; nothing when an axis has
  // none.
  std::optional<PictureCalibration> Calibration() const;
};

// Reads both axes: the lowest long horizontal line is the X axis, the
// leftmost long vertical one the Y axis. A picture turned by up to 3
// degrees (a scan) is straightened first.
AxesReading ReadAxes(const PixelBuffer& picture, TextReader& reader);

// The turn of a picture's long straight lines against its rows and
// columns, degrees clockwise as seen, within 3 degrees; 0 when they are
// upright or there are none.
double EstimateTurn(const PixelBuffer& picture);
// The picture turned back by `degrees` about `centre` (bilinear, white
// where it has nothing), the same size.
PixelBuffer TurnedBack(const PixelBuffer& picture, double degrees, double centreX, double centreY);

// The number a tick label stands for, as a reader gives it: signs (the
// typographic minus too), decimal points or a decimal comma, thousands
// separators, exponents ("1e-3"), powers ("10^-2", "2x10^3", "2×10^3").
std::optional<double> ParseTickLabel(std::string_view text);

// The map that the most labelled ticks (coordinate, value) agree with,
// linear or logarithmic, fitted by least squares to those ticks; `used`
// marks them. Nothing when fewer than two agree, or fewer than half. When
// both kinds fit equally (two labels), `allTicks` (every tick mark) decides:
// unevenly spaced ticks make it logarithmic.
struct AxisFit {
  std::optional<AxisMap> map;
  std::vector<bool> used;
  double worst = 0.0;
};
AxisFit FitAxisMap(const std::vector<std::pair<double, double>>& ticks,
                   const std::vector<double>& allTicks = {});

// What was read, for the user: per axis its line, the labels with their
// values and whether they were used, the map and how well it fits.
std::string DescribeReading(const AxesReading& reading);

}  // namespace tracemont
