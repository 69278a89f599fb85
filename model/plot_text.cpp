/*
 * Lays out and draws a commentary: a text tied to an anchor point, shown either in a callout box
 * or one character at a time along a hand-drawn path. Layout builds callout points 0..7 from the
 * anchor, the text's lines and character metrics, which come from one process-wide font slot
 * guarded by a mutex. The setters store a field, call Layout and then FinishEdit. AddPoint extends
 * the path after the callout points. Draw picks box or path by drawText and reads whatever outline
 * Layout or AddPoint left.
 */
#include "model/plot_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <optional>

#include "base/cp1251.h"

namespace tracemont {
namespace {

// Outline coordinates stay within this range, so that sums of a coordinate,
// a box size and a margin cannot overflow an int.
constexpr std::int64_t kCoordLimit = 1'000'000'000;
// Ceiling on the character height and width that CharMetricsOf returns.
constexpr int kMetricLimit = 100'000'000;

// Fill of the shadow rectangle on screens.
constexpr Colour kButtonShadow = Rgb(160, 160, 160);
// Fill of the shadow polygon when the surface is a printer.
constexpr Colour kGreyStockBrush = Rgb(128, 128, 128);

// Clamps into ±kCoordLimit before narrowing to int, so 3e9 becomes 1e9.
int Coord(std::int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// Truncates toward zero. NaN gives 0, and the clamp keeps infinities and huge values inside int64,
// so 1e30 gives 4e18.
std::int64_t TruncTo64(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -4.0e18, 4.0e18));
}

// The mutex guards metrics against concurrent set, clear and read.
struct FontMetricsSlot {
  std::mutex mutex;
  std::optional<std::pair<int, int>> metrics;  // average width, height
};

// A function-local static is built on first use, whatever the static initialisation order.
FontMetricsSlot& Slot() {
  static FontMetricsSlot slot;
  return slot;
}

}  // namespace

void SetDisplayFontMetrics(int averageWidth, int height) {
  std::lock_guard lock(Slot().mutex);
  Slot().metrics = std::make_pair(averageWidth, height);
}

void ClearDisplayFontMetrics() {
  std::lock_guard lock(Slot().mutex);
  Slot().metrics.reset();
}

// Reads under the setters' lock, so width and height always come from the same call. For example,
// metrics 8 and 16 give 0.5.
double CharWidthRatio() {
  std::lock_guard lock(Slot().mutex);
  if (!Slot().metrics) return 0.5;
  const auto [width, height] = *Slot().metrics;
  if (height == 0) return 1.0;
  const double r = static_cast<double>(width) / height;
  return r < 0 ? 0.0 : r;
}

// With size 50 and ratio 0.5: 500/25.4 = 19.68 gives ch 19, and 250/25.4 = 9.84 gives cw 9.
CharMetrics CharMetricsOf(int textSize, double ratio) {
  const auto clampMetric = [](double v) {
    // Written as !(v > 0) so that negative values and NaN (for example from a NaN ratio) both give
    // 0.
    if (!(v > 0)) return 0;
    return static_cast<int>(std::min(v, static_cast<double>(kMetricLimit)));
  };
  return {clampMetric(textSize * 10.0 / 25.4), clampMetric(textSize * ratio * 10.0 / 25.4)};
}

CPlotText::CPlotText(Point anchor_, int source_)
    : CPlotVal(cmd::kBlackPoints, source_),
      anchor{Coord(anchor_.x), Coord(anchor_.y)} {
  font.clipPrecision = 16;
}

// A stored position outside kUpperLeft..kLowerLeft, such as 7 or -1, counts as upper left, so the
// switch in Layout always matches a case.
int CPlotText::EffectivePosition() const {
  return position >= kUpperLeft && position <= kLowerLeft ? position : kUpperLeft;
}

// Splits at each LF. "a\r\nb\n" gives "a", "b" and a final empty line, because text after the last
// LF is always pushed.
void CPlotText::RebuildLines() {
  lines_.clear();
  if (text.empty()) return;
  std::size_t start = 0;
  for (;;) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string::npos) {
      lines_.push_back(text.substr(start));
      return;
    }
    // The line ends before its carriage return; a bare line feed drops nothing.
    std::size_t end = feed;
    if (end > start && text[end - 1] == '\r') --end;
    lines_.push_back(text.substr(start, end - start));
    start = feed + 1;
  }
}

