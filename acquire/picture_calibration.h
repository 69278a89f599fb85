// How positions on a picture of a graph become the graph's values: one map
// per axis (linear or logarithmic) through reference points, or an affine
// map through three points anywhere for a scan that is turned or sheared.
// Picture coordinates are continuous: pixel (i, j) covers [i, i+1) x
// [j, j+1), y grows downwards, so a pixel's centre is (i + 0.5, j + 0.5).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/pixel_buffer.h"

namespace tracemont {

// One axis: a value v lies at picture coordinate p where w = a + b p, w
// being v on a linear axis and log10 v on a logarithmic one.
struct AxisMap {
  bool logarithmic = false;
  double a = 0.0;
  double b = 1.0;

  double Value(double pixel) const;
  // The coordinate of a value; nothing for a value the axis cannot show
  // (not above 0 on a logarithmic axis, not finite) or a map without slope.
  std::optional<double> Pixel(double value) const;
  // What a value becomes on the axis before the linear part: v or log10 v;
  // nothing where the axis cannot show it.
  std::optional<double> Warp(double value) const;
  double Unwarp(double w) const;
};

// Messages of reference points that cannot define a map.
inline constexpr const char* kMsgReferenceNotFinite =
    "The reference values must be finite numbers.";
inline constexpr const char* kMsgReferenceNotPositive =
    "The reference values of a logarithmic axis must be above 0.";
inline constexpr const char* kMsgReferenceSameValue =
    "The two reference values of an axis must differ.";
inline constexpr const char* kMsgReferenceSamePlace =
    "The two reference points of an axis must lie at different places along it.";
inline constexpr const char* kMsgReferenceInLine =
    "The three reference points must not lie in one line, on the picture or in their values.";

// The map through two reference points (coordinate p, value v), or the
// reason it cannot be made.
struct AxisMapResult {
  std::optional<AxisMap> map;
  const char* problem = nullptr;
};
AxisMapResult AxisThrough(double p1, double v1, double p2, double v2, bool logarithmic);

// A point clicked on the picture with the values it stands for.
struct ReferencePoint {
  double x = 0.0;  // picture coordinates
  double y = 0.0;
  double valueX = 0.0;
  double valueY = 0.0;
};

struct CalibrationResult;

// Picture coordinates to values. Each axis is linear or logarithmic in its
// warped values (v or log10 v), which are an affine function of (x, y).
class PictureCalibration {
 public:
  // X from the picture's x alone, Y from its y alone (an upright picture).
  static PictureCalibration FromAxes(const AxisMap& x, const AxisMap& y);
  // Three points anywhere, each with both values: turned, mirrored or
  // sheared pictures. Fails on points in one line (on the picture or in
  // their warped values) and on values a logarithmic axis cannot show.
  static CalibrationResult FromThreePoints(const std::array<ReferencePoint, 3>& points, bool logX,
                                           bool logY);

  bool LogX() const { return logX_; }
  bool LogY() const { return logY_; }
  // The values at a picture position.
  std::array<double, 2> ValueAt(double x, double y) const;
  // The picture position of values; nothing where an axis cannot show its
  // value.
  std::optional<std::array<double, 2>> PictureAt(double valueX, double valueY) const;
  // True when X follows x alone and Y follows y alone.
  bool Upright() const { return m_[0][1] == 0.0 && m_[1][0] == 0.0; }
  // The turn of the picture's X axis against its rows, degrees
  // (counterclockwise as seen; 0 when upright).
  double TurnDegrees() const;
  // The maps of the two axes when upright.
  std::optional<AxisMap> XMap() const;
  std::optional<AxisMap> YMap() const;
  // Warped X = [0][0] x + [0][1] y + [0][2], warped Y likewise.
  std::array<std::array<double, 3>, 2> Affine() const {
    return {{{m_[0][0], m_[0][1], m_[0][2]}, {m_[1][0], m_[1][1], m_[1][2]}}};
  }

 private:
  PictureCalibration() = default;
  bool logX_ = false;
  bool logY_ = false;
  // Warped X = m_[0][0] x + m_[0][1] y + m_[0][2]; warped Y likewise.
  double m_[2][3] = {{1, 0, 0}, {0, 1, 0}};
};

struct CalibrationResult {
  std::optional<PictureCalibration> calibration;
  const char* problem = nullptr;
};

// A turned or sheared picture made upright: resampled (bilinear) so that
// its X axis runs along its rows to the right and its Y axis up its
// columns, at the resolution it had along them, white where the original
// has nothing; with the upright calibration of the new picture. Nothing
// when the calibration is degenerate or the result would be far larger
// than the original.
struct StraightPicture {
  PixelBuffer picture;
  PictureCalibration calibration;
};
std::optional<StraightPicture> StraightenPicture(const PixelBuffer& picture,
                                                 const PictureCalibration& calibration);

// The colour at a position between pixels (their centres at whole numbers),
// mixed from the four around it; white beyond the picture.
Colour SampleBilinear(const PixelBuffer& picture, double px, double py);

}  // namespace tracemont
