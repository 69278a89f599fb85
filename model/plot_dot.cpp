// CPlotDot: a points series with its markers.
#include <algorithm>
#include <cmath>
#include <optional>

#include "base/string_ids.h"
#include "base/two_halves.h"
#include "base/text.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// Two handle sizes: the least distance between points placed by hand.
constexpr std::int64_t kMinSpacing = 2 * kHandleSize;

// The name prefix for a series' source. Any other source gives an empty string, meaning no prefix.
std::string SeriesPrefix(int source) {
  switch (source) {
    case source::kDropped: return LoadStr(str::kSeriesSpray);
    case source::kOnLines: return LoadStr(str::kSeriesLine);
    case source::kRead: return LoadStr(str::kSeriesRead);
    case source::kDigitized: return LoadStr(str::kSeriesDigit);
    default: return {};
  }
}

// Converts a size in 0.1 mm to a half-extent in plot units as size · 1000 / 2540, rounded and at
// least 1. Sizes below 1 count as 1. For example, 10 gives 3.937, which rounds to 4.
int HalfOf(int tenthMm) {
  const double plot = std::max(tenthMm, 1) * 1000.0 / 2540.0;
  return std::max(1, TruncToInt(std::round(plot)));
}

// Clamps each coordinate into the normalized page.
Point ClampInto(Point p, const Rect& page) {
  const Rect n = page.Normalized();
  return {std::clamp(p.x, n.left, n.right), std::clamp(p.y, n.bottom, n.top)};
}

// Sign of the cross product (b - a) x (p - a).
double Side(Point a, Point b, Point p) {
  // Computed in double so the products do not overflow int. Zero means p lies on the line through
  // a and b.
  return static_cast<double>(b.x - a.x) * (p.y - a.y) - static_cast<double>(b.y - a.y) * (p.x - a.x);
}

}  // namespace

// The stored command is taken back from the shape index, so command and index agree.
CPlotDot::CPlotDot(int colourCommand, int shapeCommand, int source_)
    : CPlotVal(colourCommand, source_),
      shapeCommand_(ShapeCommandOfIndex(ShapeIndexOfCommand(shapeCommand))),
      shapeIndex_(ShapeIndexOfCommand(shapeCommand)) {
  const std::string prefix = SeriesPrefix(source_);
  if (!prefix.empty()) name = prefix + " " + name;
  // The marker half-extents follow from the initial size.
  RecalcMarker();
}

void CPlotDot::SetShape(int shapeCommand) {
  shapeIndex_ = ShapeIndexOfCommand(shapeCommand);
  shapeCommand_ = ShapeCommandOfIndex(shapeIndex_);
}

// A NaN aspect becomes 1; any other is clamped to 0.1..10. Example: size 10, aspect 2, kx = ky = 1
// gives sizeX 0.1 and sizeY 0.2.
void CPlotDot::SetSize(int size_, double aspect_, double kx, double ky) {
  size = size_;
  aspect = std::isnan(aspect_) ? 1.0 : std::clamp(aspect_, 0.1, 10.0);
  sizeX = size * 0.01 * kx;
  sizeY = aspect * size * 0.01 * ky;
  RecalcMarker();
}

// Rescales the stored scale sizes by the size ratio, and sizeY also by the aspect ratio. Example:
// size 10→20 with aspect 1→2 doubles sizeX and quadruples sizeY.
void CPlotDot::ChangeSize(int size_, double aspect_) {
  const double newAspect = std::isnan(aspect_) ? 1.0 : std::clamp(aspect_, 0.1, 10.0);
  // A size of 0 is drawn as 1, so it rescales as 1 too.
  const double ratio = static_cast<double>(std::max(size_, 1)) / std::max<int>(size, 1);
  sizeX *= ratio;
  // The guard keeps a zero aspect from dividing.
  sizeY *= ratio * (aspect > 0 ? newAspect / aspect : 1.0);
  size = size_;
  aspect = newAspect;
  RecalcMarker();
}

// Width is the size (at least 1) and height is width · aspect, truncated. Example: size 10 and
// aspect 1.5 give 10 and 15, so half-extents 4 and 6.
void CPlotDot::RecalcMarker() {
  aspect = std::isnan(aspect) ? 1.0 : std::clamp(aspect, 0.1, 10.0);
  int w = std::max<int>(size, 1);
  int h = TruncToInt(w * aspect);
  if (sizeFollowsScale) {
    // With size-follows-scale the extents come from sizeX/sizeY divided by the scale factor, so
    // markers grow and shrink with the scale. A zero factor keeps the size-based extent.
    if (xScale.k != 0.0) w = TruncToInt(sizeX * 100.0 / xScale.k);
    if (yScale.k != 0.0) h = TruncToInt(sizeY * 100.0 / yScale.k);
  }
  halfWidth = HalfOf(w);
  halfHeight = HalfOf(h);
}

