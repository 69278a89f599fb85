/*
 * Converts colours to CIELAB via a cached sRGB-to-linear table, then measures CIE 1976 delta E
 * between them. BlendDistance places a pixel on the sRGB segment from background to ink and
 * measures its Lab distance to the nearest allowed blend. CurvePixelTest::Judge runs this test
 * against either a colour class or a picked colour, and excluded colours can veto a match; Hit
 * caches those verdicts per colour. The remaining functions sample a plot's dominant colour, pick
 * an eyedropper colour, map a colour to the nearest drawing command, and read or write "#rrggbb".
 */
#include "acquire/curve_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "base/colours.h"

namespace tracemont {
namespace {

// sRGB value (0..255) to linear light, once per value.
const std::array<double, 256>& LinearTable() {
  // Built on the first call only; a function-local static is initialised once, even with
  // concurrent callers.
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

double LabF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  // Below kEpsilon the cube root gives way to a straight segment that meets it at the threshold,
  // so f stays continuous.
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

Lab LabOfLinear(double r, double g, double b) {
  // sRGB primaries to XYZ, relative to the D65 white.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  // Y needs no division because the D65 white's Y is 1.
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const double fx = LabF(x), fy = LabF(y), fz = LabF(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double Linear(double srgb255) {
  // Unlike the table, this takes fractional channel values, such as blends computed in doubles,
  // and clamps them into 0..255 first.
  const double c = std::clamp(srgb255, 0.0, 255.0) / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Distance(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

}  // namespace

Lab ToLab(Colour colour) {
  const auto& lin = LinearTable();
  return LabOfLinear(lin[RedOf(colour)], lin[GreenOf(colour)], lin[BlueOf(colour)]);
}

double DeltaE(Colour a, Colour b) { return Distance(ToLab(a), ToLab(b)); }

double BlendDistance(Colour pixel, Colour ink, Colour background) {
  const double p[3] = {double(RedOf(pixel)), double(GreenOf(pixel)), double(BlueOf(pixel))};
  const double i[3] = {double(RedOf(ink)), double(GreenOf(ink)), double(BlueOf(ink))};
  const double g[3] = {double(RedOf(background)), double(GreenOf(background)),
                       double(BlueOf(background))};
  // The share of ink whose blend lies nearest the pixel in sRGB values,
  // kept between the least coverage that counts and full ink.
  double along = 0, length = 0;
  for (int k = 0; k < 3; ++k) {
    along += (i[k] - g[k]) * (p[k] - g[k]);
    length += (i[k] - g[k]) * (i[k] - g[k]);
  }
  // The share is the projection of pixel minus background onto ink minus background. For example,
  // ink (255,0,0) over white with pixel (255,128,128) gives along 64770 and length 130050, so
  // share is about 0.498. A pixel equal to the background projects to 0 and is raised to
  // kMinCoverage. When ink equals background, length is 0 and share is 1.
  const double share = length > 0 ? std::clamp(along / length, kMinCoverage, 1.0) : 1.0;
  const Lab blend = LabOfLinear(Linear(g[0] + share * (i[0] - g[0])), Linear(g[1] + share * (i[1] - g[1])),
                                Linear(g[2] + share * (i[2] - g[2])));
  return Distance(ToLab(pixel), blend);
}

CurvePixelTest::CurvePixelTest(const ColourClass& colours, std::vector<Colour> excluded, Colour background)
    : class_(colours), excluded_(std::move(excluded)), background_(background & 0xFFFFFFu),
      cache_(std::size_t{1} << kCacheBits) {}

CurvePixelTest::CurvePixelTest(const PickedColour& picked, Colour background)
    : picked_(picked), excluded_(picked.excluded), background_(background & 0xFFFFFFu),
      cache_(std::size_t{1} << kCacheBits) {}

bool CurvePixelTest::Judge(Colour colour) const {
  // Masks off the top byte so comparisons with the masked background and cache keys use only the
  // 24 colour bits.
  colour &= 0xFFFFFFu;
  if (class_) {
    if (!class_->Accepts(colour)) return false;
    return std::none_of(excluded_.begin(), excluded_.end(), [&](Colour e) {
      return BlendDistance(colour, e, background_) <= PickedColour::kDefaultTolerance;
    });
  }
  // The background itself never belongs to a curve, whatever the tolerance.
  if (colour == background_ && (picked_->curve & 0xFFFFFFu) != background_) return false;
  const double own = BlendDistance(colour, picked_->curve, background_);
  if (own > picked_->tolerance) return false;
  // An excluded colour wins ties: a pixel exactly as close to an excluded blend as to the curve's
  // is rejected.
  return std::none_of(excluded_.begin(), excluded_.end(),
                      [&](Colour e) { return BlendDistance(colour, e, background_) <= own; });
}

Colour DominantColour(const PixelBuffer& picture, const PixelRect& rect) {
  const int x0 = std::max(0, std::min(rect.left, rect.right));
  const int x1 = std::min(picture.width, std::max(rect.left, rect.right));
  const int y0 = std::max(0, std::min(rect.top, rect.bottom));
  const int y1 = std::min(picture.height, std::max(rect.top, rect.bottom));
  // An empty or fully clipped rectangle yields white.
  if (x0 >= x1 || y0 >= y1) return Rgb(255, 255, 255);
  // About 64 thousand samples on a regular lattice whatever the size.
  const std::int64_t area = std::int64_t{x1 - x0} * (y1 - y0);
  // The stride keeps the lattice near 65536 points; a 1024x1024 area gives sqrt(16) = 4, so
  // 256x256 samples.
  const int stride = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(area) / 65536.0)));
  std::unordered_map<Colour, int> counts;
  for (int y = y0; y < y1; y += stride)
    for (int x = x0; x < x1; x += stride) ++counts[picture.At(x, y) & 0xFFFFFFu];
  Colour best = Rgb(255, 255, 255);
  int most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most || (n == most && colour > best)) best = colour, most = n;
  return best;
}

std::optional<Colour> PickCurveColour(const PixelBuffer& picture, Point at, int radius, Colour background) {
  if (!picture.Contains(at.x, at.y)) return std::nullopt;
  Colour best = picture.At(at.x, at.y) & 0xFFFFFFu;
  // The clicked pixel stays chosen unless a neighbour is farther by more than 1e-9; among equally
  // far neighbours the first in scan order wins.
  double farthest = DeltaE(best, background);
  const Lab ground = ToLab(background);
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      // Only pixels inside the disc of the given radius, and inside the picture, are considered.
      if (dx * dx + dy * dy > radius * radius || !picture.Contains(at.x + dx, at.y + dy)) continue;
      const Colour c = picture.At(at.x + dx, at.y + dy) & 0xFFFFFFu;
      const double d = Distance(ToLab(c), ground);
      if (d > farthest + 1e-9) best = c, farthest = d;
    }
  }
  return best;
}

