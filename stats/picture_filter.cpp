/*
 * Applies whole-picture filters to a pixel buffer. PictureFilterOf maps a stored integer to a
 * filter, and values outside 0..5 become kNone. ApplyPictureFilter runs either a 3 x 3
 * neighbourhood pass (blur, sharpen) or a per-pixel pass (contrast, grey, invert). Each pass
 * splits pixels into red, green and blue and clamps the results back to 0..255.
 */
#include "stats/picture_filter.h"

#include <algorithm>
#include <array>

namespace tracemont {
namespace {

std::array<int, 3> Channels(Colour c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

Colour FromChannels(const std::array<int, 3>& c) {
  return Rgb(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
}

// The 3 x 3 neighbourhood filters read a copy and write interior pixels.
template <class Combine>
void Neighbourhood(PixelBuffer& buffer, Combine combine) {
  if (buffer.width < 3 || buffer.height < 3) return;
  // Neighbours come from the copy, so pixels already written in this pass do not feed later ones.
  // The outer rows and columns are left as they were.
  const PixelBuffer source = buffer;
  for (int y = 1; y + 1 < buffer.height; ++y) {
    for (int x = 1; x + 1 < buffer.width; ++x) {
      std::array<int, 3> around{};
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          if (dx == 0 && dy == 0) continue;
          const auto c = Channels(source.At(x + dx, y + dy));
          for (std::size_t k = 0; k < 3; ++k) around[k] += c[k];
        }
      const auto centre = Channels(source.At(x, y));
      std::array<int, 3> out{};
      for (std::size_t k = 0; k < 3; ++k) out[k] = combine(centre[k], around[k]);
      buffer.At(x, y) = FromChannels(out);
    }
  }
}

template <class PerChannel>
void EachChannel(PixelBuffer& buffer, PerChannel f) {
  for (Colour& pixel : buffer.pixels) {
    auto c = Channels(pixel);
    for (int& v : c) v = f(v);
    pixel = FromChannels(c);
  }
}

}  // namespace

PictureFilter PictureFilterOf(int value) {
  return value >= 0 && value <= 5 ? static_cast<PictureFilter>(value) : PictureFilter::kNone;
}

void ApplyPictureFilter(PixelBuffer& buffer, PictureFilter filter) {
  switch (filter) {
    case PictureFilter::kNone:
      return;
    case PictureFilter::kBlur:
      // The mean of all nine pixels. Example: a centre of 90 with neighbours summing to 720 gives
      // 810 / 9 = 90.
      Neighbourhood(buffer, [](int centre, int around) { return (centre + around) / 9; });
      return;
    case PictureFilter::kSharpen:
      // Twice the centre minus the neighbours' mean. Example: a centre of 100 with every neighbour
      // at 60 gives 140; a negative result is clamped to 0 by FromChannels.
      Neighbourhood(buffer, [](int centre, int around) { return std::min(255, 2 * centre - around / 8); });
      return;
    case PictureFilter::kContrast:
      EachChannel(buffer, [](int c) {
        // Channels from 128 up are scaled by 1.2 (200 becomes 240) and lower ones by 5/6 (120
        // becomes 100), which spreads values away from the middle.
        return c >= 128 ? std::min(255, static_cast<int>(1.2 * c)) : static_cast<int>(c * 0.8333333333333334);
      });
      return;
    case PictureFilter::kGrey:
      for (Colour& pixel : buffer.pixels) {
        // The weights sum to 1, so a grey result stays within 0..255.
        const int g = static_cast<int>(0.33 * RedOf(pixel) + 0.56 * GreenOf(pixel) + 0.11 * BlueOf(pixel));
        pixel = Rgb(g, g, g);
      }
      return;
    case PictureFilter::kInvert:
      EachChannel(buffer, [](int c) { return 255 - c; });
      return;
  }
}

}  // namespace tracemont