// Four times the product of the half-extents in scale units, taken from the stored sizes or from
// size and the current scale factors.
double CPlotDot::MarkerArea() const {
  if (sizeFollowsScale) return 4.0 * sizeX * sizeY;
  return 4.0 * (size * 0.01 * xScale.k) * (aspect * size * 0.01 * yScale.k);
}

// A box test comes first. Then the cross fills its box, the triangle uses three same-signed cross
// products (edges count), and round is an ellipse test. HalfOf keeps both half-extents at least 1,
// so the divisions are defined.
bool CPlotDot::MarkerContains(Point at, Point p) const {
  if (!MarkerBox(at).Contains(p)) return false;
  switch (Shape()) {
    case MarkerShape::Cross:
      return true;
    case MarkerShape::Triangle: {
      const Point apex{at.x, at.y + halfHeight};
      const Point left{at.x - halfWidth, at.y - halfHeight};
      const Point right{at.x + halfWidth, at.y - halfHeight};
      const double s1 = Side(left, right, p);
      const double s2 = Side(right, apex, p);
      const double s3 = Side(apex, left, p);
      return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    }
    case MarkerShape::Round: {
      const double dx = static_cast<double>(p.x - at.x) / halfWidth;
      const double dy = static_cast<double>(p.y - at.y) / halfHeight;
      return dx * dx + dy * dy <= 1.0;
    }
  }
  // Reached only for a shape value outside the three handled.
  return false;
}

// A hand-placed point closer than two handle sizes to the last one is refused. The first point is
// always taken.
bool CPlotDot::AddPoint(Point p, bool finish, Surface* surface) {
  const bool first = outline_.empty();
  if (spacingCheck && !first && SquaredDistance(p, outline_.back()) < kMinSpacing * kMinSpacing)
    return false;
  CPlotVal::AddPoint(p, finish, surface);
  // A first point of an unfinished series gets bounds covering its marker, so it repaints at once.
  if (first && !finish) bounds_ = Rect::At(p).Inflated(2 * halfWidth, 2 * halfHeight);
  return true;
}

// With a surface, the new segment is drawn immediately; the result is always true.
bool CPlotDot::AddValue(const DotValue& value, bool finish, Surface* surface) {
  CPlotVal::AddValue(value, finish, surface);
  if (surface) DrawLastSegment(*surface);
  return true;
}

// Outline bounds of values not yet added. An empty span gives only the widening of an empty
// rectangle.
Rect CPlotDot::OutlineBoundsFor(std::span<const XyzValue> values) const {
  if (values.empty()) return Widened({});
  // Each half's bounds from its own first point, then both together: the
  // rectangle BoundsOfPoints gives for the whole outline.
  std::optional<Rect> halves[2];
  ForEachHalf(values.size(), kPlaceInHalvesFrom, [&](std::size_t from, std::size_t to) {
    if (from == to) return;
    Rect r = Rect::At(ToOutline(values[from].x, values[from].y));
    for (std::size_t i = from + 1; i < to; ++i) r = r.Including(ToOutline(values[i].x, values[i].y));
    halves[from == 0 ? 0 : 1] = r;
  });
  return Widened(halves[1] ? halves[0]->United(*halves[1]) : *halves[0]);
}

// Adds the marker half-extents to the base widening, so markers at the edge lie inside.
Rect CPlotDot::Widened(Rect bounds) const {
  return CPlot::Widened(bounds).Inflated(halfWidth, halfHeight);
}

bool CPlotDot::HitTest(Point p) const {
  if (!visible) return false;
  return std::any_of(outline_.begin(), outline_.end(),
                     [&](const Point& at) { return MarkerContains(at, p); });
}

// The cross is three parallel lines each way through the centre, the triangle has its apex at top
// centre, and round fills the box.
void CPlotDot::DrawMarker(Surface& surface, Point at) const {
  const Rect box = MarkerBox(at);
  switch (Shape()) {
    case MarkerShape::Cross:
      for (int d = -1; d <= 1; ++d) {
        surface.Line({box.left, at.y + d}, {box.right, at.y + d});
        surface.Line({at.x + d, box.top}, {at.x + d, box.bottom});
      }
      break;
    case MarkerShape::Triangle: {
      const Point triangle[3] = {{at.x, box.top}, {box.left, box.bottom}, {box.right, box.bottom}};
      surface.Polygon(triangle);
      break;
    }
    case MarkerShape::Round:
      surface.Ellipse(box);
      break;
  }
}

