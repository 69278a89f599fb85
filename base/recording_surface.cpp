/*
 * Records each drawing call as a RecordedOp. The op holds the call's geometry plus the pen, brush,
 * brush origin, font, text colour and smoothing in effect at that moment. After KeepPixels it also
 * holds a device-sized pixel page of the clip box, which ReadPixels copies out of and WritePixels
 * copies into. Plot units map to device pixels at 100 per inch, with y flipped. Text extents are
 * estimated, not measured.
 */
#include "base/recording_surface.h"

#include <algorithm>

namespace tracemont {

// Integer division truncates toward zero. At 96 pixels per inch, plot (150, 150) gives (144, -144)
// and (1, 1) gives (0, 0).
Point RecordingSurface::ToDevice(Point plot) const {
  // 100 plot units per inch, device y grows downwards.
  return {plot.x * ppi_ / 100, -plot.y * ppi_ / 100};
}

void RecordingSurface::KeepPixels(Colour background) {
  // Because device y is flipped, the plot's left-top corner becomes the device's top-left, so b -
  // a is the page size when top lies above bottom.
  const Point a = ToDevice({clip_.left, clip_.top});
  const Point b = ToDevice({clip_.right, clip_.bottom});
  // A clip with no device area gives an empty page. ReadPixels then always finds no overlap.
  pixels_ = PixelBuffer::Filled(b.x - a.x, b.y - a.y, background);
  pixels_.origin = a;
  keepPixels_ = true;
}

std::optional<PixelBuffer> RecordingSurface::ReadPixels(const Rect& area) {
  if (!keepPixels_) return std::nullopt;
  const Rect n = area.Normalized();
  const Point a = ToDevice({n.left, n.top});
  const Point b = ToDevice({n.right, n.bottom});
  // The requested area is intersected with the kept page, so only pixels that exist are copied.
  const int left = std::max(a.x, pixels_.origin.x);
  const int top = std::max(a.y, pixels_.origin.y);
  const int right = std::min(b.x, pixels_.origin.x + pixels_.width);
  const int bottom = std::min(b.y, pixels_.origin.y + pixels_.height);
  if (right <= left || bottom <= top) return std::nullopt;
  // Every pixel of the white fill is overwritten by the loop below.
  PixelBuffer copy = PixelBuffer::Filled(right - left, bottom - top);
  copy.origin = {left, top};
  for (int y = 0; y < copy.height; ++y)
    for (int x = 0; x < copy.width; ++x)
      copy.At(x, y) = pixels_.At(left - pixels_.origin.x + x, top - pixels_.origin.y + y);
  return copy;
}

void RecordingSurface::WritePixels(const PixelBuffer& buffer) {
  if (!keepPixels_) return;
  for (int y = 0; y < buffer.height; ++y) {
    // The buffer is placed by its own device origin, so a buffer from ReadPixels goes back where
    // it came from. Pixels off the page are dropped.
    const int py = buffer.origin.y + y - pixels_.origin.y;
    if (py < 0 || py >= pixels_.height) continue;
    for (int x = 0; x < buffer.width; ++x) {
      const int px = buffer.origin.x + x - pixels_.origin.x;
      if (px >= 0 && px < pixels_.width) pixels_.At(px, py) = buffer.At(x, y);
    }
  }
}

Colour RecordingSurface::PixelAt(Point plot) const {
  const Point d = ToDevice(plot);
  const int x = d.x - pixels_.origin.x;
  const int y = d.y - pixels_.origin.y;
  // The high byte is nonzero, so the value cannot be a 0x00BBGGRR colour.
  if (x < 0 || y < 0 || x >= pixels_.width || y >= pixels_.height) return 0xFFFFFFFF;
  return pixels_.At(x, y);
}

// The reference points into ops_ and lasts only until the next Record grows the vector. Callers
// fill in the op at once.
RecordedOp& RecordingSurface::Record(RecordedOp::Kind kind) {
  RecordedOp op{};
  op.kind = kind;
  op.pen = CurrentPen();
  op.brush = CurrentBrush();
  op.brushOrigin = BrushOrigin();
  op.font = CurrentFont();
  op.textColour = TextColour();
  op.smooth = SmoothLines();
  ops_.push_back(std::move(op));
  return ops_.back();
}

void RecordingSurface::Polyline(std::span<const Point> points) {
  Record(RecordedOp::Kind::Polyline).points.assign(points.begin(), points.end());
}

void RecordingSurface::Polygon(std::span<const Point> points) {
  Record(RecordedOp::Kind::Polygon).points.assign(points.begin(), points.end());
}

void RecordingSurface::Rectangle(const Rect& r) { Record(RecordedOp::Kind::Rectangle).rect = r; }

// The corner sizes are not recorded.
void RecordingSurface::RoundRect(const Rect& r, int, int) {
  Record(RecordedOp::Kind::RoundRect).rect = r;
}

void RecordingSurface::Ellipse(const Rect& box) { Record(RecordedOp::Kind::Ellipse).rect = box; }

void RecordingSurface::FillRegion(const Region& region, const Brush& brush) {
  RecordedOp& op = Record(RecordedOp::Kind::FillRegion);
  op.region = region;
  // The brush passed in replaces the current brush that Record stored.
  op.brush = brush;
}

// The frame width and height are not recorded.
void RecordingSurface::FrameRegion(const Region& region, const Brush& brush, int, int) {
  RecordedOp& op = Record(RecordedOp::Kind::FrameRegion);
  op.region = region;
  op.brush = brush;
}

// The alignment is not recorded. Only the anchor point and the text are kept.
void RecordingSurface::Text(Point at, std::string_view utf8, HAlign, VAlign) {
  RecordedOp& op = Record(RecordedOp::Kind::Text);
  op.points = {at};
  op.text = std::string(utf8);
}

Size RecordingSurface::TextExtent(std::string_view utf8) {
  // A fixed-pitch estimate: half the font height per character.
  const int h = std::max(1, CurrentFont().height);
  // This counts bytes, so a multi-byte UTF-8 character counts more than once. With height 20,
  // "abc" gives 30 x 20. A font height of zero or less counts as 1.
  return {static_cast<int>(utf8.size()) * h / 2, h};
}

void RecordingSurface::GradientTriangle(const GradientVertex& a, const GradientVertex& b,
                                        const GradientVertex& c) {
  Record(RecordedOp::Kind::GradientTriangle).points = {a.at, b.at, c.at};
}

void RecordingSurface::DrawPicture(const Picture&, const Rect& dest) {
  Record(RecordedOp::Kind::Picture).rect = dest;
}

std::size_t RecordingSurface::Count(RecordedOp::Kind kind) const {
  // A linear scan over every recorded op.
  return static_cast<std::size_t>(
      std::count_if(ops_.begin(), ops_.end(), [kind](const RecordedOp& op) { return op.kind == kind; }));
}

}  // namespace tracemont
