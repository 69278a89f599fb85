// Digitizing: from the document's background picture inside the selected
// areas, from a grabbed piece of the screen, and from a picture file in
// batch. The windows (limits dialog, border window, picture loading) are the
// caller's; everything here works on pixel buffers and the document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "acquire/curve_colour.h"
#include "acquire/curve_follower.h"
#include "acquire/digit_tracer.h"
#include "acquire/marker_finder.h"
#include "acquire/picture_calibration.h"
#include "base/dot_value.h"
#include "base/geometry.h"
#include "base/polygon.h"
#include "model/main_doc.h"
#include "render/picture_placement.h"

namespace tracemont {

// v mapped linearly from [a, b] to [c, d]; v itself when a equals b.
double MapLinear(double v, double a, double b, double c, double d);

// Messages for limits that cannot describe a picture's edges.
inline constexpr const char* kMsgLimitsNotFinite = "The limits must be finite numbers.";
inline constexpr const char* kMsgLimitsEqual = "The minimum and the maximum must differ.";
inline constexpr const char* kMsgLimitsTooFarApart =
    "The minimum and the maximum are too far apart to map the points.";
// Why a minimum and maximum cannot take the traced points, or nullptr when
// they can: both finite, different, and their difference finite (infinite
// or equal limits would store infinite, NaN or collapsed points).
const char* LimitPairProblem(double minimum, double maximum);

// The values of the limits dialog (`CDlgDigit`) and its rules.
struct DigitLimits {
  std::string xHead;  // axis captions ("name, unit")
  std::string yHead;
  double xMax = 1.0, yMax = 1.0, xMin = 0.0, yMin = 0.0;
  bool recalcX = false;
  bool recalcY = false;
  int step = 0;  // digitization step, 0.1 mm
  double oldXMax = 1.0, oldYMax = 1.0, oldXMin = 0.0, oldYMin = 0.0;
  bool changed = false;  // a limit was edited since Open()
  PixelRect screen;      // the screen rectangle the limits describe

  // Typed steps are accepted from 0 to 100 (the spin box offers 0..50).
  static constexpr int kMaxStep = 100;
  static bool IsValidStep(int step) { return step >= 0 && step <= kMaxStep; }

  // The dialog opens: the old limits become the shown ones, nothing edited.
  void Open();
  // A limit box was edited: 0 X max, 1 Y max, 2 X min, 3 Y min.
  void EditLimit(int which, double value);
  // Picture values remapped from the old limits to the edited ones; values
  // pass unchanged when nothing was edited.
  double MapX(double x) const { return changed ? MapLinear(x, oldXMin, oldXMax, xMin, xMax) : x; }
  double MapY(double y) const { return changed ? MapLinear(y, oldYMin, oldYMax, yMin, yMax) : y; }
  // A screen point mapped to values: left edge X min, right edge X max, top
  // edge Y max, bottom edge Y min. Nothing when the rectangle is empty (no
  // width or height, or right of left / bottom above top).
  std::optional<DotValue> MapScreen(Point screenPoint) const;
  std::optional<DotValue> MapScreen(double x, double y) const;
};

// The union of the polygons of the visible selected areas, each by the
// even-odd rule, in plot units.
class SelectedRegion {
 public:
  explicit SelectedRegion(const CMainDoc& doc);
  explicit SelectedRegion(std::vector<std::vector<Point>> polygons);
  bool IsEmpty() const { return bounds_.IsEmpty(); }
  // Normalised bounding box of the polygons (plot units).
  const Rect& Bounds() const { return bounds_; }
  bool Contains(Point p) const;

 private:
  std::vector<PolygonTester> testers_;
  Rect bounds_;
};

// The limits for digitizing the picture: axis captions as heads, the range
// of the vertex values of the visible selected areas (0, 1, 0, 1 when there
// are none), the step.
DigitLimits PictureLimits(const CMainDoc& doc, int step);
// The limits for digitizing the screen: the axes' values at their start and
// far end, the rectangle, the step.
DigitLimits ScreenLimits(const CMainDoc& doc, const PixelRect& screen, int step);

// Page pixels at a resolution: plot (0, 0) is pixel (0, 0), y down.
struct PageRaster {
  int dpiX = 96;
  int dpiY = 96;
  int PixelX(int plotX) const;
  int PixelY(int plotY) const;
  Point ToPlot(Point pixel) const;
};

// The page as the off-screen bitmap of digitizing: white, with only the
// background picture placed as on screen (nearest pixel). Empty when the
// resolution is not positive or the page has no size.
PixelBuffer RenderPictureLayer(const PixelBuffer& picture, const PicturePlacement& placement,
                               const Rect& page, const PageRaster& raster);

// Which pixels are the curve: the drawing colour's class (the classic rule)
// or a colour picked from the picture with a tolerance, colours to leave
// out, and whether the curve is followed column by column.
struct CurveChoice {
  std::optional<Colour> picked;  // none: the class of the drawing colour
  double tolerance = PickedColour::kDefaultTolerance;  // delta E, picked colours only
  std::vector<Colour> excluded;
  bool follow = false;
  // One point per marker of a scatter plot, at its centre (FindMarkers),
  // instead of the curve; following does not apply.
  bool markers = false;