bool CPlotDot::Draw(Surface& surface, const DrawContext& context) {
  if (!visible || outline_.empty()) return false;
  SurfaceStateGuard guard(surface);
  const Rect page = context.page.Normalized();

  // Occupation display: instead of markers, the union of the boxes of markers on the page is
  // hatched and framed.
  if (occupation) {
    Region boxes;
    for (const Point& p : outline_)
      if (page.Contains(p)) boxes.AddRect(MarkerBox(p));
    if (boxes.IsEmpty()) return true;
    const Point origin = surface.ToDevice({0, 0});
    // Double modulo keeps the brush origin in 0..7 even for negative device origins. The colour
    // index shifts the hatch per colour.
    surface.SetBrushOrigin({((origin.x + ColourIndex()) % 8 + 8) % 8, ((origin.y + ColourIndex()) % 8 + 8) % 8});
    surface.FillRegion(boxes, {BrushStyle::DiagonalCross, LineColour()});
    surface.FrameRegion(boxes, {BrushStyle::Solid, LineColour()}, 1, 1);
    return true;
  }

  if (inProgress) DrawLastSegment(surface);
  const Pen markerPen{PenStyle::Solid, lineWidth, LineColour()};
  // Connection lines need at least two points. Widths below 2 use the marker pen.
  if (connect && outline_.size() > 1) {
    surface.SetPen(connectWidth >= 2 ? Pen{PenStyle::Solid, connectWidth, LineColour()} : markerPen);
    std::vector<Point> line;
    line.reserve(outline_.size());
    for (const Point& p : outline_) line.push_back(clampToPage ? ClampInto(p, page) : p);
    surface.Polyline(line);
  }
  surface.SetPen(markerPen);
  surface.SetBrush({BrushStyle::Solid, FillColour()});
  // Only markers that reach into the part being painted are drawn: a repaint
  // of a small rectangle (a dragged area) then costs little.
  const int reach = std::max(lineWidth, 1) + 1;
  const Rect clip = surface.ClipBox().Inflated(halfWidth + reach, halfHeight + reach);
  // The intersection of page and widened clip box, with top above bottom. When it is empty nothing
  // is drawn.
  const Rect visible{std::max(page.left, clip.left), std::min(page.top, clip.top),
                     std::min(page.right, clip.right), std::max(page.bottom, clip.bottom)};
  if (visible.left > visible.right || visible.bottom > visible.top) return true;
  // Markers are opaque and drawn without anti-aliasing, so a second marker at
  // the same position paints exactly the same pixels: large series skip
  // repeated positions (a million points on a page share far fewer places).
  constexpr std::size_t kDeduplicateFrom = 4096;
  constexpr long long kMaxCells = 16'000'000;
  const long long cells = static_cast<long long>(visible.Width() + 1) * (visible.Height() + 1);
  // Deduplication applies only from 4096 points, with a cell grid of at most 16 million. Example:
  // a 1000 × 800 visible rectangle needs 1001 · 801 = 801801 flags.
  if (outline_.size() < kDeduplicateFrom || cells > kMaxCells) {
    for (const Point& p : outline_)
      if (visible.Contains(p)) DrawMarker(surface, p);
    if (context.selection) DrawSelection(surface, visible);
    return true;
  }
  std::vector<bool> drawn(static_cast<std::size_t>(cells), false);
  const int stride = visible.Width() + 1;
  for (const Point& p : outline_) {
    if (!visible.Contains(p)) continue;
    const auto cell =
        static_cast<std::size_t>(static_cast<long long>(visible.top - p.y) * stride + (p.x - visible.left));
    if (drawn[cell]) continue;
    drawn[cell] = true;
    DrawMarker(surface, p);
  }
  if (context.selection) DrawSelection(surface, visible);
  return true;
}

