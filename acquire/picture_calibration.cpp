/*
 * Builds and applies the maps from picture coordinates to graph values. AxisMap covers one axis as
 * w = a + b·p, where w is the value or its log10, and AxisThrough fits such a map through two
 * reference points, reporting a message when it cannot. PictureCalibration holds a 2×3 affine
 * matrix from (x, y) to both warped values. It is built either from two upright axis maps or by
 * solving through three reference points, and PictureAt inverts it. StraightenPicture uses this
 * matrix to resample a turned picture, via SampleBilinear, onto a grid aligned with the axes, and
 * returns that grid with a new upright calibration.
 */
#include "acquire/picture_calibration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tracemont {

std::optional<double> AxisMap::Warp(double value) const {
  if (!std::isfinite(value)) return std::nullopt;
  if (!logarithmic) return value;
  // Zero and negative values have no log10, so they give nothing.
  if (!(value > 0.0)) return std::nullopt;
  return std::log10(value);
}

// No checks here: a large w on a logarithmic axis overflows pow to infinity.
double AxisMap::Unwarp(double w) const { return logarithmic ? std::pow(10.0, w) : w; }

double AxisMap::Value(double pixel) const { return Unwarp(a + b * pixel); }

std::optional<double> AxisMap::Pixel(double value) const {
  const std::optional<double> w = Warp(value);
  // A zero or non-finite slope cannot be divided by, so it gives nothing.
  if (!w || b == 0.0 || !std::isfinite(b)) return std::nullopt;
  return (*w - a) / b;
}

AxisMapResult AxisThrough(double p1, double v1, double p2, double v2, bool logarithmic) {
  if (!std::isfinite(p1) || !std::isfinite(p2) || !std::isfinite(v1) || !std::isfinite(v2))
    return {std::nullopt, kMsgReferenceNotFinite};
  AxisMap map;
  map.logarithmic = logarithmic;
  const std::optional<double> w1 = map.Warp(v1);
  const std::optional<double> w2 = map.Warp(v2);
  // Non-finite inputs were already rejected above, so a failed warp here can only be a value not
  // above 0 on a logarithmic axis.
  if (!w1 || !w2) return {std::nullopt, kMsgReferenceNotPositive};
  if (*w1 == *w2) return {std::nullopt, kMsgReferenceSameValue};
  if (p1 == p2) return {std::nullopt, kMsgReferenceSamePlace};
  map.b = (*w2 - *w1) / (p2 - p1);
  map.a = *w1 - map.b * p1;
  // Distinct finite inputs can still overflow a or b, or make the slope underflow to 0; these
  // cases are reported as not finite.
  if (!std::isfinite(map.a) || !std::isfinite(map.b) || map.b == 0.0)
    return {std::nullopt, kMsgReferenceNotFinite};
  return {map, nullptr};
}

// Zero off-diagonal terms make Upright() true, so XMap and YMap give back the same a and b.
PictureCalibration PictureCalibration::FromAxes(const AxisMap& x, const AxisMap& y) {
  PictureCalibration c;
  c.logX_ = x.logarithmic;
  c.logY_ = y.logarithmic;
  c.m_[0][0] = x.b;
  c.m_[0][1] = 0.0;
  c.m_[0][2] = x.a;
  c.m_[1][0] = 0.0;
  c.m_[1][1] = y.b;
  c.m_[1][2] = y.a;
  return c;
}