// Only a CR directly followed by LF becomes a space; a lone CR or LF stays. "ab\r\ncd" gives "ab
// cd", one character per path point.
std::string CPlotText::PathText() const {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out.push_back(' ');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

void CPlotText::Layout() {
  RebuildLines();
  // Before the first SetText there are no callout points, so only the lines are rebuilt.
  if (outline_.size() < static_cast<std::size_t>(kCalloutPoints)) return;

  const CharMetrics m = Metrics();
  const std::int64_t ch = m.height;
  const std::int64_t cw = m.width;
  std::size_t longest = 0;
  for (const std::string& line : lines_) longest = std::max(longest, Utf8Length(line));
  // The longest line is counted in UTF-8 characters, not bytes, and three more columns are added
  // as room.
  const auto cols = static_cast<std::int64_t>(longest) + 3;
  const auto rows = static_cast<std::int64_t>(lines_.size());
  const int pos = EffectivePosition();

  std::int64_t w = 0;
  std::int64_t h = 0;
  // Centred: the extent of the rotated text block, |a cos| + |b sin| by |b cos| + |a sin|. At 90
  // degrees, width and height swap.
  if (pos == kCentred) {
    const double a = static_cast<double>(cols * cw);
    const double b = static_cast<double>(rows * ch);
    const double rad = angle * 3.14159 / 180;
    w = TruncTo64(std::fabs(a * std::cos(rad)) + std::fabs(b * std::sin(rad)));
    h = TruncTo64(std::fabs(b * std::cos(rad)) + std::fabs(a * std::sin(rad)));
  } else {
    // Other positions add 20%. For example, 10 columns of cw 9 give a width of 108.
    w = TruncTo64(static_cast<double>(cols * cw) * 1.2);
    h = TruncTo64(static_cast<double>(rows * ch) * 1.2);
  }
  // With the size capped, the sums for the edges stay far inside int64 before Coord clamps them.
  w = std::min(w, kCoordLimit);
  h = std::min(h, kCoordLimit);

  const std::int64_t x = anchor.x;
  const std::int64_t y = anchor.y;
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  // Left positions end at the anchor's x, right ones start there. Upper positions put the lower
  // edge at y + ch, and lower positions put the upper edge at y − ch. Centred puts the anchor in
  // the middle.
  switch (pos) {
    case kUpperLeft: dx = -w; dy = ch; break;
    case kUpperRight: dx = 0; dy = ch; break;
    case kCentred: dx = -(w / 2); dy = -(h / 2); break;
    case kLowerRight: dx = 0; dy = -(ch + h); break;
    case kLowerLeft: dx = -w; dy = -(ch + h); break;
  }
  const std::int64_t left = x + dx;
  const std::int64_t right = left + w;
  const std::int64_t lower = y + dy;
  const std::int64_t upper = lower + h;
  const auto at = [](std::int64_t px, std::int64_t py) { return Point{Coord(px), Coord(py)}; };

  std::vector<Point>& o = outline_;
  o[0] = at(x, y);
  o[2] = at(x, y);
  if (pos == kCentred) {
    o[4] = at(right, upper);
    o[5] = at(right, lower);
    o[6] = at(left, lower);
    o[7] = at(left, upper);
    // Centred has no leader: points 1..3 collapse onto corner 4, so polygon 1..7 is just the
    // rectangle.
    o[1] = o[2] = o[3] = o[4];
  } else {
    const bool above = pos == kUpperLeft || pos == kUpperRight;
    const std::int64_t facing = above ? lower : upper;
    const std::int64_t far = above ? upper : lower;
    // The leader base, points 1 and 3, lies on the edge facing the anchor, one and two widths in
    // from the side at the anchor's x. The pointer 1→2→3 therefore reaches the anchor.
    if (pos == kUpperLeft || pos == kLowerLeft) {
      o[1] = at(right - 2 * cw, facing);
      o[3] = at(right - cw, facing);
    } else {
      o[1] = at(left + cw, facing);
      o[3] = at(left + 2 * cw, facing);
    }
    o[4] = at(right, facing);
    o[5] = at(right, far);
    o[6] = at(left, far);
    o[7] = at(left, facing);
  }
  // The callout follows the anchor; the anchor's own value and the path's
  // are kept exactly, so that scale changes never move them (the outline is
  // derived from them, not the other way round).
  for (int i = 1; i < kCalloutPoints; ++i) RecalcValues(i);
}

void CPlotText::SetText(std::string utf8) {
  // The first text adds eight points at the anchor through CPlotVal::AddPoint, which also appends
  // their values, giving Layout points to rewrite.
  if (outline_.empty())
    for (int i = 0; i < kCalloutPoints; ++i) CPlotVal::AddPoint(anchor, false, nullptr);
  text = std::move(utf8);
  Layout();
  FinishEdit();
}

void CPlotText::SetPosition(int position_) {
  position = position_;
  Layout();
  FinishEdit();
}

void CPlotText::SetTextSize(int tenthMm) {
  textSize = tenthMm;
  Layout();
  FinishEdit();
}

void CPlotText::SetAngle(int degrees) {
  angle = std::clamp(degrees, 0, 360);
  // In other positions the angle does not change the box, so it is only stored.
  if (EffectivePosition() != kCentred) return;
  Layout();
  FinishEdit();
}

void CPlotText::CopyStyle(const CPlot& other) {
  // A source that is not text, or this object itself, copies nothing.
  if (const auto* o = dynamic_cast<const CPlotText*>(&other); o && o != this) {
    textColour = o->textColour;
    backgroundColour = o->backgroundColour;
    background = o->background;
    shadow = o->shadow;
    position = o->position;
    textSize = o->textSize;
    angle = o->angle;
  }
  Layout();
  FinishEdit();
}

void CPlotText::BoundsOf(std::size_t first, std::size_t last, int dx, int dy) {
  // Clips last to the outline size; an empty range gives empty bounds.
  last = std::min(last, outline_.size());
  if (first >= last) {
    bounds_ = {};
    return;
  }
  Rect r = Rect::At(outline_[first]);
  for (std::size_t i = first; i < last; ++i) r = r.Including(outline_[i]);
  bounds_ = r.Inflated(dx, dy);
}

bool CPlotText::AddPoint(Point p, bool finish, Surface* surface) {
  const CharMetrics m = Metrics();
  // Below 10 points every point is taken, so the path start and the first character point always
  // go in.
  if (outline_.size() >= static_cast<std::size_t>(kFirstCharPoint) + 1) {
    const std::size_t characters = Utf8Length(PathText());
    // With 5 characters, the 14th point (index 13, the fifth character point) is still taken and
    // the 15th is refused.
    if (outline_.size() > characters + kCalloutPoints) return false;
    // Compares squared distances in int64, with no square root. With ch 19, the point must lie
    // more than 361 away squared.
    const std::int64_t least = static_cast<std::int64_t>(m.height) * m.height;
    if (SquaredDistance(p, outline_.back()) <= least) return false;
  }
  // The base call appends the value without drawing. The bounds are widened by four character
  // sizes around the whole outline.
  CPlotVal::AddPoint({Coord(p.x), Coord(p.y)}, finish, nullptr);
  BoundsOf(0, outline_.size(), 4 * m.width, 4 * m.height);
  if (surface) DrawLastSegment(*surface);
  return true;
}

void CPlotText::Offset(int dx, int dy) {
  if (drawText) return;
  anchor = {Coord(static_cast<std::int64_t>(anchor.x) + dx),
            Coord(static_cast<std::int64_t>(anchor.y) + dy)};
  // Only the callout points move, each with its value recomputed. Path points past index 7 stay
  // where they are.
  const std::size_t box = std::min<std::size_t>(outline_.size(), kCalloutPoints);
  for (std::size_t i = 0; i < box; ++i) {
    outline_[i] = {Coord(static_cast<std::int64_t>(outline_[i].x) + dx),
                   Coord(static_cast<std::int64_t>(outline_[i].y) + dy)};
    RecalcValues(static_cast<int>(i));
  }
  ResetSort();
  const CharMetrics m = Metrics();
  // The bounds cover the callout only, widened by two character sizes.
  BoundsOf(0, box, 2 * m.width, 2 * m.height);
}

bool CPlotText::HitTest(Point p) const {
  if (!visible || outline_.size() < static_cast<std::size_t>(kCalloutPoints)) return false;
  if (!drawText) {
    // Corners 4 and 6 are opposite in every layout, so they span the box.
    const Point a = outline_[4];
    const Point b = outline_[6];
    return Rect{a.x, a.y, b.x, b.y}.Contains(p);
  }
  // Draw-text mode tests the extent of the path points, widened by two character sizes.
  if (outline_.size() <= static_cast<std::size_t>(kPathStart)) return false;
  Rect r = Rect::At(outline_[kPathStart]);
  for (std::size_t i = kPathStart; i < outline_.size(); ++i) r = r.Including(outline_[i]);
  const CharMetrics m = Metrics();
  return r.Inflated(2 * m.width, 2 * m.height).Contains(p);
}

FontDescription CPlotText::TextFont() const {
  FontDescription f = font;
  f.height = TenthMmToPlot(textSize);
  // Width 0 leaves the average width to the font.
  f.width = 0;
  // Tenths of a degree; a stored angle may be anything.
  const long long rotation = EffectivePosition() == kCentred ? angle * 10LL : 0;
  // Clamping keeps an angle of 300,000,000 (3e9 tenths) within int.
  const int tenths = static_cast<int>(std::clamp<long long>(rotation, INT_MIN, INT_MAX));
  f.escapement = tenths;
  f.orientation = tenths;
  return f;
}

void CPlotText::DrawBox(Surface& surface) const {
  // The polygon is points 1..7; point 0 is only the anchor.
  const std::span<const Point> callout(outline_.data() + 1, kCalloutPoints - 1);
  const Point corner4 = outline_[4];
  const Point corner6 = outline_[6];
  const int pos = EffectivePosition();

  if (background) {
    if (shadow) {
      constexpr int s = kShadowOffset;
      // Screens get a grey rectangle shifted by kShadowOffset. Printers get the callout polygon
      // itself shifted, drawn with no pen.
      if (!surface.IsPrinter()) {
        surface.FillRect({corner6.x + s, corner4.y + s, corner4.x + s, corner6.y + s},
                         {BrushStyle::Solid, kButtonShadow});
      } else {
        std::vector<Point> moved(callout.begin(), callout.end());
        for (Point& q : moved) q = {q.x + s, q.y + s};
        surface.SetPen({PenStyle::Null, 0, 0});
        surface.SetBrush({BrushStyle::Solid, kGreyStockBrush});
        surface.Polygon(moved);
      }
    }
    surface.SetPen({PenStyle::Solid, lineWidth, textColour});
    surface.SetBrush({BrushStyle::Solid, backgroundColour});
    surface.Polygon(callout);
  } else if (pos != kCentred) {
    surface.SetPen({PenStyle::Solid, lineWidth, textColour});
    const Point leader[4] = {outline_[2], outline_[1], outline_[4], outline_[7]};
    surface.Polyline(leader);
  }

  surface.SetFont(TextFont());
  surface.SetTextColour(textColour);
  surface.SetTextBackground(true);
  const CharMetrics m = Metrics();
  std::int64_t sx = 0;
  // The step between lines is one character height. Centred rotates a step of length sqrt(ch² +
  // cw²) by the angle.
  std::int64_t sy = m.height;
  if (pos == kCentred) {
    const double d = std::sqrt(static_cast<double>(m.height) * m.height +
                               static_cast<double>(m.width) * m.width);
    const double rad = angle * 3.14159 / 180;
    sx = TruncTo64(std::sin(rad) * d);
    sy = TruncTo64(std::cos(rad) * d);
  }
  const auto n = static_cast<std::int64_t>(lines_.size());
  // Starts n/2 steps from the box centre, so the lines sit centred as a block. Two lines of height
  // 19 start 19 from the centre.
  std::int64_t x = (n * sx + corner6.x + corner4.x) / 2;
  std::int64_t y = (n * sy + corner6.y + corner4.y) / 2;
  for (const std::string& line : lines_) {
    surface.Text({Coord(x), Coord(y)}, line, HAlign::Centre, VAlign::Top);
    x -= sx;
    y -= sy;
  }
}

void CPlotText::DrawPath(Surface& surface, const DrawContext& context) const {
  surface.SetFont(TextFont());
  surface.SetTextColour(textColour);
  surface.SetTextBackground(true);
  const Rect page = context.page.Normalized();
  // Character k goes at outline point 9 + k. Characters beyond the path are not drawn, and points
  // outside the normalized page are skipped.
  const std::vector<std::string> characters = Utf8Characters(PathText());
  for (std::size_t k = 0; k < characters.size(); ++k) {
    const std::size_t at = kFirstCharPoint + k;
    if (at >= outline_.size()) break;
    if (!page.Contains(outline_[at])) continue;
    surface.Text(outline_[at], characters[k], HAlign::Left, VAlign::Top);
  }
}

bool CPlotText::Draw(Surface& surface, const DrawContext& context) {
  if (!visible) return false;
  // The guard restores pen, brush and font after either branch.
  SurfaceStateGuard guard(surface);
  if (drawText) {
    // Returns false when nothing is drawn. Draw mode needs one character point; box mode needs
    // lines and all eight callout points.
    if (outline_.size() <= static_cast<std::size_t>(kFirstCharPoint)) return false;
    DrawPath(surface, context);
    return true;
  }
  if (lines_.empty() || outline_.size() < static_cast<std::size_t>(kCalloutPoints)) return false;
  DrawBox(surface);
  return true;
}

void CPlotText::RecalcOutline() {
  CPlotVal::RecalcOutline();
  // The anchor must be read before Layout, which rebuilds points 1..7 from it. Bounds come last
  // because Layout moves points.
  if (!outline_.empty()) anchor = outline_[kAnchorPoint];
  Layout();
  CalcBounds();
  WidenBounds();
}

}  // namespace tracemont