void CPlotDot::DrawSelection(Surface& surface, const Rect& visible) const {
  if (Selection().empty()) return;
  // A selected marker is filled with its line colour and framed by a square:
  // it stands out in every colour and shape, and stays inside the marker's
  // box, so the series' bounds still cover it.
  surface.SetPen({PenStyle::Solid, std::max(lineWidth, 1), LineColour()});
  surface.SetBrush({BrushStyle::Solid, LineColour()});
  for (const std::uint32_t index : Selection()) {
    // Stale indices past the outline and points outside the visible part are skipped.
    if (index >= outline_.size() || !visible.Contains(outline_[index])) continue;
    const Point at = outline_[index];
    DrawMarker(surface, at);
    const Rect box = MarkerBox(at);
    const Point frame[5] = {{box.left, box.top},
                            {box.right, box.top},
                            {box.right, box.bottom},
                            {box.left, box.bottom},
                            {box.left, box.top}};
    surface.Polyline(frame);
  }
}

void CPlotDot::DrawLabel(Surface& surface, const Rect& box, int textHeight) {
  const Rect b = box.Normalized();
  {
    SurfaceStateGuard guard(surface);
    surface.SetPen({PenStyle::Solid, lineWidth, LineColour()});
    surface.SetBrush({BrushStyle::Solid, FillColour()});
    // The sample marker sits 4 units from the left edge, centred vertically.
    DrawMarker(surface, {b.left + 4 + halfWidth, (b.top + b.bottom) / 2});
  }
  // The name follows the sample marker.
  Rect rest = b;
  // The text starts past the marker's full width plus 4 units on each side.
  rest.left += 4 + 2 * halfWidth + 4;
  CPlot::DrawLabel(surface, rest, textHeight);
}

// A header with the plot coordinates, then one block for every marker holding p, with its 1-based
// index and its x, y and z.
std::string CPlotDot::GetPointInfo(Point p) const {
  std::string info = StrFormat("Point: u=%d v=%d\r\n", p.x, p.y);
  for (std::size_t i = 0; i < outline_.size(); ++i) {
    if (!MarkerContains(outline_[i], p)) continue;
    const DotValue& v = values_[i];
    info += StrFormat("Точка = %d \r\nX = %4.4g\r\nY = %4.4g\r\nz=%4.4g\r\n", static_cast<int>(i) + 1,
                      v.x, v.y, v.z);
  }
  return info;
}

int CPlotDot::EraseAt(Point p) {
  int removed = 0;
  // Walks backwards so removals do not shift indices still to be checked. Only successful removals
  // are counted.
  for (int i = PointCount() - 1; i >= 0; --i) {
    if (MarkerContains(outline_[static_cast<std::size_t>(i)], p) && RemovePoint(i)) ++removed;
  }
  return removed;
}

void CPlotDot::RecalcOutline() {
  // Marker sizes first, since the outline's bounds are widened by the half-extents.
  RecalcMarker();
  CPlotVal::RecalcOutline();
}

// The point after lineStart is the rubber-band end: it is moved to p when present, otherwise p is
// appended. A negative lineStart counts as 0.
void CPlotDot::SetLineEnd(Point p) {
  const std::size_t end = static_cast<std::size_t>(std::max(lineStart, 0)) + 1;
  if (outline_.size() >= end + 1) {
    const Point old = outline_[end];
    MovePoint(static_cast<int>(end), p.x - old.x, p.y - old.y);
    return;
  }
  CPlotVal::AddPoint(p, false, nullptr);
}

// Fills the segment from lineStart to the next point, appending the new points after the end.
// Example: a (0,0), b (10,0), step 3 appends (3,0),(6,0),(9,0).
void CPlotDot::SprayLine() {
  const std::size_t start = static_cast<std::size_t>(std::max(lineStart, 0));
  if (start + 1 < outline_.size()) {
    const Point a = outline_[start];
    const Point b = outline_[start + 1];
    const double length = std::sqrt(static_cast<double>(SquaredDistance(a, b)));
    // A step below one unit would never end; a segment across an absurd
    // coordinate range is capped at a million points.
    const double stride = std::max({1.0, static_cast<double>(step), length / 1.0e6});
    for (double t = 0.0; t < length; t += stride) {
      // The start point already exists, so t = 0 is skipped; the end is excluded by t < length.
      if (t <= 0.0) continue;
      const double f = t / length;
      // Coordinates are truncated, not rounded.
      const Point q{TruncToInt(a.x + (b.x - a.x) * f), TruncToInt(a.y + (b.y - a.y) * f)};
      CPlotVal::AddPoint(q, false, nullptr);
    }
  }
  // The next line starts at the point count.
  lineStart = PointCount();
  RecalcAllValues();
  FinishEdit();
}

}  // namespace tracemont
