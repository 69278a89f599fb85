// CPlotFunc: a function curve over its range rectangle.
#include <algorithm>
#include <cmath>

#include "approx/functions.h"
#include "base/polygon.h"
#include "base/work_limit.h"
#include "formula/formula_function.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// Some devices keep coordinates in 16 bits.
constexpr int kCurveLimit = 32000;

// Limits one plot coordinate to ±kCurveLimit, so 40000 becomes 32000 and -50000 becomes -32000.
int ClampCurve(int v) { return std::clamp(v, -kCurveLimit, kCurveLimit); }

}  // namespace

// The clip base is built with kind 0. The cached colour is derived from the command, and source is
// assigned in the body because CPlotClip's constructor takes no source.
CPlotFunc::CPlotFunc(int colourCommand, int source_)
    : CPlotClip(colourCommand, 0), colour(LineColourOfCommand(colourCommand)) {
  source = source_;
}

// Keeps the cached line colour in step with the command, so colour changes must go through this
// override.
void CPlotFunc::SetColourCommand(int command) {
  CPlotClip::SetColourCommand(command);
  colour = LineColourOfCommand(command);
}

// An invalid vector leaves the old parameters untouched. Nothing is resampled here, so the curve
// keeps its old sampling until Resample runs.
bool CPlotFunc::SetParameters(const FuncParams& vector) {
  if (!IsValidParams(vector)) return false;
  params = vector;
  return true;
}

bool CPlotFunc::SetRange(const std::vector<DotValue>& records) {
  if (records.size() < 4) return false;
  // Every record is kept as a corner, but only the first four become outline points, and the
  // fourth finishes the edit.
  rangeCorners.clear();
  for (const DotValue& r : records) rangeCorners.emplace_back(r.x, r.y, r.z);
  // A second range replaces the first rather than adding four more corners.
  outline_.clear();
  values_.clear();
  selection_.clear();
  for (std::size_t i = 0; i < 4; ++i) AddValue(rangeCorners[i], i == 3, nullptr);
  Resample();
  return true;
}

// Clearing both flags first means an explicit resample also releases a held curve.
void CPlotFunc::Resample() {
  curveHeld_ = false;
  curveStale_ = false;
  if (rangeCorners.size() < 4) {
    curve.clear();
    return;
  }
  const bool straight = !xScale.IsLogarithmic() && !yScale.IsLogarithmic();
  // The stop count read before and after sampling shows whether the work limit interrupted
  // SampleCurve.
  const std::uint64_t stops = StopCount();
  // The sampler option selects "Lines on centers of steps"; passing 0 here
  // would hide that drawing although the wizard and the panel offer it.
  SampleCurve(params, rangeCorners[0], rangeCorners[2], curve, SampleCount(), straight, 0,
              samplerOption);
  // Remembered so that ScalesChanged can tell whether a later scale change altered linearity.
  sampledStraight_ = straight ? 1 : 0;
  if (StopCount() != stops) {
    // Cut short by the work limit: nothing half drawn, again later.
    curve.clear();
    curveStale_ = true;
  }
  CalcBounds();
}

void CPlotFunc::MarkCurveStale() {
  curve.clear();
  drawBuffer_.clear();
  curveStale_ = true;
  CalcBounds();
}

bool CPlotFunc::EnsureCurve() {
  if (!curveStale_) return true;
  if (curveHeld_) return false;
  // Resample's CalcBounds may replace the bounds. A failed attempt restores them, so an unsampled
  // curve keeps the bounds it had.
  const Rect before = bounds_;
  Resample();
  // The bounds of a curve that is drawn carry the pen, as after FinishEdit.
  if (!curveStale_ && !inProgress) WidenBounds();
  if (curveStale_) bounds_ = before;
  return !curveStale_;
}

void CPlotFunc::ScalesChanged() {
  const int straight = !xScale.IsLogarithmic() && !yScale.IsLogarithmic() ? 1 : 0;
  // A sampledStraight_ of -1 means never sampled. Only a switch between linear and logarithmic
  // invalidates the curve; a plain rescale does not, because the curve is held in value units and
  // mapped through ToOutline on each draw.
  if (!curveStale_ && sampledStraight_ >= 0 && straight != sampledStraight_) MarkCurveStale();
}

long long CPlotFunc::PlannedCurveRecords() const {
  if (!IsValidParams(params)) return 0;
  // Each curve is planned at the sample count plus two. For example, params[2] = 40 gives 10
  // sections, and with 100 samples that makes 10 × 102 = 1020 records.
  const long long each = static_cast<long long>(SampleCount()) + 2;
  switch (MethodOf(params)) {
    case method::kFormula: return CountCurves(params) * each;
    case method::kSections: return std::max(StoredInt(params[2]) / 4, 0) * each;
    default: return each;
  }
}

