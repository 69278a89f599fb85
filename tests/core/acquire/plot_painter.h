// Draws plot-like test pictures with antialiasing, as plotting programs do:
// lines are painted with their coverage (4 x 4 samples per pixel) blended
// over what is there. Used by the tracing tests and the digitizing
// benchmark, so that neither depends on any outside picture.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/pixel_buffer.h"

namespace tracemont::testing {

struct Vertex {
  double x, y;
};

class PlotPainter {
 public:
  PlotPainter(int width, int height, Colour background = Rgb(255, 255, 255))
      : picture_(PixelBuffer::Filled(width, height, background)) {}

  const PixelBuffer& Picture() const { return picture_; }
  PixelBuffer& Picture() { return picture_; }

  // A polyline `width` pixels wide (pixel centres at .5).
  void Polyline(const std::vector<Vertex>& line, double width, Colour ink) {
    if (line.empty()) return;
    double x0 = line[0].x, x1 = x0, y0 = line[0].y, y1 = y0;
    for (const Vertex& v : line) {
      x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    const int left = std::max(0, static_cast<int>(x0 - width) - 1);
    const int right = std::min(picture_.width - 1, static_cast<int>(x1 + width) + 1);
    const int top = std::max(0, static_cast<int>(y0 - width) - 1);
    const int bottom = std::min(picture_.height - 1, static_cast<int>(y1 + width) + 1);
    if (left > right || top > bottom) return;
    const int w = right - left + 1;
    std::vector<float> cover(static_cast<std::size_t>(w) * (bottom - top + 1), 0.f);
    const double half = width / 2;
    for (std::size_t s = 0; s + 1 < line.size() || (line.size() == 1 && s == 0); ++s) {
      const Vertex a = line[s], b = line.size() == 1 ? line[s] : line[s + 1];
      const int sx0 = std::max(left, static_cast<int>(std::min(a.x, b.x) - half) - 1);
      const int sx1 = std::min(right, static_cast<int>(std::max(a.x, b.x) + half) + 1);
      const int sy0 = std::max(top, static_cast<int>(std::min(a.y, b.y) - half) - 1);
      const int sy1 = std::min(bottom, static_cast<int>(std::max(a.y, b.y) + half) + 1);
      for (int y = sy0; y <= sy1; ++y) {
        for (int x = sx0; x <= sx1; ++x) {
          int inside = 0;
          for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
              if (SegmentDistance(x + (i + 0.5) / 4, y + (j + 0.5) / 4, a, b) <= half) ++inside;
          float& c = cover[static_cast<std::size_t>(y - top) * w + (x - left)];
          c = std::max(c, inside / 16.f);
        }
      }
    }
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        Blend(x, y, ink, cover[static_cast<std::size_t>(y - top) * w + (x - left)]);
  }

  void Segment(double x0, double y0, double x1, double y1, double width, Colour ink) {
    Polyline({{x0, y0}, {x1, y1}}, width, ink);
  }

  // The curve y = f(x) from x0 to x1, sampled every half pixel.
  std::vector<Vertex> Curve(const std::function<double(double)>& f, double x0, double x1, double width,
                            Colour ink) {
    std::vector<Vertex> line;
    for (double x = x0; x <= x1 + 1e-9; x += 0.5) line.push_back({x, f(x)});
    Polyline(line, width, ink);
    return line;
  }

  void Fill(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) picture_.Set(x, y, c);
  }

  // Grid lines every `step` pixels, one pixel wide.
  void Grid(int step, Colour c) {
    for (int x = step; x < picture_.width; x += step) Fill(x, 0, x + 1, picture_.height, c);
    for (int y = step; y < picture_.height; y += step) Fill(0, y, picture_.width, y + 1, c);
  }

  // Words as a plotting program's text looks to a tracer: antialiased
  // strokes the size of letters (each character a few strokes).
  void Text(double x, double y, const std::string& text, double size, Colour ink) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const double cx = x + i * size * 0.6;
      const unsigned k = static_cast<unsigned char>(text[i]);
      Segment(cx, y, cx, y - size, size / 9, ink);
      if (k % 2) Segment(cx, y - size, cx + size * 0.45, y - size * 0.5, size / 9, ink);
      if (k % 3) Segment(cx, y - size * 0.5, cx + size * 0.45, y, size / 9, ink);
      if (k % 5 == 0) Segment(cx, y, cx + size * 0.45, y, size / 9, ink);
    }
  }

 private:
  static double SegmentDistance(double px, double py, Vertex a, Vertex b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
  }

  void Blend(int x, int y, Colour ink, double a) {
    if (a <= 0 || !picture_.Contains(x, y)) return;
    const Colour old = picture_.At(x, y);
    const auto mix = [a](int o, int n) { return static_cast<int>(std::lround(o + a * (n - o))); };
    picture_.At(x, y) = Rgb(mix(RedOf(old), RedOf(ink)), mix(GreenOf(old), GreenOf(ink)),
                            mix(BlueOf(old), BlueOf(ink)));
  }

  PixelBuffer picture_;
};

// Distance in pixels from a traced point (pixel indices; the pixel's centre
// is half a pixel further) to a drawn polyline.
inline double DistanceToLine(Point p, const std::vector<Vertex>& line) {
  double best = 1e300;
  const double px = p.x + 0.5, py = p.y + 0.5;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vertex a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)));
  }
  return best;
}

}  // namespace tracemont::testing
