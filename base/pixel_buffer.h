// A plain picture of 0x00BBGGRR pixels, row by row from the top-left
// corner: what digitizing traces and what the density's working copy of a
// surface holds, so that both are computed and tested without any platform.
#pragma once

#include <cstdint>
#include <vector>

#include "base/geometry.h"

namespace tracemont {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;  // width x height values
  // Where pixel (0, 0) lies on the device it was read from.
  Point origin;

  // A buffer of the given size in one colour (white unless given);
  // negative sizes give an empty buffer.
  static PixelBuffer Filled(int width, int height, Colour colour = Rgb(255, 255, 255)) {
    PixelBuffer buffer;
    if (width <= 0 || height <= 0) return buffer;
    buffer.width = width;
    buffer.height = height;
    buffer.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
    return buffer;
  }
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // The pixel at (x, y); the caller checks Contains.
  Colour At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void Set(int x, int y, Colour c) {
    if (Contains(x, y)) pixels[static_cast<std::size_t>(y) * width + x] = c;
  }
};

}  // namespace tracemont