int NearestColourCommand(Colour colour) {
  // Greys by their lightness; colours by their hue, since the drawing
  // colours differ from plotting programs' palettes mostly in lightness.
  const Lab lab = ToLab(colour);
  // Chroma under 15 counts as grey, split by lightness at 50.
  if (std::hypot(lab.a, lab.b) < 15.0) return lab.l < 50.0 ? cmd::kBlackPoints : cmd::kGrayPoints;
  const double hue = std::atan2(lab.b, lab.a);
  int best = cmd::kBlackPoints;
  double nearest = 1e300;
  for (const int command : {cmd::kRedPoints, cmd::kGreenPoints, cmd::kBluePoints, cmd::kBrownPoints}) {
    const Lab other = ToLab(LineColourOfCommand(command));
    // std::remainder with 2π wraps the hue difference into [-π, π], so hues at 350° and 10° are
    // 20° apart, not 340°.
    const double d = std::abs(std::remainder(hue - std::atan2(other.b, other.a), 2 * M_PI));
    if (d < nearest) best = command, nearest = d;
  }
  return best;
}

std::optional<Colour> ParseHexColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint32_t rgb = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    // Each hex digit shifts in four bits, so after six digits rgb holds red in bits 16..23 and
    // blue in bits 0..7.
    rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
  }
  return Rgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

std::string HexColour(Colour colour) {
  char text[8];
  // The buffer fits '#', six hex digits and the terminating NUL.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(colour), GreenOf(colour), BlueOf(colour));
  return text;
}

}  // namespace tracemont
