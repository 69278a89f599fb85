// Which pixels belong to a curve of a picked colour. Real pictures draw a
// curve with antialiased edges: those pixels are blends of the curve's
// colour with the background, far from the curve's colour in any colour
// space but close to the line between the two. So a pixel matches when its
// CIELAB distance (CIE 1976 delta E) to the nearest blend of the curve's
// colour with the background, at least kMinCoverage of curve, is within the
// tolerance; a grey grid or black text lies far from that line. Colours the
// user excludes (a grid, a legend frame) win every pixel closer to them, or
// to their own blends, than to the curve.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/digit_tracer.h"
#include "base/geometry.h"
#include "base/pixel_buffer.h"

namespace tracemont {

// A colour in CIELAB (D65 white, sRGB primaries).
struct Lab {
  double l = 0, a = 0, b = 0;
};
Lab ToLab(Colour colour);
// CIE 1976 delta E between two 0x00BBGGRR colours.
double DeltaE(Colour a, Colour b);

// What the user picked: the curve's colour, the tolerance, the colours to
// leave out.
struct PickedColour {
  static constexpr double kDefaultTolerance = 12.0;
  static constexpr double kMaxTolerance = 100.0;
  Colour curve = 0;
  double tolerance = kDefaultTolerance;
  std::vector<Colour> excluded;
  friend bool operator==(const PickedColour&, const PickedColour&) = default;
};

// The least share of curve colour a blended edge pixel must hold to count.
inline constexpr double kMinCoverage = 0.4;

// Delta E from `pixel` to the nearest blend of `ink` over `background` that
// holds between kMinCoverage and all of the ink (blends are taken in the
// picture's own sRGB values, as renderers mix them).
double BlendDistance(Colour pixel, Colour ink, Colour background);

// The verdicts of one tracing run, remembered per colour: pictures hold few
// colours (a lossy one some thousands), so each is judged once.
class CurvePixelTest {
 public:
  // A drawing colour's class (the classic rule); `excluded` pixels (within
  // the default tolerance of an excluded colour or its blends) are left out.
  CurvePixelTest(const ColourClass& colours, std::vector<Colour> excluded, Colour background);
  // A picked colour over `background`.
  CurvePixelTest(const PickedColour& picked, Colour background);

  bool Hit(Colour colour) {
    colour &= 0xFFFFFFu;
    Entry& e = cache_[Slot(colour)];
    if (e.key != (colour | kValid)) e = {colour | kValid, Judge(colour)};
    return e.hit;
  }
  // Without the cache (for one-off questions).
  bool Judge(Colour colour) const;

 private:
  static constexpr std::uint32_t kValid = 0x80000000u;
  struct Entry {
    std::uint32_t key = 0;
    bool hit = false;
  };
  static std::size_t Slot(Colour c) { return (c * 2654435761u) >> (32 - kCacheBits); }
  static constexpr int kCacheBits = 14;

  std::optional<ColourClass> class_;
  std::optional<PickedColour> picked_;
  std::vector<Colour> excluded_;
  Colour background_;
  std::vector<Entry> cache_;
};

// The colour most pixels of the rectangle (clipped to the picture) have,
// judged on a sample: the background of a plot. White when there is none.
Colour DominantColour(const PixelBuffer& picture, const PixelRect& rect);

// The colour an eyedropper click at `at` means: of the pixels within
// `radius`, the one farthest (delta E) from the background, so that a click
// beside a thin antialiased line takes the line's full colour. Nothing when
// `at` is outside the picture.
std::optional<Colour> PickCurveColour(const PixelBuffer& picture, Point at, int radius,
                                      Colour background);

// The drawing colour (its command, 32850..32855) nearest to a picked colour:
// the colour of the series made from it.
int NearestColourCommand(Colour colour);

// "#rrggbb" (or "rrggbb") to a colour; nothing when malformed.
std::optional<Colour> ParseHexColour(std::string_view text);
// A colour as "#rrggbb".
std::string HexColour(Colour colour);

}  // namespace tracemont