  // A picked colour, followed (what a user picking a colour wants).
  static CurveChoice Picked(Colour colour) {
    CurveChoice choice;
    choice.picked = colour & 0xFFFFFFu;
    choice.follow = true;
    return choice;
  }
  // Only the drawing colour's class, as stored documents and the classic
  // commands trace.
  bool IsClassic() const { return !picked && excluded.empty() && !follow && !markers; }
  friend bool operator==(const CurveChoice&, const CurveChoice&) = default;
};

// The curves of `picture` inside `search` (pixels, left and top included),
// each as its points in pixel coordinates: one list for the classic rule
// and for a choice without following, one per followed curve otherwise;
// with `markers` one list of the markers' centres, each in the pixel that
// holds it (`oversized`, when given, gets the number of blobs left out as
// too large for markers).
// `colourCommand` names the class when nothing is picked; with skipWhite
// pure white is never the curve. Empty lists are left out.
std::vector<std::vector<Point>> TraceCurves(const PixelBuffer& picture, const PixelRect& search,
                                            int colourCommand, const CurveChoice& choice,
                                            CellSize cells, bool skipWhite, int* oversized = nullptr);

// The markers of `picture` inside `search` as `choice` says which pixels
// are the curve's (its `markers` aside), centres in pixel coordinates.
MarkerSearch FindPictureMarkers(const PixelBuffer& picture, const PixelRect& search, int colourCommand,
                                const CurveChoice& choice, bool skipWhite);

// The title of the n-th curve (0-based) of a run titled `title`: the first
// keeps it, the second is "title (2)".
std::string CurveTitle(const std::string& title, std::size_t n);

// What a digitizing run makes the series look like.
struct DigitizeStyle {
  int colourCommand = cmd::kRedPoints;
  int shapeCommand = cmd::kRoundPoints;
  int size = 10;  // marker size, 0.1 mm
};

// The search rectangle of the selected areas in the picture layer's pixels.
PixelRect SearchRectOf(const SelectedRegion& region, const PageRaster& raster);

// Traces the picture layer (from RenderPictureLayer) inside the selected
// areas as `choice` says (by default the class of the drawing colour) with
// the limits' step, and adds the result as one undoable step: a series of
// source 3 titled `title` for each curve found (the second and later ones
// titled "title (2)" and so on), its values through the axes and then the
// limits mapping; the axes take the limits when Recalc is set. Returns the
// first series, or null (document untouched) when no area is selected or no
// point lies inside the areas.
CPlotDot* DigitizeFromPicture(CMainDoc& doc, const PixelBuffer& layer, const PageRaster& raster,
                              const DigitizeStyle& style, const DigitLimits& limits,
                              const std::string& title, const CurveChoice& choice = {});

// Traces a grabbed screen rectangle (every pixel, white too) as `choice`
// says (the picked colour, or the drawing colour's class) and adds the
// series "Screen" (one per curve) mapped by the limits' screen rectangle.
// `screenDpi` sizes the cells. Null when nothing was found.
CPlotDot* DigitizeFromScreen(CMainDoc& doc, const PixelBuffer& grab, const CurveChoice& choice,
                             int screenDpiX, int screenDpiY, const DigitizeStyle& style,
                             const DigitLimits& limits);
// The classic rule of the screen: exactly the picked colour, no following.
CPlotDot* DigitizeFromScreen(CMainDoc& doc, const PixelBuffer& grab, Colour picked, int screenDpiX,
                             int screenDpiY, const DigitizeStyle& style, const DigitLimits& limits);

// Batch digitizing of a picture in its own pixels: the polygons (image
// pixels) mark where to look, their bounding box carries the limits as on
// the screen (left X min, right X max, top Y max, bottom Y min) and only
// points inside a polygon are kept. Cells from the step at `dpi`.
std::vector<DotValue> DigitizeImage(const PixelBuffer& image, int colourCommand,
                                    const std::vector<std::vector<Point>>& polygons,
                                    double xMin, double xMax, double yMin, double yMax, int step,
                                    int dpi);
// The same as `choice` says: one list of values per curve found.
// With `markers`, the markers' centres as found, mapped without rounding;
// `oversized` (when given) gets the number of blobs left out as too large
// for markers.
std::vector<std::vector<DotValue>> DigitizeImageCurves(const PixelBuffer& image, int colourCommand,
                                                       const CurveChoice& choice,
                                                       const std::vector<std::vector<Point>>& polygons,
                                                       double xMin, double xMax, double yMin,
                                                       double yMax, int step, int dpi,
                                                       int* oversized = nullptr);

// The same mapped by a calibration of the picture: a traced pixel (i, j)
// stands at (i + 0.5, j + 0.5).
std::vector<std::vector<DotValue>> DigitizeImageCurves(
    const PixelBuffer& image, int colourCommand, const CurveChoice& choice,
    const std::vector<std::vector<Point>>& polygons, const PictureCalibration& calibration,
    int step, int dpi, int* oversized = nullptr);

// Sets the document's two axes (type, scale, start, direction) so that the
// background picture of `pixels` (natural size `natural`, 0.01 mm), placed
// as the document places it, shows every value where the calibration puts
// it. False, leaving the axes, when the calibration is not upright, the
// picture cannot be placed or the scales cannot hold the map.
bool AlignAxesWithPicture(DocumentData& data, Size pixels, Size natural,
                          const PictureCalibration& calibration);

// The file name without its folder (either separator).
std::string FileNameOf(const std::string& path);

}  // namespace tracemont
