// CPlot and CPlotVal: outline, bounds, values and the operations on points.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/fresh_record.h"
#include "base/memory_advice.h"
#include "base/polygon.h"
#include "base/two_halves.h"
#include "base/text.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// Clamps the month before indexing. The year becomes two digits and stays non-negative: tm_year
// 124 gives 24, and -1 gives 99.
std::string TimeStampName(const std::tm& t) {
  const int month = std::clamp(t.tm_mon, 0, 11);
  return StrFormat("(%02d:%02d:%02d %02d.%s.%02d)", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                   kMonths[month], ((t.tm_year % 100) + 100) % 100);
}

std::string TimeStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Local time, through the POSIX thread-safe localtime_r.
  localtime_r(&now, &local);
  return TimeStampName(local);
}

// --- CPlot ----------------------------------------------------------------------

CPlot::CPlot(int colourCommand)
    : name(TimeStampNow()),
      colourCommand_(colourCommand),
      colourIndex_(ColourIndexOfCommand(colourCommand)) {}

// The colour index is recomputed so that it always matches the command.
void CPlot::SetColourCommand(int command) {
  colourCommand_ = command;
  colourIndex_ = ColourIndexOfCommand(command);
}

// An empty span gives an empty Rect; otherwise the Rect grows from the first point.
Rect BoundsOfPoints(std::span<const Point> points) {
  if (points.empty()) return {};
  Rect r = Rect::At(points.front());
  for (const Point& p : points) r = r.Including(p);
  return r;
}

void CPlot::CalcBounds() { bounds_ = BoundsOfPoints(outline_); }

Rect CPlot::Widened(Rect bounds) const {
  const int margin = 2 * std::max(lineWidth, frameWidth);
  return bounds.Inflated(margin, margin);
}

// The bounds are rebuilt from the whole outline, not just grown, and then widened.
void CPlot::FinishEdit() {
  inProgress = 0;
  CalcBounds();
  WidenBounds();
}

// Moves by the difference from the stored position, and updates that position only after Offset.
bool CPlot::MoveTo(Point p) {
  if (p == position) return false;
  Offset(p.x - position.x, p.y - position.y);
  position = p;
  return true;
}

void CPlot::AppendOutlinePoint(Point p) {
  // The first point starts the bounds; later points grow them one at a time.
  bounds_ = outline_.empty() ? Rect::At(p) : bounds_.Including(p);
  outline_.push_back(p);
}

bool CPlot::AddPoint(Point p, bool finish, Surface* /*surface*/) {
  AppendOutlinePoint(p);
  if (finish) FinishEdit();
  return true;
}

// Drops every entry equal to removed and shifts higher indices down one. {1,3,5} without 3 gives
// {1,4}.
void CPlot::DropFromSelection(std::uint32_t removed) {
  std::vector<std::uint32_t> kept;
  kept.reserve(selection_.size());
  for (const std::uint32_t s : selection_) {
    if (s == removed) continue;
    kept.push_back(s > removed ? s - 1 : s);
  }
  selection_ = std::move(kept);
}

bool CPlot::RemovePoint(int i) {
  if (i < 0 || i >= PointCount()) return false;
  outline_.erase(outline_.begin() + i);
  DropFromSelection(static_cast<std::uint32_t>(i));
  return true;
}

// The redraw area is the old and new point together, inflated by two handle sizes. An out-of-range
// index gives nullopt and moves nothing.
std::optional<Rect> CPlot::MovePoint(int i, int dx, int dy) {
  if (i < 0 || i >= PointCount()) return std::nullopt;
  Point& p = outline_[static_cast<std::size_t>(i)];
  const Rect before = Rect::At(p);
  p.x += dx;
  p.y += dy;
  const int margin = 2 * kHandleSize;
  return before.United(Rect::At(p)).Inflated(margin, margin);
}

bool CPlot::Draw(Surface& /*surface*/, const DrawContext& /*context*/) { return !outline_.empty(); }

void CPlot::DrawLastSegment(Surface& surface) {
  // A segment needs two points; the guard restores the pen afterwards.
  if (outline_.size() < 2) return;
  SurfaceStateGuard guard(surface);
  surface.SetPen({PenStyle::Solid, lineWidth, LineColour()});
  surface.Line(outline_[outline_.size() - 2], outline_.back());
}

void CPlot::ShiftPoints(int dx, int dy, const std::vector<std::uint32_t>* indices) {
  // Indices past the outline are skipped, and null means every point. PointsMoved then gets the
  // same list.
  if (indices) {
    for (const std::uint32_t i : *indices) {
      if (i >= outline_.size()) continue;
      outline_[i].x += dx;
      outline_[i].y += dy;
    }
  } else {
    for (Point& p : outline_) {
      p.x += dx;
      p.y += dy;
    }
  }
  PointsMoved(indices);
}

void CPlot::Offset(int dx, int dy) {
  ShiftPoints(dx, dy, nullptr);
  CalcBounds();
}