int CPlotFunc::SampleCount() const {
  if (!IsValidParams(params) || MethodOf(params) != method::kSections) return sampleCapacity;
  // Sections are sampled per section. They are straight, so with very many
  // of them fewer samples each draw the same lines, and the curve stays a
  // few records per stored section instead of a hundred.
  constexpr long long kSectionCurveLimit = 100'000;
  const long long sections = std::max(StoredInt(params[2]) / 4, 1);
  // With 2000 sections, 100000/2000 - 2 = 48 samples each. With 10 sections the result of 9998 is
  // capped at sampleCapacity. With 60000 sections, 1 - 2 = -1 is clamped to 0.
  return static_cast<int>(std::clamp<long long>(kSectionCurveLimit / sections - 2, 0, sampleCapacity));
}

int CPlotFunc::SamplesFor(int divisor, std::vector<DotValue>& records) const {
  if (rangeCorners.size() < 4) {
    records.clear();
    return 0;
  }
  // The count grows with the size of the bounds and shrinks with the divisor. Width 400, height
  // 200 and divisor 3 give 600·252/3/200 = 252 samples, capped at ten million.
  const Rect b = bounds_.Normalized();
  const long long count =
      (static_cast<long long>(b.Width() + b.Height()) * 252 / std::max(divisor, 1)) / 200;
  const bool linear = !xScale.IsLogarithmic() && !yScale.IsLogarithmic();
  return SampleCurve(params, rangeCorners[0], rangeCorners[2], records,
                     static_cast<int>(std::min<long long>(count, 10'000'000)), true,
                     linear ? 1 : 0, samplerOption);
}

bool CPlotFunc::RemoveSection(int i) {
  if (!IsValidParams(params) || MethodOf(params) != method::kSections) return false;
  // DeleteSection decides validity of i; the curve is resampled only after a successful deletion.
  if (!DeleteSection(params, i)) return false;
  Resample();
  return true;
}

void CPlotFunc::DrawFinitePieces(Surface& surface, std::size_t first, std::size_t count,
                                 const std::vector<Point>& points) const {
  // Points whose values are not finite (a singular fit) break the line
  // instead of being drawn at an arbitrary place.
  std::size_t run = first;
  // The end is bounded by both lengths because point i is judged finite by curve[i].
  const std::size_t end = std::min(first + count, std::min(points.size(), curve.size()));
  // Running to i == end inclusive flushes the final run. Runs of fewer than two points are
  // skipped: with NaN at 3 and end 5, points 0..2 are drawn but lone point 4 is not.
  for (std::size_t i = first; i <= end; ++i) {
    const bool finite = i < end && std::isfinite(curve[i].x) && std::isfinite(curve[i].y);
    if (finite) continue;
    if (i - run >= 2) surface.Polyline(std::span<const Point>(points.data() + run, i - run));
    run = i + 1;
  }
}

void CPlotFunc::BuildDrawBuffer() const {
  // The buffer has the same length as curve so that indices match. It is mutable so const hit
  // tests can rebuild it.
  drawBuffer_.resize(curve.size());
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const Point p = ToOutline(curve[i].x, curve[i].y);
    drawBuffer_[i] = {ClampCurve(p.x), ClampCurve(p.y)};
  }
}

void CPlotFunc::CalcBounds() {
  // With no curve, the bounds come from the outline (the range corners). They do the same when
  // every curve point is non-finite.
  if (curve.empty()) {
    CPlotClip::CalcBounds();
    return;
  }
  BuildDrawBuffer();
  std::optional<Rect> r;
  for (std::size_t i = 0; i < drawBuffer_.size(); ++i) {
    if (!std::isfinite(curve[i].x) || !std::isfinite(curve[i].y)) continue;
    r = r ? r->Including(drawBuffer_[i]) : Rect::At(drawBuffer_[i]);
  }
  if (r)
    bounds_ = *r;
  else
    CPlotClip::CalcBounds();
}

Size CPlotFunc::DeviationInPlot() const {
  if (!IsValidParams(params) || rangeCorners.size() < 4) return {};
  // Entry 7 holds the deviation.
  const double deviation = std::fabs(params[7]);
  if (!std::isfinite(deviation)) return {};
  // The deviation lies along the value axis of the function.
  const bool valueIsY = DirectionOf(params) != 1;
  const CAxeScale& scale = valueIsY ? yScale : xScale;
  // The length is measured around the middle of the range, since on a logarithmic scale the same
  // deviation maps to different plot lengths at different places.
  const double middle = valueIsY ? (rangeCorners[0].y + rangeCorners[2].y) / 2
                                 : (rangeCorners[0].x + rangeCorners[2].x) / 2;
  const int length = std::abs(scale.ToPlot(middle + deviation) - scale.ToPlot(middle));
  return valueIsY ? Size{0, length} : Size{length, 0};
}

bool CPlotFunc::HitTest(Point p) const {
  if (!visible || !IsValidParams(params) || curve.empty()) return false;
  if (MethodOf(params) == method::kSections) return HitSection(p) >= 0;
  BuildDrawBuffer();
  const Size dev = DeviationInPlot();
  // The band half-width is half the summed deviation plus the pen. A deviation of (0, 30) with
  // width 2 gives d = 17.
  const int d = (std::abs(dev.cx) + std::abs(dev.cy)) / 2 + lineWidth;
  std::vector<Point> band;
  band.reserve(2 * drawBuffer_.size());
  // The forward pass offsets down-left and the reversed pass up-right, closing one polygon around
  // the curve.
  for (const Point& q : drawBuffer_) band.push_back({q.x - d, q.y - d});
  for (auto it = drawBuffer_.rbegin(); it != drawBuffer_.rend(); ++it) band.push_back({it->x + d, it->y + d});
  return PolygonTester(band).Contains(p);
}