CalibrationResult PictureCalibration::FromThreePoints(const std::array<ReferencePoint, 3>& points,
                                                      bool logX, bool logY) {
  AxisMap warpX, warpY;
  warpX.logarithmic = logX;
  warpY.logarithmic = logY;
  std::array<double, 3> wx{}, wy{};
  for (int i = 0; i < 3; ++i) {
    const ReferencePoint& p = points[static_cast<std::size_t>(i)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {std::nullopt, kMsgReferenceNotFinite};
    const std::optional<double> x = warpX.Warp(p.valueX);
    const std::optional<double> y = warpY.Warp(p.valueY);
    if (!x || !y) {
      const bool finite = std::isfinite(p.valueX) && std::isfinite(p.valueY);
      return {std::nullopt, finite ? kMsgReferenceNotPositive : kMsgReferenceNotFinite};
    }
    wx[static_cast<std::size_t>(i)] = *x;
    wy[static_cast<std::size_t>(i)] = *y;
  }
  // Relative to the first point: solve [dx dy] m = dw for both axes.
  const double dx1 = points[1].x - points[0].x, dy1 = points[1].y - points[0].y;
  const double dx2 = points[2].x - points[0].x, dy2 = points[2].y - points[0].y;
  const double det = dx1 * dy2 - dx2 * dy1;
  // In one line on the picture: the area they span is a sliver of the
  // square of their extent.
  const double extent = std::max({std::abs(dx1), std::abs(dy1), std::abs(dx2), std::abs(dy2)});
  // The test does not depend on scale. Points (0,0), (100,0) and (0,100) give det 10000 against a
  // threshold of 1e-6·100² = 0.01, while three points on one line give 0. The negated comparison
  // also rejects NaN.
  if (!(std::abs(det) > 1e-6 * extent * extent)) return {std::nullopt, kMsgReferenceInLine};
  const double ux1 = wx[1] - wx[0], ux2 = wx[2] - wx[0];
  const double uy1 = wy[1] - wy[0], uy2 = wy[2] - wy[0];
  // In one line in their values: X and Y would not be independent.
  const double valueDet = ux1 * uy2 - ux2 * uy1;
  // The product of the largest change in each warped value, so the threshold scales with both
  // axes' units.
  const double valueExtent =
      std::max(std::abs(ux1), std::abs(ux2)) * std::max(std::abs(uy1), std::abs(uy2));
  if (!(std::abs(valueDet) > 1e-9 * valueExtent)) return {std::nullopt, kMsgReferenceInLine};
  PictureCalibration c;
  c.logX_ = logX;
  c.logY_ = logY;
  // Cramer's rule on [dx1 dy1; dx2 dy2]·(r0, r1) = (w1, w2) gives the two slopes. The constant
  // term then makes the row exact at the first point.
  const auto solve = [&](double w1, double w2, double w0, double* row) {
    row[0] = (w1 * dy2 - w2 * dy1) / det;
    row[1] = (dx1 * w2 - dx2 * w1) / det;
    row[2] = w0 - row[0] * points[0].x - row[1] * points[0].y;
  };
  solve(ux1, ux2, wx[0], c.m_[0]);
  solve(uy1, uy2, wy[0], c.m_[1]);
  // Catches overflow from a determinant that passed the tolerance but is still tiny.
  for (const auto& row : c.m_)
    for (const double v : row)
      if (!std::isfinite(v)) return {std::nullopt, kMsgReferenceNotFinite};
  return {c, nullptr};
}

std::array<double, 2> PictureCalibration::ValueAt(double x, double y) const {
  const double wx = m_[0][0] * x + m_[0][1] * y + m_[0][2];
  const double wy = m_[1][0] * x + m_[1][1] * y + m_[1][2];
  return {logX_ ? std::pow(10.0, wx) : wx, logY_ ? std::pow(10.0, wy) : wy};
}

std::optional<std::array<double, 2>> PictureCalibration::PictureAt(double valueX,
                                                                   double valueY) const {
  AxisMap ax, ay;
  ax.logarithmic = logX_;
  ay.logarithmic = logY_;
  const std::optional<double> wx = ax.Warp(valueX);
  const std::optional<double> wy = ay.Warp(valueY);
  if (!wx || !wy) return std::nullopt;
  // Inverts the 2×2 part by Cramer's rule after subtracting the constants. With rows (0.05, 0, −5)
  // and (0, −0.1, 20), values (5, 10) give rx = 10, ry = −10 and det = −0.005, hence position
  // (200, 100).
  const double det = m_[0][0] * m_[1][1] - m_[0][1] * m_[1][0];
  if (det == 0.0 || !std::isfinite(det)) return std::nullopt;
  const double rx = *wx - m_[0][2], ry = *wy - m_[1][2];
  return std::array<double, 2>{(rx * m_[1][1] - ry * m_[0][1]) / det,
                               (m_[0][0] * ry - m_[1][0] * rx) / det};
}

double PictureCalibration::TurnDegrees() const {
  // Along the X axis Y keeps its value: the direction (m11, -m10) in
  // picture coordinates, pointing where X grows.
  double dx = m_[1][1], dy = -m_[1][0];
  // (m11, −m10) is orthogonal to Y's gradient (m10, m11). It is flipped when its dot product with
  // X's gradient is negative: for an upright map with m00 = 0.05 and m11 = −0.1 it becomes (0.1,
  // 0), and the angle is 0.
  if (dx * m_[0][0] + dy * m_[0][1] < 0) {
    dx = -dx;
    dy = -dy;
  }
  // y grows downwards: a turn counterclockwise as seen raises the far end.
  return std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
}

// Nothing for a turned or sheared calibration, where x alone does not give X.
std::optional<AxisMap> PictureCalibration::XMap() const {
  if (!Upright()) return std::nullopt;
  return AxisMap{logX_, m_[0][2], m_[0][0]};
}

std::optional<AxisMap> PictureCalibration::YMap() const {
  if (!Upright()) return std::nullopt;
  return AxisMap{logY_, m_[1][2], m_[1][1]};
}

std::optional<StraightPicture> StraightenPicture(const PixelBuffer& picture,
                                                 const PictureCalibration& c) {
  if (picture.IsEmpty()) return std::nullopt;
  const auto m = c.Affine();
  const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (!(std::abs(det) > 0) || !std::isfinite(det)) return std::nullopt;
  // Pixels per unit of each warped value along its own axis.
  const double sx = std::hypot(m[1][0], m[1][1]) / std::abs(det);
  const double sy = std::hypot(m[0][0], m[0][1]) / std::abs(det);
  // An affine map reaches its extremes over a rectangle at the corners, so the four corners bound
  // the warped ranges.
  double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
  for (const double px : {0.0, double(picture.width)})
    for (const double py : {0.0, double(picture.height)}) {
      const double wx = m[0][0] * px + m[0][1] * py + m[0][2];
      const double wy = m[1][0] * px + m[1][1] * py + m[1][2];
      xLow = std::min(xLow, wx);
      xHigh = std::max(xHigh, wx);
      yLow = std::min(yLow, wy);
      yHigh = std::max(yHigh, wy);
    }
  const double width = std::ceil(sx * (xHigh - xLow)), height = std::ceil(sy * (yHigh - yLow));
  const double original = double(picture.width) * picture.height;
  // Rejects NaN sizes and any result over four times the original's pixels plus 64, which a strong
  // shear could produce.
  if (!(width >= 1) || !(height >= 1) || width * height > 4 * original + 64) return std::nullopt;
  StraightPicture out{
      PixelBuffer::Filled(static_cast<int>(width), static_cast<int>(height)),
      PictureCalibration::FromAxes({c.LogX(), xLow, 1 / sx}, {c.LogY(), yHigh, -1 / sy})};
  for (int j = 0; j < out.picture.height; ++j)
    for (int i = 0; i < out.picture.width; ++i) {
      // Warped values at the centre of output pixel (i, j), with the affine constants subtracted,
      // ready for the inverse below.
      const double wx = xLow + (i + 0.5) / sx - m[0][2];
      const double wy = yHigh - (j + 0.5) / sy - m[1][2];
      // The original's position, its pixel centres at whole numbers.
      const double px = (m[1][1] * wx - m[0][1] * wy) / det - 0.5;
      const double py = (m[0][0] * wy - m[1][0] * wx) / det - 0.5;
      out.picture.At(i, j) = SampleBilinear(picture, px, py);
    }
  return out;
}

Colour SampleBilinear(const PixelBuffer& picture, double px, double py) {
  const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
  constexpr Colour kWhite = 0xFFFFFF;
  // Allowing x0 = −1 lets positions within a pixel of the left or top edge blend with white rather
  // than being cut off; anything further out is plain white.
  if (!(x0 >= -1 && y0 >= -1 && x0 < picture.width && y0 < picture.height)) return kWhite;
  const double fx = px - x0, fy = py - y0;
  const auto at = [&](int x, int y) { return picture.Contains(x, y) ? picture.At(x, y) : kWhite; };
  const auto channel = [](Colour colour, int shift) { return double((colour >> shift) & 0xFF); };
  const Colour a = at(x0, y0), b = at(x0 + 1, y0), d = at(x0, y0 + 1), e = at(x0 + 1, y0 + 1);
  Colour mixed = 0;
  // Only the bytes at shifts 0, 8 and 16 are mixed, so bits above 23 of the result stay 0. Each
  // mix weighs the four corners with weights that sum to 1, so the rounded value stays within
  // 0..255.
  for (const int shift : {0, 8, 16}) {
    const double v = (1 - fy) * ((1 - fx) * channel(a, shift) + fx * channel(b, shift)) +
                     fy * ((1 - fx) * channel(d, shift) + fx * channel(e, shift));
    mixed |= static_cast<Colour>(std::lround(v)) << shift;
  }
  return mixed;
}

}  // namespace tracemont