void CPlot::OffsetSelected(int dx, int dy) {
  // A point listed twice in the selection still moves once.
  std::vector<std::uint32_t> unique = selection_;
  std::sort(unique.begin(), unique.end());
  unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
  ShiftPoints(dx, dy, &unique);
}

void CPlot::DrawLabel(Surface& surface, const Rect& box, int textHeight) {
  const Rect b = box.Normalized();
  const std::string text = GetName();
  // With no height given, the text's measured height is used, and the label is placed half a
  // height below the box's middle.
  const int height = textHeight > 0 ? textHeight : surface.TextExtent(text).cy;
  const int middle = (b.top + b.bottom) / 2;
  surface.Text({b.left + 4, middle + height / 2}, text, HAlign::Left, VAlign::Top);
}

// --- CPlotVal ---------------------------------------------------------------------

CPlotVal::CPlotVal(int colourCommand, int source_) : CPlot(colourCommand), source(source_) {}

bool CPlotVal::RestorePoints(std::vector<Point> outline, std::vector<DotValue> values) {
  // Mismatched lengths change nothing. The selection is cleared, since its indices refer to the
  // old points.
  if (outline.size() != values.size()) return false;
  outline_ = std::move(outline);
  values_ = std::move(values);
  selection_.clear();
  CalcBounds();
  return true;
}

void CPlotVal::ApplyScales(const CAxeScale& x, const CAxeScale& y) {
  xScale.Assign(x);
  yScale.Assign(y);
  RecalcOutline();
}

bool CPlotVal::AddPoint(Point p, bool finish, Surface* surface) {
  AppendOutlinePoint(p);
  // The value comes from the point through the scales, and z is the running number nextNumber.
  values_.emplace_back(xScale.FromPlot(p.x), yScale.FromPlot(p.y), static_cast<double>(nextNumber));
  ++nextNumber;
  ResetSort();
  if (finish) FinishEdit();
  if (surface) DrawLastSegment(*surface);
  return true;
}

bool CPlotVal::AddValue(const DotValue& value, bool finish, Surface* /*surface*/) {
  AppendOutlinePoint(ToOutline(value.x, value.y));
  values_.emplace_back(value.x, value.y, value.z);
  ResetSort();
  if (finish) FinishEdit();
  return true;
}

void CPlotVal::AppendValues(std::vector<DotValue>&& values) {
  const std::size_t before = outline_.size();
  outline_.reserve(before + values.size());
  // Advises the memory layer about the whole reserved block before the outline grows to its size.
  PreferHugePages(outline_.data(), outline_.capacity() * sizeof(Point));
  outline_.resize(before + values.size());
  // Records are stored fresh (most already are, and are left unwritten),
  // each with its outline point through the scales; the bounds follow
  // from the whole outline in FinishEdit.
  const auto place = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      DotValue& v = values[i];
      if (!IsFreshRecord(v)) v = DotValue(v.x, v.y, v.z);
      outline_[before + i] = ToOutline(v.x, v.y);
    }
  };
  // A million points (an import) in two halves at once.
  ForEachHalf(values.size(), kPlaceInHalvesFrom, place);
  // An empty list takes the vector over whole; otherwise the values are copied onto the end.
  if (values_.empty()) {
    values_ = std::move(values);
  } else {
    values_.insert(values_.end(), values.begin(), values.end());
  }
  ResetSort();
  FinishEdit();
}

bool CPlotVal::RemovePoint(int i) {
  if (!CPlot::RemovePoint(i)) return false;
  // The base call erased the point and fixed the selection; erasing the value at the same index
  // keeps both lists parallel.
  values_.erase(values_.begin() + i);
  ResetSort();
  return true;
}

std::optional<Rect> CPlotVal::MovePoint(int i, int dx, int dy) {
  const auto redraw = CPlot::MovePoint(i, dx, dy);
  if (!redraw) return redraw;
  RecalcValues(i);
  ResetSort();
  return redraw;
}

void CPlotVal::PointsMoved(const std::vector<std::uint32_t>* indices) {
  if (indices) {
    // Indices past the values are skipped; null recomputes every value.
    for (const std::uint32_t i : *indices)
      if (i < values_.size()) RecalcValues(static_cast<int>(i));
  } else {
    RecalcAllValues();
  }
  ResetSort();
}

bool CPlotVal::GetValueTexts(int i, std::array<std::string, 4>& texts) const {
  if (i < 0 || i >= static_cast<int>(values_.size())) return false;
  const DotValue& v = values_[static_cast<std::size_t>(i)];
  // Numbers rows from 1, so index 0 shows "1".
  texts = {StrFormat("%d", i + 1), FormatG(v.x), FormatG(v.y), FormatG(v.z)};
  return true;
}

