/*
 * Turns curve pixels of a picture or a screen grab into data values and adds them to the document
 * as series. The selected areas become a SelectedRegion, whose bounds give the pixel search
 * rectangle. TraceCurves then picks one of four paths: marker centres, the classic colour-class
 * tracer, the tracer with a CurvePixelTest, or curve following over a RunTable. The points it
 * returns are mapped through DigitLimits or a PictureCalibration, kept only inside the region, and
 * handed to AddCurveSeries, which creates every series in one undo step. PageRaster and
 * RenderPictureLayer convert between page plot units and pixels, and AlignAxesWithPicture fits
 * both axis scales to a calibration.
 */
#include "acquire/digitize.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "acquire/curve_order.h"
#include "base/colours.h"
#include "render/page_painter.h"

namespace tracemont {

// Maps v linearly from a..b onto c..d, so a gives c and b gives d. For example, a=0, b=100, c=10,
// d=20 and v=25 give (75*10 + 25*20)/100 = 12.5. When a equals b, v comes back unchanged.
double MapLinear(double v, double a, double b, double c, double d) {
  if (b == a) return v;
  const double mapped = ((b - v) * c + (v - a) * d) / (b - a);
  // A non-finite result from a finite v can only come from overflowing products. A non-finite v
  // passes through as computed.
  if (std::isfinite(mapped) || !std::isfinite(v)) return mapped;
  // The products overflowed with huge limits: the same line, another order.
  return c + (v - a) / (b - a) * (d - c);
}

// Returns the first problem found, or null when the pair is usable. The order matters: -1e308 and
// 1e308 are finite and differ, but their difference overflows and is caught by the third test.
const char* LimitPairProblem(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return kMsgLimitsNotFinite;
  if (minimum == maximum) return kMsgLimitsEqual;
  if (!std::isfinite(maximum - minimum)) return kMsgLimitsTooFarApart;
  return nullptr;
}

// --- DigitLimits -----------------------------------------------------------

void DigitLimits::Open() {
  // Snapshots the current limits as the old ones and clears the flag, so later edits can be
  // compared against this point.
  oldXMax = xMax;
  oldYMax = yMax;
  oldXMin = xMin;
  oldYMin = yMin;
  changed = false;
}

void DigitLimits::EditLimit(int which, double value) {
  // Indices 0..3 are xMax, yMax, xMin, yMin. Any other index is ignored and leaves `changed` as it
  // was.
  switch (which) {
    case 0: xMax = value; break;
    case 1: yMax = value; break;
    case 2: xMin = value; break;
    case 3: yMin = value; break;
    default: return;
  }
  changed = true;
}

std::optional<DotValue> DigitLimits::MapScreen(Point p) const { return MapScreen(p.x, p.y); }

std::optional<DotValue> DigitLimits::MapScreen(double x, double y) const {
  // Empty as the screen sees it: no width or no height, or turned inside out.
  if (screen.right <= screen.left || screen.bottom <= screen.top) return std::nullopt;
  // X runs from screen.left to xMin, but Y is flipped: screen.top maps to yMax. For example, with
  // top 0, bottom 200, yMin 0 and yMax 10, y=50 maps to (150*10)/200 = 7.5.
  return DotValue(MapLinear(x, screen.left, screen.right, xMin, xMax),
                  MapLinear(y, screen.top, screen.bottom, yMax, yMin), 0.0);
}

// --- SelectedRegion --------------------------------------------------------

SelectedRegion::SelectedRegion(const CMainDoc& doc) {
  // Only visible, selected areas with at least three outline points count.
  std::vector<std::vector<Point>> polygons;
  for (const auto& area : doc.Areas())
    if (area->visible && area->selected && area->PointCount() >= 3) polygons.push_back(area->Outline());
  *this = SelectedRegion(std::move(polygons));
}

SelectedRegion::SelectedRegion(std::vector<std::vector<Point>> polygons) {
  // The bounds start at the first point of the first polygon that is kept. Polygons under three
  // points touch neither the bounds nor the testers.
  bool first = true;
  for (auto& polygon : polygons) {
    if (polygon.size() < 3) continue;
    for (const Point p : polygon) {
      bounds_ = first ? Rect::At(p) : bounds_.Including(p);
      first = false;
    }
    testers_.emplace_back(polygon);
  }
}

bool SelectedRegion::Contains(Point p) const {
  // The bounding box rejects most points cheaply before each polygon is tested.
  if (!bounds_.Contains(p)) return false;
  return std::any_of(testers_.begin(), testers_.end(),
                     [p](const PolygonTester& tester) { return tester.Contains(p); });
}

// --- limits ------------------------------------------------------------------

DigitLimits PictureLimits(const CMainDoc& doc, int step) {
  // The limits are the extremes of the values in visible, selected areas. With no such values they
  // keep their defaults.
  DigitLimits limits;
  limits.xHead = doc.Data().axisX.GetCaption();
  limits.yHead = doc.Data().axisY.GetCaption();
  limits.step = step;
  bool any = false;
  for (const auto& area : doc.Areas()) {
    if (!area->visible || !area->selected) continue;
    for (const DotValue& v : area->Values()) {
      if (!any) {
        limits.xMin = limits.xMax = v.x;
        limits.yMin = limits.yMax = v.y;
        any = true;
        continue;
      }
      limits.xMin = std::min(limits.xMin, v.x);
      limits.xMax = std::max(limits.xMax, v.x);
      limits.yMin = std::min(limits.yMin, v.y);
      limits.yMax = std::max(limits.yMax, v.y);
    }
  }
  // Open makes the old limits equal to these, so the run starts unchanged.
  limits.Open();
  return limits;
}

DigitLimits ScreenLimits(const CMainDoc& doc, const PixelRect& screen, int step) {
  // The limits are the axes' values at length 0 and at their full length, paired with the screen
  // rectangle that MapScreen maps from.
  DigitLimits limits;
  const CPlaneAxe& x = doc.Data().axisX;
  const CPlaneAxe& y = doc.Data().axisY;
  limits.xHead = x.GetCaption();
  limits.yHead = y.GetCaption();
  limits.xMin = x.scale.ToValue(0.0);
  limits.xMax = x.scale.ToValue(x.Length());
  limits.yMin = y.scale.ToValue(0.0);
  limits.yMax = y.scale.ToValue(y.Length());
  limits.screen = screen;
  limits.step = step;
  limits.Open();
  return limits;
}

// --- page raster -------------------------------------------------------------

namespace {

// Computes value * numerator / denominator, rounded half away from zero by RoundedMean. For
// example, 254 * 96 / 100 = 243.84, which gives 244.
int Scaled(std::int64_t value, int numerator, int denominator) {
  const std::int64_t product = value * numerator;
  return static_cast<int>(RoundedMean(product, denominator));
}

}  // namespace

// Plot units times dpi / 100 give pixels.
int PageRaster::PixelX(int plotX) const { return Scaled(plotX, dpiX, 100); }
// Y is negated, because plot Y and pixel Y grow in opposite directions.
int PageRaster::PixelY(int plotY) const { return Scaled(-static_cast<std::int64_t>(plotY), dpiY, 100); }
// The inverse of PixelX and PixelY. Both ways round, so a round trip can land one unit off.
Point PageRaster::ToPlot(Point pixel) const {
  return {Scaled(pixel.x, 100, dpiX), -Scaled(pixel.y, 100, dpiY)};
}

PixelBuffer RenderPictureLayer(const PixelBuffer& picture, const PicturePlacement& placement,
                               const Rect& pageRect, const PageRaster& raster) {
  // Without a positive resolution no layer can be sized, and an empty buffer comes back.
  if (raster.dpiX <= 0 || raster.dpiY <= 0) return {};
  const Rect page = pageRect.Normalized();
  // The layer spans the page from the pixel origin to its right and bottom edges.
  PixelBuffer layer = PixelBuffer::Filled(raster.PixelX(page.right), raster.PixelY(page.bottom));
  // An empty picture or placement still yields the page-sized layer, without the picture drawn on
  // it.
  if (layer.IsEmpty() || picture.IsEmpty() || placement.IsEmpty()) return layer;
  const int left = raster.PixelX(placement.dest.left);
  const int top = raster.PixelY(placement.dest.top);
  const int width = raster.PixelX(placement.dest.right) - left;
  const int height = raster.PixelY(placement.dest.bottom) - top;
  if (width <= 0 || height <= 0) return layer;
  // The destination is clipped to the layer, so parts of the placement off the page are skipped.
  const int x0 = std::max(0, left), x1 = std::min(layer.width, left + width);
  const int y0 = std::max(0, top), y1 = std::min(layer.height, top + height);
  std::vector<int> sourceX(static_cast<std::size_t>(std::max(0, x1 - x0)));
  for (int x = x0; x < x1; ++x) {
    // Sampling is nearest-neighbour with truncation. For example, width 200 over sourceWidth 100
    // repeats each source column twice.
    const std::int64_t sx = placement.sourceLeft +
                            static_cast<std::int64_t>(x - left) * placement.sourceWidth / width;
    // The clamp keeps rounding at the far edge inside the picture.
    sourceX[x - x0] = static_cast<int>(std::clamp<std::int64_t>(sx, 0, picture.width - 1));
  }
  for (int y = y0; y < y1; ++y) {
    const std::int64_t sy = placement.sourceTop +
                            static_cast<std::int64_t>(y - top) * placement.sourceHeight / height;
    const int row = static_cast<int>(std::clamp<std::int64_t>(sy, 0, picture.height - 1));
    for (int x = x0; x < x1; ++x) layer.Set(x, y, picture.At(sourceX[x - x0], row));
  }
  return layer;
}

// --- digitizing runs ------------------------------------------------------------

namespace {

SeriesStyle SeriesStyleOf(const DigitizeStyle& style) {
  SeriesStyle s;
  s.colourCommand = style.colourCommand;
  s.shapeCommand = style.shapeCommand;
  // The marker size is held to 0..100 and the aspect is fixed at 1.
  s.size = std::clamp(style.size, 0, 100);
  s.aspect = 1.0;
  return s;
}

// The axes take the limits when asked; then the document is told what
// changed. The caller has created the series, so this belongs to its undo step.
void FinishRun(CMainDoc& doc, const std::vector<CPlotDot*>& series, const DigitLimits& limits) {
  // FitToValues is called for each axis asked for, whatever the other returned, because it stands
  // before the `||`.
  DocumentData& data = doc.Data();
  bool axesChanged = false;
  if (limits.recalcX) axesChanged = data.axisX.FitToValues(limits.xMin, limits.xMax) || axesChanged;
  if (limits.recalcY) axesChanged = data.axisY.FitToValues(limits.yMin, limits.yMax) || axesChanged;
  // A changed axis alters the whole page, so one report covers everything. Otherwise only the new
  // series are reported.
  if (axesChanged) {
    doc.ChangedWithOutlines();
    return;
  }
  for (CPlotDot* s : series) doc.ObjectChanged(*s);
}

}  // namespace

namespace {

// Which pixels are the curve's, for the choices that are not the classic
// rule.
CurvePixelTest PixelTestOf(const PixelBuffer& picture, const PixelRect& search, int colourCommand,
                           const CurveChoice& choice) {
  // The background is the dominant colour of the search rectangle, taken from the picture being
  // traced.
  const Colour background = DominantColour(picture, search);
  return choice.picked
             ? CurvePixelTest(PickedColour{*choice.picked, choice.tolerance, choice.excluded},
                              background)
             : CurvePixelTest(ColourClassOf(colourCommand), choice.excluded, background);
}

}  // namespace

MarkerSearch FindPictureMarkers(const PixelBuffer& picture, const PixelRect& search,
                                int colourCommand, const CurveChoice& choice, bool skipWhite) {
  // FindMarkers receives the dominant colour again, computed the same way as in PixelTestOf.
  CurvePixelTest test = PixelTestOf(picture, search, colourCommand, choice);
  return FindMarkers(RunTable(picture, search, test, skipWhite), picture,
                     DominantColour(picture, search));
}

std::vector<std::vector<Point>> TraceCurves(const PixelBuffer& picture, const PixelRect& search,
                                            int colourCommand, const CurveChoice& choice,
                                            CellSize cells, bool skipWhite, int* oversized) {
  std::vector<std::vector<Point>> curves;
  // The marker path returns at most one list of centres, and they are not reordered along a curve.
  if (choice.markers) {
    const MarkerSearch found =
        FindPictureMarkers(picture, search, colourCommand, choice, skipWhite);
    // `oversized` is optional. It is written only when given and only on this path.
    if (oversized) *oversized = found.oversized;
    // Pixel i stands at i in the traced points: a centre at c is in pixel c - 0.5.
    std::vector<Point> centres;
    // For example, a centre at 10.5 rounds to pixel 10.
    for (const PixelCentre c : found.centres)
      centres.push_back(
          {static_cast<int>(std::lround(c.x - 0.5)), static_cast<int>(std::lround(c.y - 0.5))});
    if (!centres.empty()) curves.push_back(std::move(centres));
    return curves;
  }
  // In the order the curve runs, so that a line through them follows it.
  const auto keep = [&curves, &cells](std::vector<Point> points) {
    if (points.empty()) return;
    OrderAlongCurve(points, std::max(cells.width, cells.height));
    curves.push_back(std::move(points));
  };
  // The classic choice uses only the colour command's class, with no CurvePixelTest.
  if (choice.IsClassic()) {
    DigitTracer tracer(ColourClassOf(colourCommand), cells);
    keep(tracer.Trace(picture, search, skipWhite));
    return curves;
  }
  CurvePixelTest test = PixelTestOf(picture, search, colourCommand, choice);
  // Without following, the grid tracer still runs, but its pixels are the test's.
  if (!choice.follow) {
    DigitTracer tracer(ColourClassOf(colourCommand), cells);
    keep(tracer.Trace(picture, search, skipWhite, test));
    return curves;
  }
  // Following yields separate curves. Each one is reduced to points with the cell width and
  // ordered on its own.
  const RunTable runs(picture, search, test, skipWhite);
  for (const auto& curve : FollowCurves(runs)) keep(CurvePoints(curve, cells.width));
  return curves;
}

// PixelY negates, so the rectangle's top can lie below its bottom. DigitTracer::Prepare orders the
// edges itself.
PixelRect SearchRectOf(const SelectedRegion& region, const PageRaster& raster) {
  const Rect box = region.Bounds();
  return {raster.PixelX(box.left), raster.PixelY(box.top), raster.PixelX(box.right),
          raster.PixelY(box.bottom)};
}

// The first curve keeps the title, and later ones are numbered from 2: n=1 gives "title (2)".
std::string CurveTitle(const std::string& title, std::size_t n) {
  return n == 0 ? title : title + " (" + std::to_string(n + 1) + ")";
}

namespace {

// One series per curve in one undo step; the first series, or null when
// every curve is empty.
CPlotDot* AddCurveSeries(CMainDoc& doc, const std::vector<std::vector<DotValue>>& curves,
                         const DigitizeStyle& style, const DigitLimits& limits, const std::string& title) {
  // When every curve is empty, nothing is done and no undo step is opened.
  if (std::all_of(curves.begin(), curves.end(), [](const auto& c) { return c.empty(); })) return nullptr;
  UndoableEdit edit(doc);
  edit.Touch();
  std::vector<CPlotDot*> made;
  for (const auto& records : curves) {
    // Titles are numbered by the series actually made, so skipped empty curves leave no gaps.
    if (records.empty()) continue;
    if (CPlotDot* series = doc.NewSeriesFromValues(records, SeriesStyleOf(style), source::kDigitized,
                                                   CurveTitle(title, made.size())))
      made.push_back(series);
  }
  if (made.empty()) return nullptr;
  // FinishRun runs inside the same edit, so any axis refit is undone together with the series.
  FinishRun(doc, made, limits);
  edit.Commit();
  return made.front();
}

}  // namespace

CPlotDot* DigitizeFromPicture(CMainDoc& doc, const PixelBuffer& layer, const PageRaster& raster,
                              const DigitizeStyle& style, const DigitLimits& limits,
                              const std::string& title, const CurveChoice& choice) {
  // The region's plot coordinates give the search rectangle. The cell size comes from the step and
  // the raster's resolution.
  const SelectedRegion region(doc);
  if (region.IsEmpty() || layer.IsEmpty() || raster.dpiX <= 0 || raster.dpiY <= 0) return nullptr;
  const CAxeScale& xs = doc.Data().axisX.scale;
  const CAxeScale& ys = doc.Data().axisY.scale;
  std::vector<std::vector<DotValue>> curves;
  for (const auto& points : TraceCurves(layer, SearchRectOf(region, raster), style.colourCommand, choice,
                                        StepToCells(limits.step, raster.dpiX, raster.dpiY), true)) {
    // A list is added even when every point falls outside the region. AddCurveSeries skips such
    // lists.
    std::vector<DotValue>& records = curves.emplace_back();
    for (const Point pixel : points) {
      // The bounding box limits the search, but only the polygons decide which points are kept.
      const Point plot = raster.ToPlot(pixel);
      if (!region.Contains(plot)) continue;
      // Each point goes plot to axis value through the axis scale, then through the limits' MapX
      // and MapY.
      records.emplace_back(limits.MapX(xs.FromPlot(plot.x)), limits.MapY(ys.FromPlot(plot.y)), 0.0);
    }
  }
  return AddCurveSeries(doc, curves, style, limits, title);
}

CPlotDot* DigitizeFromScreen(CMainDoc& doc, const PixelBuffer& grab, const CurveChoice& choice,
                             int screenDpiX, int screenDpiY, const DigitizeStyle& style,
                             const DigitLimits& limits) {
  if (grab.IsEmpty()) return nullptr;
  std::vector<std::vector<DotValue>> curves;
  // The grab spans the whole buffer, and white is not skipped. Screen captures are traced as they
  // are.
  for (const auto& points : TraceCurves(grab, {0, 0, grab.width, grab.height}, style.colourCommand, choice,
                                        StepToCells(limits.step, screenDpiX, screenDpiY), false)) {
    std::vector<DotValue>& records = curves.emplace_back();
    // Grab pixels are offset by the screen rectangle's origin before mapping. An empty screen
    // rectangle yields no values.
    for (const Point p : points)
      if (const auto value = limits.MapScreen({p.x + limits.screen.left, p.y + limits.screen.top}))
        records.push_back(*value);
  }
  return AddCurveSeries(doc, curves, style, limits, "Screen");
}

CPlotDot* DigitizeFromScreen(CMainDoc& doc, const PixelBuffer& grab, Colour picked, int screenDpiX,
                             int screenDpiY, const DigitizeStyle& style, const DigitLimits& limits) {
  if (grab.IsEmpty()) return nullptr;
  // Exactly the picked colour, through the classic tracer. The points keep the tracer's
  // column-by-column order and are not ordered along the curve.
  DigitTracer tracer(ExactColourClass(picked), StepToCells(limits.step, screenDpiX, screenDpiY));
  std::vector<DotValue> records;
  for (const Point p : tracer.Trace(grab, {0, 0, grab.width, grab.height}, false)) {
    if (const auto value = limits.MapScreen({p.x + limits.screen.left, p.y + limits.screen.top}))
      records.push_back(*value);
  }
  return AddCurveSeries(doc, {records}, style, limits, "Screen");
}

namespace {

// The markers' centres inside the region as one list of values, each
// mapped by `map` (nothing: left out); none when no marker was found.
template <class Map>
std::vector<std::vector<DotValue>> MarkerValues(const PixelBuffer& image, const PixelRect& search,
                                                int colourCommand, const CurveChoice& choice,
                                                const SelectedRegion& region, int* oversized,
                                                Map map) {
  // White is skipped here. Each centre is tested against the region at its floored pixel.
  const MarkerSearch found = FindPictureMarkers(image, search, colourCommand, choice, true);
  if (oversized) *oversized = found.oversized;
  std::vector<DotValue> values;
  for (const PixelCentre c : found.centres) {
    if (!region.Contains({static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))}))
      continue;
    // A map that returns nothing drops that marker.
    if (const std::optional<DotValue> value = map(c)) values.push_back(*value);
  }
  if (values.empty()) return {};
  return {std::move(values)};
}

}  // namespace

