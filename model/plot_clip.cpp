// CPlotClip: areas that select points.
#include <algorithm>
#include <cmath>

#include "base/polygon.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// The name prefix for an area's kind command. Any other kind gives an empty string, which the
// constructor takes as no prefix.
std::string AreaPrefix(int kind) {
  switch (kind) {
    case cmd::kRectArea: return LoadStr(str::kAreaRect);
    case cmd::kIrregularArea: return LoadStr(str::kAreaClip);
    case cmd::kRangeArea: return LoadStr(str::kAreaRange);
    default: return {};
  }
}

// Grows a one-point rectangle at the first point over every point. An empty list gives a default
// Rect.
Rect ExtentOf(const std::vector<Point>& points) {
  if (points.empty()) return {};
  Rect r = Rect::At(points.front());
  for (const Point& p : points) r = r.Including(p);
  return r;
}

// Four points whose sides alternate vertical and horizontal. `verticalFirst`
// tells whether the side from point 0 to point 1 is the vertical one.
bool IsAxisRectangle(const std::vector<Point>& o, bool& verticalFirst) {
  if (o.size() != 4) return false;
  // Vertical-first pattern: for example (0,0),(0,5),(7,5),(7,0) matches, since points 0 and 1
  // share x, 1 and 2 share y, and so on. Four equal points also match here.
  if (o[0].x == o[1].x && o[1].y == o[2].y && o[2].x == o[3].x && o[3].y == o[0].y) {
    verticalFirst = true;
    return true;
  }
  if (o[0].y == o[1].y && o[1].x == o[2].x && o[2].y == o[3].y && o[3].x == o[0].x) {
    verticalFirst = false;
    return true;
  }
  return false;
}

}  // namespace

// The kind's prefix goes in front of whatever name the object has after the base constructor.
CPlotClip::CPlotClip(int colourCommand, int kindCommand) : CPlotVal(colourCommand, 0) {
  const std::string prefix = AreaPrefix(kindCommand);
  if (!prefix.empty()) name = prefix + " " + name;
}

void CPlotClip::CalcBounds() {
  CPlot::CalcBounds();
  // Vertex marks reach kHandleSize past each vertex, so the bounds grow by two handle sizes on
  // every side for them to be repainted with the area.
  if (!outline_.empty()) bounds_ = bounds_.Inflated(2 * kHandleSize, 2 * kHandleSize);
}

bool CPlotClip::AddPoint(Point p, bool finish, Surface* surface) {
  // A new vertex is refused when it lies within the step, or within two handle sizes, of the last
  // vertex. A negative step counts as 0. With step 10, a point 10 away (d² 100) is refused, while
  // one 11 away passes the step test.
  if (spacingCheck && !outline_.empty()) {
    const std::int64_t d2 = SquaredDistance(p, outline_.back());
    // Squared in 64 bits so a large step does not overflow int.
    const std::int64_t stepLimit = static_cast<std::int64_t>(std::max(step, 0)) * std::max(step, 0);
    constexpr std::int64_t kHandleLimit = 4LL * kHandleSize * kHandleSize;
    if (d2 <= stepLimit || d2 <= kHandleLimit) return false;
  }
  return CPlotVal::AddPoint(p, finish, surface);
}

bool CPlotClip::AddValue(const DotValue& value, bool finish, Surface* surface) {
  // Areas keep values computed from their integer outline, with running Z.
  return CPlotVal::AddPoint(ToOutline(value.x, value.y), finish, surface);
}