void CPlotVal::RecalcOutline() {
  // Rewrites only indices that both lists hold.
  for (std::size_t i = 0; i < values_.size() && i < outline_.size(); ++i)
    outline_[i] = ToOutline(values_[i].x, values_[i].y);
  CalcBounds();
  WidenBounds();
}

std::optional<DotValue> CPlotVal::GetValue(int i, bool selected) const {
  if (selected) {
    // When selected, i indexes the selection, whose entry is then checked against the values.
    if (i < 0 || i >= static_cast<int>(selection_.size())) return std::nullopt;
    i = static_cast<int>(selection_[static_cast<std::size_t>(i)]);
  }
  if (i < 0 || i >= static_cast<int>(values_.size())) return std::nullopt;
  const DotValue& v = values_[static_cast<std::size_t>(i)];
  return DotValue(v.x, v.y, v.z);
}

int CPlotVal::Combine(const std::vector<const CPlotVal*>& others) {
  int added = 0;
  for (const CPlotVal* other : others) {
    if (!other) continue;
    // A copy, so that combining an object with itself reads a stable list.
    const std::vector<DotValue> values = other->Values();
    for (const DotValue& v : values) {
      if (AddValue(v, false, nullptr)) ++added;
    }
  }
  // Bounds are finished once, after all values are added, not per value.
  FinishEdit();
  ClearSelection();
  return added;
}

int CPlotVal::RemoveSelected() {
  // A point can be listed twice (inside two selected areas); it is removed
  // once, and removing from the highest index down keeps the others valid.
  std::vector<std::uint32_t> indices = selection_;
  std::sort(indices.begin(), indices.end(), std::greater<>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  int removed = 0;
  for (const std::uint32_t i : indices) {
    if (i >= outline_.size()) continue;
    outline_.erase(outline_.begin() + i);
    values_.erase(values_.begin() + i);
    ++removed;
  }
  selection_.clear();
  if (removed > 0) ResetSort();
  return removed;
}

void CPlotVal::SelectInside(const CPlotClip& area) {
  const PolygonTester inside(area.Outline());
  // Appends without clearing, so a point inside two areas is listed twice.
  for (std::size_t i = 0; i < outline_.size(); ++i)
    if (inside.Contains(outline_[i])) selection_.push_back(static_cast<std::uint32_t>(i));
}

int CPlotVal::CollectInside(const CPlotClip& area, std::vector<DotValue>& out) const {
  const PolygonTester inside(area.Outline());
  for (std::size_t i = 0; i < outline_.size(); ++i) {
    if (!inside.Contains(outline_[i])) continue;
    const DotValue& v = values_[i];
    out.emplace_back(v.x, v.y, v.z);
  }
  // Returns the total size of out, including entries it held before.
  return static_cast<int>(out.size());
}

bool CPlotVal::SortBy(int key) {
  if (values_.empty() || !values_.front().IsValidKey(key)) return false;
  const std::size_t n = values_.size();
  // The same key again reverses instead of re-sorting. With n 5, selected index 1 becomes 3.
  if (key == sortKey && sortDirection != 0) {
    std::reverse(values_.begin(), values_.end());
    // The selection follows its points through the reversal.
    for (std::uint32_t& s : selection_)
      if (s < n) s = static_cast<std::uint32_t>(n - 1 - s);
    sortDirection = -sortDirection;
  } else {
    sortDirection = 1;
    sortKey = key;
    // A new sort scatters indices, so the selection is dropped.
    selection_.clear();
    // Stable, like exchanging neighbours only when the left one is greater;
    // NaN values go last instead of stopping the exchanges where they stand.
    std::stable_sort(values_.begin(), values_.end(), [key](const DotValue& a, const DotValue& b) {
      const double va = a.Coordinate(key);
      const double vb = b.Coordinate(key);
      if (std::isnan(va)) return false;
      if (std::isnan(vb)) return true;
      return va < vb;
    });
  }
  for (DotValue& v : values_) v.flag = 0;
  // The outline is rebuilt in the new order so that point i still matches value i.
  for (std::size_t i = 0; i < n; ++i) outline_[i] = ToOutline(values_[i].x, values_[i].y);
  CalcBounds();
  WidenBounds();
  return true;
}

void CPlotVal::RecalcValues(int i) {
  if (values_.empty()) return;
  // An out-of-range index falls back to the last value: -1 with 4 values recomputes index 3.
  if (i < 0 || i >= static_cast<int>(values_.size())) i = static_cast<int>(values_.size()) - 1;
  const auto k = static_cast<std::size_t>(i);
  values_[k].x = xScale.FromPlot(outline_[k].x);
  values_[k].y = yScale.FromPlot(outline_[k].y);
}

void CPlotVal::RecalcAllValues() {
  for (std::size_t k = 0; k < values_.size() && k < outline_.size(); ++k) {
    values_[k].x = xScale.FromPlot(outline_[k].x);
    values_[k].y = yScale.FromPlot(outline_[k].y);
  }
}

}  // namespace tracemont