std::vector<std::vector<DotValue>> DigitizeImageCurves(
    const PixelBuffer& image, int colourCommand, const CurveChoice& choice,
    const std::vector<std::vector<Point>>& polygons, double xMin, double xMax, double yMin,
    double yMax, int step, int dpi, int* oversized) {
  // The polygons are in the image's pixels, so points need no raster conversion.
  const SelectedRegion region(polygons);
  if (region.IsEmpty() || image.IsEmpty() || dpi <= 0) return {};
  // Pixel space has y down; the region's "top" is its smaller y here.
  const Rect box = region.Bounds();
  const PixelRect search{box.left, box.bottom, box.right, box.top};
  DigitLimits limits;
  limits.xMin = xMin;
  limits.xMax = xMax;
  limits.yMin = yMin;
  limits.yMax = yMax;
  // Setting screen to the search rectangle makes MapScreen stretch it onto xMin..xMax and
  // yMax..yMin.
  limits.screen = search;
  if (choice.markers)
    return MarkerValues(image, search, colourCommand, choice, region, oversized,
                        [&](PixelCentre c) {
                          // Pixel i stands at i, as the traced points do.
                          return limits.MapScreen(c.x - 0.5, c.y - 0.5);
                        });
  std::vector<std::vector<DotValue>> curves;
  // Curves with no point inside the region are left out, unlike in DigitizeFromPicture.
  for (const auto& points : TraceCurves(image, search, colourCommand, choice, StepToCells(step, dpi, dpi), true)) {
    std::vector<DotValue> records;
    for (const Point p : points) {
      if (!region.Contains(p)) continue;
      if (const auto value = limits.MapScreen(p)) records.push_back(*value);
    }
    if (!records.empty()) curves.push_back(std::move(records));
  }
  return curves;
}