int CPlotFunc::HitSection(Point p) const {
  if (!IsValidParams(params) || MethodOf(params) != method::kSections) return -1;
  // Section i is stored as (start u, start v, end u, end v) from entry 10 + 4i.
  const int sections = StoredInt(params[2]) / 4;
  const bool reversed = DirectionOf(params) == 1;
  const auto toPlot = [&](double u, double v) {
    const Point q = reversed ? ToOutline(v, u) : ToOutline(u, v);
    return Point{ClampCurve(q.x), ClampCurve(q.y)};
  };
  // At least one plot unit, so a zero line width still leaves a hittable strip.
  const double w = std::max(lineWidth, 1);
  for (int i = 0; i < sections; ++i) {
    const std::size_t at = kFuncHeaderSize + 4 * static_cast<std::size_t>(i);
    const Point a = toPlot(params[at], params[at + 1]);
    const Point b = toPlot(params[at + 2], params[at + 3]);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    // The segment's normal is scaled to w. A zero-length segment falls back to a vertical offset
    // of w, so its quad is still a strip.
    const double nx = len > 0 ? -dy / len * w : 0;
    const double ny = len > 0 ? dx / len * w : w;
    const Point quad[4] = {{TruncToInt(a.x + nx), TruncToInt(a.y + ny)},
                           {TruncToInt(b.x + nx), TruncToInt(b.y + ny)},
                           {TruncToInt(b.x - nx), TruncToInt(b.y - ny)},
                           {TruncToInt(a.x - nx), TruncToInt(a.y - ny)}};
    // The first matching section wins when quads overlap.
    if (PolygonTester(quad).Contains(p)) return i;
  }
  return -1;
}

bool CPlotFunc::Draw(Surface& surface, const DrawContext& context) {
  if (!visible || !IsValidParams(params)) return false;
  // A stale curve is sampled only when the paint allows it. If sampling is held, refused or cut
  // short, nothing is drawn.
  if (curveStale_ && !(context.sampleCurves && EnsureCurve())) return false;
  if (curve.empty()) return false;
  // The guard restores the surface's pen and smoothing state when Draw returns.
  SurfaceStateGuard guard(surface);
  BuildDrawBuffer();
  const Pen pen{PenStyle::Solid, lineWidth, colour};
  surface.SetPen(pen);
  surface.SetSmoothLines(context.smoothLines && drawBuffer_.size() >= 2);
  // CurvePieces splits the buffer per curve, and each piece is further split at non-finite points.
  for (const auto& [first, count] : CurvePieces(params, drawBuffer_.size()))
    DrawFinitePieces(surface, first, count, drawBuffer_);
  surface.SetSmoothLines(false);

  if (MethodOf(params) == method::kEllipse) {
    // The ellipse draws its centre lines and axes in place of the corridor.
    DecorationInput input;
    input.toPlot = [this](double x, double y) { return ToOutline(x, y); };
    input.rangeCorners = rangeCorners;
    input.curve = drawBuffer_;
    input.axes = corridor != 0;
    input.centreLines = samplerOption;
    input.colour = colour;
    DrawFunctionDecorations(surface, params, input);
    return true;
  }
  if (!corridor) return true;
  const Size dev = DeviationInPlot();
  const int least = lineWidth / 2 + 2;
  // A corridor narrower than the pen would vanish into the line. With lineWidth 4, both offsets
  // must reach 4 units before it is drawn.
  if (std::abs(dev.cx) < least && std::abs(dev.cy) < least) return true;
  surface.SetPen({PenStyle::Dot, 0, colour});
  for (const int sign : {1, -1}) {
    std::vector<Point> shifted;
    shifted.reserve(drawBuffer_.size());
    for (const Point& q : drawBuffer_)
      shifted.push_back({ClampCurve(q.x + sign * dev.cx), ClampCurve(q.y + sign * dev.cy)});
    for (const auto& [first, count] : CurvePieces(params, shifted.size()))
      DrawFinitePieces(surface, first, count, shifted);
  }
  return true;
}

void CPlotFunc::DrawLabel(Surface& surface, const Rect& box, int textHeight) {
  const Rect b = box.Normalized();
  const int middle = (b.top + b.bottom) / 2;
  {
    SurfaceStateGuard guard(surface);
    surface.SetPen({PenStyle::Solid, std::max(lineWidth, 1), colour});
    // The sample stroke runs 20 units from left + 4, and the text starts at left + 28, past it.
    surface.Line({b.left + 4, middle}, {b.left + 24, middle});
  }
  Rect rest = b;
  rest.left += 28;
  CPlot::DrawLabel(surface, rest, textHeight);
}

}  // namespace tracemont
