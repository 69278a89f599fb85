// tracemont-cli digitize IMAGE OUT.tmr --color NAME|#rrggbb --region X1 Y1 X2 Y2 ...
// (--limits XMIN XMAX YMIN YMAX | --axis-x PX1 X1 PX2 X2 --axis-y PY1 Y1 PY2 Y2
// [--log-x] [--log-y] | --auto-axes) [--step TENTHS_MM] [--dpi N] [--tolerance DE]
// [--exclude #rrggbb]... [--follow|--no-follow] [--markers]: traces a curve of one colour
// in a picture file, in batch, and writes a document with the digitized
// series, one per curve found (and the picture as its background).
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <tuple>

#include "acquire/axes_reader.h"
#include "acquire/curve_colour.h"
#include "acquire/digitize.h"
#include "base/colours.h"
#include "cli/command.h"
#include "cli/picture_commands.h"
#include "cli/progress.h"
#include "cli/qt/gui_application.h"
#include "model/main_doc.h"
#include "platform/picture_loader.h"
#include "platform/qt_picture.h"
#include "render/page_painter.h"
#include "render/picture_placement.h"

namespace tracemont::cli {
namespace {

std::optional<int> ColourCommandNamed(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {
      {"red", cmd::kRedPoints},     {"green", cmd::kGreenPoints}, {"blue", cmd::kBluePoints},
      {"black", cmd::kBlackPoints}, {"brown", cmd::kBrownPoints}, {"gray", cmd::kGrayPoints},
      {"grey", cmd::kGrayPoints}};
  for (const auto& [text, command] : kNames)
    if (name == text) return command;
  return std::nullopt;
}

// The selected areas in pixels: each region a rectangle, each polygon its
// corners. The error text is empty when they are well formed.
std::string SelectedAreas(const DigitizeArgs& a, std::vector<std::vector<Point>>& polygons) {
  for (const auto& r : a.regions) {
    const int x1 = TruncToInt(r[0]), y1 = TruncToInt(r[1]);
    const int x2 = TruncToInt(r[2]), y2 = TruncToInt(r[3]);
    polygons.push_back({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
  }
  for (const auto& numbers : a.polygons) {
    if (numbers.size() % 2 != 0) return "--polygon needs at least 3 X Y pairs";
    std::vector<Point> polygon;
    for (std::size_t k = 0; k < numbers.size(); k += 2)
      polygon.push_back({TruncToInt(numbers[k]), TruncToInt(numbers[k + 1])});
    polygons.push_back(std::move(polygon));
  }
  if (polygons.empty()) return "--region or --polygon is needed";
  return {};
}

// What is traced: a colour class by its name, or a picked colour #rrggbb
// with its tolerance, the colours left out and following. `colour` gets the
// series' colour command. The error text is empty when it is well formed.
std::string CurveOf(const DigitizeArgs& a, int& colour, CurveChoice& choice) {
  const std::string& name = *a.colourName;
  if (name.rfind('#', 0) == 0) {
    const auto picked = ParseHexColour(name);
    if (!picked) return "'" + name + "' is not a colour #rrggbb";
    choice.picked = *picked;
    colour = NearestColourCommand(*picked);  // the series' colour; no class is used
  } else {
    const auto named = ColourCommandNamed(name);
    if (!named) return "unknown colour '" + name + "'";
    colour = *named;
  }
  for (const std::string& text : a.excluded) {
    const auto excluded = ParseHexColour(text);
    if (!excluded) return "'" + text + "' is not a colour #rrggbb";
    choice.excluded.push_back(*excluded);
  }
  if (a.tolerance) {
    if (!choice.picked) return "--tolerance needs a colour #rrggbb";
    if (!(*a.tolerance > 0) || *a.tolerance > PickedColour::kMaxTolerance)
      return "--tolerance must lie above 0 and at most 100";
    choice.tolerance = *a.tolerance;
  }
  if (a.follow && a.noFollow) return "--follow and --no-follow exclude each other";
  if (a.markers && a.follow) return "--markers and --follow exclude each other";
  choice.markers = a.markers;
  choice.follow = !a.markers && (a.follow || (!a.noFollow && choice.picked.has_value()));
  return {};
}

// The three places of --point with their values.
std::array<ReferencePoint, 3> ThreePoints(const DigitizeArgs& a) {
  std::array<ReferencePoint, 3> points;
  for (std::size_t i = 0; i < points.size() && i < a.points.size(); ++i) {
    const std::vector<double>& p = a.points[i];
    points[i] = {p[0], p[1], p[2], p[3]};
  }
  return points;
}

// The calibration of the picture that the arguments give: the limits at
// the edges of the areas' bounding box (the left and top pixels' centres
// take X min and Y max, the right and bottom ones X max and Y min), two
// reference points per axis, three points anywhere, or the axes read off
// the picture (reference points given beside override the axis read). The
// error text is empty when it could be made.
std::string CalibrationOf(const DigitizeArgs& a, const AxesReading* reading, const Rect& box,
                          std::optional<PictureCalibration>& calibration) {
  if (!a.points.empty()) {
    const CalibrationResult made = PictureCalibration::FromThreePoints(ThreePoints(a), a.logX, a.logY);
    if (!made.calibration) return std::string("--point: ") + made.problem;
    calibration = made.calibration;
    return {};
  }
  std::optional<AxisMap> x, y;
  if (reading && reading->turnDegrees != 0.0) {
    // A turned picture's axes hold together: both are given, or both read.
    if (a.axisX.has_value() != a.axisY.has_value())
      return "the picture is turned: give both --axis-x and --axis-y, or neither";
    if (!a.axisX) {
      calibration = reading->Calibration();
      if (!calibration) return "the picture's axes could not be read; give --axis-x and --axis-y";
      return {};
    }
  } else if (reading) {
    x = reading->x.map;
    y = reading->y.map;
  }
  const auto through = [](const std::vector<double>& r, bool log, const char* option,
                          std::optional<AxisMap>& map) -> std::string {
    const AxisMapResult made = AxisThrough(r[0], r[1], r[2], r[3], log);
    if (!made.map) return std::string(option) + ": " + made.problem;
    map = made.map;
    return {};
  };
  if (a.axisX)
    if (auto error = through(*a.axisX, a.logX, "--axis-x", x); !error.empty()) return error;
  if (a.axisY)
    if (auto error = through(*a.axisY, a.logY, "--axis-y", y); !error.empty()) return error;
  if (a.limits) {
    const std::vector<double>& l = *a.limits;
    // Pixel space has y down: the box's "bottom" field is its upper edge.
    x = AxisThrough(box.left + 0.5, l[0], box.right + 0.5, l[1], false).map;
    y = AxisThrough(box.top + 0.5, l[2], box.bottom + 0.5, l[3], false).map;
  }
  if (!x || !y) return "the picture's axes could not be read; give --axis-x and --axis-y";
  calibration = PictureCalibration::FromAxes(*x, *y);
  return {};
}

// The options that calibrate: --limits, or reference points per axis, or
// three points anywhere, or --auto-axes (with reference points overriding
// an axis). The error text is empty when they fit together.
std::string CheckCalibrationOptions(const DigitizeArgs& a) {
  if (!a.points.empty()) {
    if (a.points.size() != 3) return "--point is needed three times (three places anywhere)";
    if (a.limits || a.axisX || a.axisY || a.autoAxes)
      return "--point excludes --limits, --axis-x, --axis-y and --auto-axes";
    if (const char* problem = PictureCalibration::FromThreePoints(ThreePoints(a), a.logX, a.logY).problem)
      return std::string("--point: ") + problem;
    return {};
  }
  const bool points = a.axisX || a.axisY;
  if (a.limits && (points || a.autoAxes))
    return "--limits excludes --axis-x, --axis-y and --auto-axes";
  if (!a.limits && !a.autoAxes && !(a.axisX && a.axisY))
    return "--limits, --axis-x with --axis-y, --point three times, or --auto-axes is needed";
  if (a.logX && !a.axisX) return "--log-x needs --axis-x";
  if (a.logY && !a.axisY) return "--log-y needs --axis-y";
  for (const auto& [given, log, name] :
       {std::tuple(&a.axisX, a.logX, "--axis-x"), std::tuple(&a.axisY, a.logY, "--axis-y")})
    if (*given)
      if (const char* problem =
              AxisThrough((**given)[0], (**given)[1], (**given)[2], (**given)[3], log).problem)
        return std::string(name) + ": " + problem;
  if (a.limits)
    for (const std::size_t at : {0u, 2u})
      if (const char* problem = LimitPairProblem((*a.limits)[at], (*a.limits)[at + 1]))
        return std::string("--limits ") + (at == 0 ? "X: " : "Y: ") + problem;
  return {};
}

int RunDigitize(const DigitizeArgs& a, CommandIo& io) {
  int colour = 0;
  CurveChoice choice;
  if (const std::string error = CurveOf(a, colour, choice); !error.empty()) return io.Refuse(error);
  if (const std::string error = CheckCalibrationOptions(a); !error.empty()) return io.Refuse(error);
  std::vector<std::vector<Point>> polygons;
  // Read axes give the inside of their box as the area, unless one is given.
  const bool insideBox = a.autoAxes && a.regions.empty() && a.polygons.empty();
  if (!insideBox)
    if (const std::string error = SelectedAreas(a, polygons); !error.empty())
      return io.Refuse(error);
  ProgressLine progress(io);
  progress.Step("reading " + a.image);
  const auto app = MakeGuiApplication();
  std::error_code ec;
  const std::string image = std::filesystem::absolute(a.image, ec).string();
  const QtPicture picture(LoadPictureFile(image));
  const PixelBuffer pixels = ToPixelBuffer(picture.Image());
  if (pixels.IsEmpty()) {
    io.err << "tracemont-cli digitize: cannot read the picture '" << a.image << "'\n";
    return kExitUsage;
  }
  std::optional<PictureCalibration> calibration;
  std::string report;
  std::optional<AxesReading> reading;
  if (a.autoAxes) {
    progress.Step("reading the axes");
    const std::unique_ptr<TextReader> reader = MakeOcrReader();
    reading = ReadAxes(pixels, *reader);
    report = DescribeReading(*reading);
  }
  if (insideBox) {
    // The box of the axes read, less their lines and inward ticks.
    if (reading->x.found && reading->y.found) {
      // Ticks inside the box stand on both pairs of its sides (mirrored).
      // Axes that cross inside the plot (through the origin) bound nothing:
      // the plot is the extent of their lines, on both sides of them.
      const int across = reading->y.inwardTicks, along = reading->x.inwardTicks;
      const bool yInside = reading->y.line > reading->x.from + 10;
      const bool xInside = reading->x.line < reading->y.to - 10;
      const int left = yInside ? static_cast<int>(std::ceil(reading->x.from)) + 1
                               : static_cast<int>(std::ceil(std::max(reading->x.from, reading->y.line))) +
                                     3 + across;
      const int right = static_cast<int>(std::floor(reading->x.to)) - 4 - across;
      const int top = static_cast<int>(std::ceil(reading->y.from)) + 3 + along;
      const int bottom = xInside ? static_cast<int>(std::floor(reading->y.to)) - 1
                                 : static_cast<int>(std::floor(std::min(reading->y.to, reading->x.line))) -
                                       4 - along;
      if (right > left && bottom > top) {
        // On a turned picture the straightened box's corners, turned back.
        std::vector<Point> corners;
        for (const auto& [cx, cy] : {std::pair{left, top}, std::pair{right, top}, std::pair{right, bottom},
                                     std::pair{left, bottom}}) {
          const auto [px, py] = reading->ToPicture(cx, cy);
          corners.push_back({static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))});
        }
        polygons.push_back(std::move(corners));
      }
    }
    if (polygons.empty()) {
      progress.Finish();
      io.err << report;
      io.err << "tracemont-cli digitize: no axes' box was found; give --region\n";
      return kExitFailed;
    }
  }
  if (const std::string error = CalibrationOf(a, reading ? &*reading : nullptr,
                                              SelectedRegion(polygons).Bounds(), calibration);
      !error.empty()) {
    progress.Finish();
    io.err << report;
    io.err << "tracemont-cli digitize: " << error << "\n";
    return kExitFailed;
  }
  progress.Step(a.markers ? "finding the markers" : "tracing the curve");
  int oversized = 0;
  const std::vector<std::vector<DotValue>> curves =
      a.limits ? DigitizeImageCurves(pixels, colour, choice, polygons, (*a.limits)[0], (*a.limits)[1],
                                     (*a.limits)[2], (*a.limits)[3], a.step, a.dpi, &oversized)
               : DigitizeImageCurves(pixels, colour, choice, polygons, *calibration, a.step, a.dpi,
                                     &oversized);
  if (!report.empty()) {
    progress.Finish();
    io.out << report;
  }
  if (oversized > 0)
    io.err << "tracemont-cli digitize: " << oversized << (oversized == 1 ? " blob" : " blobs")
           << " of the colour too large for markers left out (markers joined by a line are "
              "traced without --markers)\n";
  if (curves.empty()) {
    io.err << "tracemont-cli digitize: no point of that colour inside the region\n";
    return kExitFailed;
  }

  CMainDoc doc;
  doc.Data().editor.pictureFile = image;
  doc.Data().editor.pictureShown = 1;
  SeriesStyle style;
  style.colourCommand = colour;
  std::size_t points = 0;
  for (std::size_t n = 0; n < curves.size(); ++n) {
    if (doc.NewSeriesFromValues(curves[n], style, source::kDigitized,
                                CurveTitle(FileNameOf(image), n)) == nullptr) {
      io.err << "tracemont-cli digitize: no series could be created\n";
      return kExitFailed;
    }
    points += curves[n].size();
  }
  // The picture is drawn behind the series: with the axes aligned to it the
  // traced points lie on the curve they came from. A turned picture is
  // shown by its straightened copy beside it. Axes that cannot hold the map
  // are fitted to the values instead.
  QtPicture shown(picture.Image());
  PictureCalibration upright = *calibration;
  if (!calibration->Upright()) {
    const StraightCopy straight = WriteStraightCopy(pixels, *calibration, image);
    if (straight.calibration) {
      doc.Data().editor.pictureFile = straight.path;
      shown = QtPicture(LoadPictureFile(straight.path));
      upright = *straight.calibration;
    } else {
      io.err << "tracemont-cli digitize: " << straight.problem << " The plot's axes are fitted to the values.\n";
    }
  }
  if (AlignAxesWithPicture(doc.Data(), shown.PixelSize(), shown.NaturalSize(), upright)) {
    doc.ChangedWithOutlines();
  } else {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    bool first = true;
    if (a.limits) {
      const std::vector<double>& l = *a.limits;
      xMin = std::min(l[0], l[1]);
      xMax = std::max(l[0], l[1]);
      yMin = std::min(l[2], l[3]);
      yMax = std::max(l[2], l[3]);
      first = false;
    }
    for (const auto& curve : a.limits ? decltype(curves){} : curves)
      for (const DotValue& v : curve) {
        xMin = first ? v.x : std::min(xMin, v.x);
        xMax = first ? v.x : std::max(xMax, v.x);
        yMin = first ? v.y : std::min(yMin, v.y);
        yMax = first ? v.y : std::max(yMax, v.y);
        first = false;
      }
    const bool xChanged = doc.Data().axisX.FitToValues(xMin, xMax);
    const bool yChanged = doc.Data().axisY.FitToValues(yMin, yMax);
    if (xChanged || yChanged) doc.ChangedWithOutlines();
  }
  progress.Step("writing " + a.out);
  const FileResult saved = doc.Save(a.out);
  progress.Finish();
  if (!saved.ok) {
    io.err << "tracemont-cli digitize: " << saved.message << "\n";
    return kExitUsage;
  }
  io.out << "digitized " << points << " points";
  if (curves.size() > 1) io.out << " in " << curves.size() << " curves";
  io.out << "\n";
  return kExitDone;
}

const bool kDigitizeRuns = [] {
  PictureCommandRunners().digitize = RunDigitize;
  return true;
}();

}  // namespace
}  // namespace tracemont::cli