// Dragging a corner of an axis-aligned four-point rectangle moves both neighbours along, so it
// stays a rectangle. Any other outline, or an index out of range, uses the base move.
std::optional<Rect> CPlotClip::MovePoint(int i, int dx, int dy) {
  bool verticalFirst = true;
  if (i < 0 || i >= PointCount() || !IsAxisRectangle(outline_, verticalFirst))
    return CPlotVal::MovePoint(i, dx, dy);

  // The extent before the move, so the returned repaint rectangle covers both the old and the new
  // place.
  const Rect before = ExtentOf(outline_);
  const auto k = static_cast<std::size_t>(i);
  Point& moved = outline_[k];
  moved.x += dx;
  moved.y += dy;
  // The side from i to i + 1 is vertical when i is even in a vertical-first
  // rectangle; that neighbour shares x, the one across the other side shares y.
  const bool nextShareX = (i % 2 == 0) == verticalFirst;
  Point& next = outline_[(k + 1) % 4];
  Point& previous = outline_[(k + 3) % 4];
  // Example: in the vertical-first outline (0,0),(0,5),(7,5),(7,0), moving point 0 by (1,1) gives
  // (1,1). The next point becomes (1,5) and the previous one (7,1), which is still a rectangle.
  if (nextShareX) {
    next.x = moved.x;
    previous.y = moved.y;
  } else {
    next.y = moved.y;
    previous.x = moved.x;
  }
  RecalcAllValues();
  ResetSort();
  const int margin = 2 * kHandleSize;
  // The same two-handle margin that CalcBounds adds, so the vertex marks are repainted.
  return before.United(ExtentOf(outline_)).Inflated(margin, margin);
}

bool CPlotClip::Contains(Point p) const { return PolygonTester(outline_).Contains(p); }

// Invisible areas are never hit.
bool CPlotClip::HitTest(Point p) const { return visible && Contains(p); }

// Returns the first vertex whose handle square (kHandleSize each way, inclusive) holds p, or -1.
// The differences are taken in 64 bits to avoid overflow.
int CPlotClip::HitVertex(Point p) const {
  for (std::size_t i = 0; i < outline_.size(); ++i) {
    const Point v = outline_[i];
    if (std::abs(static_cast<std::int64_t>(p.x) - v.x) <= kHandleSize &&
        std::abs(static_cast<std::int64_t>(p.y) - v.y) <= kHandleSize)
      return static_cast<int>(i);
  }
  return -1;
}

// The count of cells covered by the outline. In values, each cell is scaled by value units per
// plot unit on each axis. Example: an extent 100 wide spanning x 0..50 and 200 high spanning y
// 0..10 turns 1000 cells into 1000 · 0.5 · 0.05 = 25.
double CPlotClip::ComputedArea(bool inValues) const {
  const double cells = static_cast<double>(CoveredCells(outline_));
  if (!inValues) return cells;
  const Rect extent = ExtentOf(outline_).Normalized();
  // A flat extent would divide by zero, so the plain cell count is returned.
  if (extent.Width() == 0 || extent.Height() == 0) return cells;
  const double xRange = std::fabs(xScale.FromPlot(extent.right) - xScale.FromPlot(extent.left));
  const double yRange = std::fabs(yScale.FromPlot(extent.top) - yScale.FromPlot(extent.bottom));
  return cells * (xRange / extent.Width()) * (yRange / extent.Height());
}

void CPlotClip::SetCorner(Point p, bool finish, Surface* /*surface*/) {
  if (outline_.empty()) CPlotVal::AddPoint(p, false, nullptr);
  // An outline holding only the origin gets three more points, so indices 1..3 exist.
  if (outline_.size() < 2)
    for (int i = 0; i < 3; ++i) CPlotVal::AddPoint(p, false, nullptr);
  const Point origin = outline_[0];
  // Example: origin (0,0) and p (7,5) give (0,0),(0,5),(7,5),(7,0). This is a vertical-first
  // rectangle, which MovePoint keeps rectangular.
  outline_[1] = {origin.x, p.y};
  outline_[2] = p;
  outline_[3] = {p.x, origin.y};
  RecalcAllValues();
  ResetSort();
  // Only a finished drag ends the edit; between drag steps just the bounds follow.
  if (finish)
    FinishEdit();
  else
    CalcBounds();
}

// An area being drawn always counts. Otherwise it needs four points, and each extent side must
// reach four times the wider of line and frame: with lineWidth 2 and frameWidth 3 that is 12.
bool CPlotClip::IsDrawable() const {
  if (inProgress) return true;
  if (outline_.size() < 4) return false;
  // The size rule applies to the polygon itself: the stored bounds carry
  // handle and frame margins that would let any area pass.
  const Rect extent = ExtentOf(outline_);
  const int least = 4 * std::max(lineWidth, frameWidth);
  return extent.Width() >= least && extent.Height() >= least;
}