std::vector<std::vector<DotValue>> DigitizeImageCurves(
    const PixelBuffer& image, int colourCommand, const CurveChoice& choice,
    const std::vector<std::vector<Point>>& polygons, const PictureCalibration& calibration,
    int step, int dpi, int* oversized) {
  // Same flow as above, but values come from the calibration, so no limits are needed.
  const SelectedRegion region(polygons);
  if (region.IsEmpty() || image.IsEmpty() || dpi <= 0) return {};
  const Rect box = region.Bounds();
  const PixelRect search{box.left, box.bottom, box.right, box.top};
  if (choice.markers)
    return MarkerValues(image, search, colourCommand, choice, region, oversized,
                        [&](PixelCentre c) -> std::optional<DotValue> {
                          // Marker centres are already continuous positions and go to the
                          // calibration as they are.
                          const auto v = calibration.ValueAt(c.x, c.y);
                          if (!std::isfinite(v[0]) || !std::isfinite(v[1])) return std::nullopt;
                          return DotValue(v[0], v[1], 0.0);
                        });
  std::vector<std::vector<DotValue>> curves;
  for (const auto& points :
       TraceCurves(image, search, colourCommand, choice, StepToCells(step, dpi, dpi), true)) {
    std::vector<DotValue> records;
    for (const Point p : points) {
      if (!region.Contains(p)) continue;
      // A traced point at pixel i stands for the pixel's centre, i + 0.5. Non-finite values are
      // dropped.
      const auto v = calibration.ValueAt(p.x + 0.5, p.y + 0.5);
      if (std::isfinite(v[0]) && std::isfinite(v[1])) records.emplace_back(v[0], v[1], 0.0);
    }
    // A function of X was put in the order of the picture's columns; on a
    // turned picture that order is X's only once sorted by X itself.
    const bool byColumns = std::is_sorted(points.begin(), points.end(),
                                          [](Point a, Point b) { return a.x < b.x; });
    // The check runs on the traced points before filtering. The stable sort keeps the picture's
    // order among equal X.
    if (!calibration.Upright() && byColumns)
      std::stable_sort(records.begin(), records.end(),
                       [](const DotValue& a, const DotValue& b) { return a.x < b.x; });
    if (!records.empty()) curves.push_back(std::move(records));
  }
  return curves;
}

bool AlignAxesWithPicture(DocumentData& data, Size pixels, Size natural,
                          const PictureCalibration& calibration) {
  const std::optional<AxisMap> xMap = calibration.XMap();
  const std::optional<AxisMap> yMap = calibration.YMap();
  // Both axes need a map, or neither axis is changed.
  if (!xMap || !yMap) return false;
  const PicturePlacement at =
      PlacePicture(pixels, natural, PlotRectOf(data), data.editor.pictureStretched != 0,
                   data.editor.pictureCentred != 0);
  // An empty placement gives no page positions to fit against.
  if (at.IsEmpty()) return false;
  // Each axis from two places on the picture: their page positions and
  // values give the scale; the direction is where the values grow.
  const auto fit = [](CAxeScale& scale, const AxisMap& map, double page1, double picture1,
                      double page2, double picture2) {
    // w1 and w2 are the map's values at the two picture positions.
    const double w1 = map.a + map.b * picture1, w2 = map.a + map.b * picture2;
    // The page positions are scaled by 0.001 * 25.4 into the lengths the scale measures.
    const double cm1 = page1 * 0.001 * 25.4, cm2 = page2 * 0.001 * 25.4;
    // Written as `!(a != b)`, this also rejects NaN, which would pass a plain equality test.
    if (!(cm1 != cm2) || !(w1 != w2)) return false;
    // Direction is 1 when values grow the same way as page positions, else -1.
    scale.direction = (w2 - w1) * (cm2 - cm1) > 0 ? 1 : -1;
    // Length is measured from lo when the scale is forward and from hi when it is reversed, so the
    // slope comes out positive.
    const auto u = [&](double cm) { return scale.direction >= 0 ? cm - scale.lo : scale.hi - cm; };
    const double slope = (w2 - w1) / (u(cm2) - u(cm1));  // warped value per centimetre
    const double start = w1 - slope * u(cm1);
    // The start is the value at u = 0.
    if (!(slope > 0) || !std::isfinite(slope) || !std::isfinite(start)) return false;
    if (map.logarithmic) {
      scale.type = CAxeScale::kLogarithmic;
      // The map's values are powers of ten here. For example, slope 1 gives a factor of 10 per
      // unit length.
      scale.base = std::pow(10.0, slope);
      scale.b = std::pow(10.0, start);
      // The scale holds factors per centimetre from 1.01 and starts from
      // 1e-8: a map beyond them is not shown by these axes.
      if (!(scale.base >= 1.01) || !(scale.b >= 1e-8) || !std::isfinite(scale.base) ||
          !std::isfinite(scale.b))
        return false;
    } else {
      scale.type = CAxeScale::kLinear;
      scale.k = slope;
      scale.b = start;
      // Too small a slope cannot be shown by these axes.
      if (!(scale.k >= 1e-8)) return false;
    }
    scale.Normalise();
    return true;
  };
  // The two fitting positions are the shown picture's source edges, as far apart as it allows.
  const double x1 = at.sourceLeft, x2 = at.sourceLeft + at.sourceWidth;
  const double y1 = at.sourceTop, y2 = at.sourceTop + at.sourceHeight;
  // Both scales are fitted as copies, so a failure on Y leaves X unchanged as well.
  CAxeScale x = data.axisX.scale;
  CAxeScale y = data.axisY.scale;
  if (!fit(x, *xMap, at.PageX(x1), x1, at.PageX(x2), x2) ||
      !fit(y, *yMap, at.PageY(y1), y1, at.PageY(y2), y2))
    return false;
  data.axisX.scale = x;
  data.axisY.scale = y;
  return true;
}

std::vector<DotValue> DigitizeImage(const PixelBuffer& image, int colourCommand,
                                    const std::vector<std::vector<Point>>& polygons,
                                    double xMin, double xMax, double yMin, double yMax, int step,
                                    int dpi) {
  // Uses a default-constructed choice and keeps only the first curve; the rest are discarded.
  auto curves = DigitizeImageCurves(image, colourCommand, {}, polygons, xMin, xMax, yMin, yMax, step, dpi);
  return curves.empty() ? std::vector<DotValue>{} : std::move(curves.front());
}

std::string FileNameOf(const std::string& path) {
  // Either separator counts. "a/b\c.txt" gives "c.txt", a path without one is returned whole, and
  // a trailing separator gives an empty name.
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace tracemont