std::vector<Point> CPlotClip::PagePoints(const Rect& page) const {
  // Each vertex is clamped into the normalized page, with y between bottom and top.
  if (!clampToPage) return outline_;
  const Rect n = page.Normalized();
  std::vector<Point> points;
  points.reserve(outline_.size());
  for (const Point& p : outline_)
    points.push_back({std::clamp(p.x, n.left, n.right), std::clamp(p.y, n.bottom, n.top)});
  return points;
}

bool CPlotClip::Draw(Surface& surface, const DrawContext& context) {
  if (!visible || outline_.empty() || !IsDrawable()) return false;
  SurfaceStateGuard guard(surface);
  const std::vector<Point> polygon = PagePoints(context.page);

  // A filled area uses the plain line width. An unfilled one is outlined with three times that
  // width and a null brush.
  if (fill && context.filled) {
    surface.SetPen({PenStyle::Solid, lineWidth, LineColour()});
    surface.SetBrush({BrushStyle::Solid, FillColour()});
    surface.Polygon(polygon);
  } else {
    surface.SetPen({PenStyle::Solid, 3 * lineWidth, LineColour()});
    surface.SetBrush({BrushStyle::Null, 0});
    surface.Polygon(polygon);
  }
  // Vertex marks are white squares of half-side kHandleSize at the drawn vertices.
  if (context.marks) {
    surface.SetPen({PenStyle::Solid, 1, LineColour()});
    surface.SetBrush({BrushStyle::Solid, Rgb(255, 255, 255)});
    for (const Point& v : polygon)
      surface.Rectangle({v.x - kHandleSize, v.y + kHandleSize, v.x + kHandleSize, v.y - kHandleSize});
  }
  // The hatched selection frame needs a polygon region, hence at least three vertices.
  if (selected && polygon.size() >= 3) {
    Region region;
    region.AddPolygon(polygon);
    surface.FrameRegion(region, {BrushStyle::BackDiagonal, LineColour()}, frameWidth, frameWidth);
  }
  return true;
}

// A 20 by 12 swatch in the area's colours comes first; the label text starts 28 units in.
void CPlotClip::DrawLabel(Surface& surface, const Rect& box, int textHeight) {
  const Rect b = box.Normalized();
  const int middle = (b.top + b.bottom) / 2;
  {
    SurfaceStateGuard guard(surface);
    surface.SetPen({PenStyle::Solid, lineWidth, LineColour()});
    surface.SetBrush({BrushStyle::Solid, FillColour()});
    surface.Rectangle({b.left + 4, middle + 6, b.left + 24, middle - 6});
  }
  Rect rest = b;
  rest.left += 28;
  CPlot::DrawLabel(surface, rest, textHeight);
}

// Accepts rows 0..6 only. The area's own statistics are recomputed from values_ on every call;
// columns 1..3 are that statistic's indices 0..2. Row 6 reads the correlation from the context
// that RefreshContext fills.
bool CPlotClip::GetValueTexts(int i, std::array<std::string, 4>& texts) const {
  if (i < 0 || i > 6) return false;
  PointStatistics own;
  own.ComputeStats(values_);
  const auto statRow = [&](const char* label, int kind) {
    texts = {label, FormatG(own.GetStat(kind, 0)), FormatG(own.GetStat(kind, 1)),
             FormatG(own.GetStat(kind, 2))};
  };
  switch (i) {
    case 0: statRow("Area min", stat::kMin); break;
    case 1: statRow("Area max", stat::kMax); break;
    case 2: statRow("Area medium", stat::kMiddle); break;
    case 3: texts = {"Normal", "", "", ""}; break;
    case 4: texts = {"Area error", "", "", ""}; break;
    case 5: texts = {LoadStr(str::kComputedArea), FormatG(ComputedArea(true)), "", ""}; break;
    case 6: texts = {LoadStr(str::kCorrelation), FormatG(context.stats.GetStat(stat::kCorrelation, 0)), "", ""}; break;
  }
  return true;
}

}  // namespace tracemont
