// tracemont-cli digitize IMAGE OUT.tmr --color NAME|#rrggbb --region X1 Y1 X2 Y2 ...
// --limits XMIN XMAX YMIN YMAX [--step TENTHS_MM] [--dpi N] [--tolerance DE]
// [--exclude #rrggbb]... [--follow|--no-follow]: traces a curve of one colour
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

#include "acquire/curve_colour.h"
#include "acquire/digitize.h"
#include "base/colours.h"
#include "cli/command.h"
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

struct DigitizeArgs {
  std::string image, out;
  std::optional<std::string> colourName;
  std::optional<double> tolerance;
  std::vector<std::string> excluded;
  bool follow = false, noFollow = false;
  std::vector<std::vector<double>> regions, polygons;
  std::optional<std::vector<double>> limits;
  int step = 10;
  int dpi = 96;
};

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
  choice.follow = a.follow || (!a.noFollow && choice.picked.has_value());
  return {};
}

// Sets linear scales on both axes so that the picture, stretched over the
// plot area as the document draws it, lies under the series: the region's edges
// take the limits' values at the page positions where the picture shows
// them (pixel centres, as the tracer reports pixels). False, leaving the
// axes, when the limits run backwards or the picture cannot be placed.
bool AlignAxesWithPicture(CMainDoc& doc, const QtPicture& picture, const Rect& box, double xMin,
                          double xMax, double yMin, double yMax) {
  if (!(xMax > xMin) || !(yMax > yMin)) return false;
  DocumentData& data = doc.Data();
  const PicturePlacement at =
      PlacePicture(picture.PixelSize(), picture.NaturalSize(), PlotRectOf(data),
                   data.editor.pictureStretched != 0, data.editor.pictureCentred != 0);
  if (at.IsEmpty()) return false;
  const Rect dest = at.dest.Normalized();
  const auto pageX = [&](double px) {
    return dest.left + (px + 0.5 - at.sourceLeft) * dest.Width() / at.sourceWidth;
  };
  const auto pageY = [&](double py) {
    return dest.top - (py + 0.5 - at.sourceTop) * dest.Height() / at.sourceHeight;
  };
  // Pixel space has y down: the box's "bottom" field is its upper edge.
  const auto fit = [](CAxeScale& scale, double plotLow, double plotHigh, double vLow, double vHigh) {
    const auto u = [&](double plot) {
      const double cm = plot * 0.001 * 25.4;
      return scale.direction >= 0 ? cm - scale.lo : scale.hi - cm;
    };
    const double k = (vHigh - vLow) / (u(plotHigh) - u(plotLow));
    if (!(k > 0) || !std::isfinite(k)) return false;
    scale.type = CAxeScale::kLinear;
    scale.k = k;
    scale.b = vLow - k * u(plotLow);
    scale.Normalise();
    return true;
  };
  CAxeScale x = data.axisX.scale;
  CAxeScale y = data.axisY.scale;
  if (!fit(x, pageX(box.left), pageX(box.right), xMin, xMax) ||
      !fit(y, pageY(box.top), pageY(box.bottom), yMin, yMax))
    return false;
  data.axisX.scale = x;
  data.axisY.scale = y;
  return true;
}

int RunDigitize(const DigitizeArgs& a, CommandIo& io) {
  int colour = 0;
  CurveChoice choice;
  if (const std::string error = CurveOf(a, colour, choice); !error.empty()) return io.Refuse(error);
  std::vector<std::vector<Point>> polygons;
  if (const std::string error = SelectedAreas(a, polygons); !error.empty()) return io.Refuse(error);
  const std::vector<double>& limits = *a.limits;
  for (const std::size_t at : {0u, 2u})
    if (const char* problem = LimitPairProblem(limits[at], limits[at + 1]))
      return io.Refuse(std::string("--limits ") + (at == 0 ? "X: " : "Y: ") + problem);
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
  const double xMin = limits[0], xMax = limits[1], yMin = limits[2], yMax = limits[3];
  progress.Step("tracing the curve");
  const std::vector<std::vector<DotValue>> curves = DigitizeImageCurves(
      pixels, colour, choice, polygons, xMin, xMax, yMin, yMax, a.step, a.dpi);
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
  // traced points lie on the curve they came from. Limits that run backwards
  // get axes fitted to them instead.
  if (AlignAxesWithPicture(doc, picture, SelectedRegion(polygons).Bounds(), xMin, xMax, yMin,
                           yMax)) {
    doc.ChangedWithOutlines();
  } else {
    const bool xChanged = doc.Data().axisX.FitToValues(std::min(xMin, xMax), std::max(xMin, xMax));
    const bool yChanged = doc.Data().axisY.FitToValues(std::min(yMin, yMax), std::max(yMin, yMax));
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

CommandWork DeclareDigitize(Arguments& args) {
  auto a = std::make_shared<DigitizeArgs>();
  args.Describe(
      "The pixels of the colour inside the selected areas (one or more --region or --polygon, in "
      "pixels from the picture's top left corner) are traced into new series, one per curve "
      "found; the edges of the areas' bounding box take the values of --limits. A colour name "
      "traces its colour class; #rrggbb traces that colour and the blends of its antialiased "
      "edges within the tolerance (CIELAB delta E), following the curve. The document shows the "
      "picture behind the series, with its axes set so that the points lie on the curve they "
      "came from. It prints how many points (and curves) were digitized.");
  args.Positional("IMAGE", a->image, "the picture (BMP, PNG, GIF, JPEG, TIFF, ...)")
      .Files("*.@(bmp|png|gif|jpg|jpeg|tif|tiff|BMP|PNG|GIF|JPG|JPEG|TIF|TIFF)");
  args.Positional("OUT.tmr", a->out, "the document to write").Files("*.tmr");
  args.Option("--color,--colour", a->colourName, "NAME|#rrggbb",
              "the colour of the curve: red, green, blue, black, brown or gray (grey), or a "
              "colour #rrggbb picked from the picture")
      .Suggest({"red", "green", "blue", "black", "brown", "gray"})
      .Required();
  args.Option("--region", a->regions, "X1 Y1 X2 Y2", "a rectangle of pixels to search").Finite();
  args.Option("--polygon", a->polygons, "X1 Y1 X2 Y2 X3 Y3 ...", "a polygon of pixels to search")
      .Finite()
      .AtLeast(6);
  args.Option("--limits", a->limits, "XMIN XMAX YMIN YMAX", "the values at the areas' edges")
      .Finite()
      .Required();
  args.Option("--step", a->step, "TENTHS_MM", "the tracing step, 0.1 mm (default 10)")
      .Range(0, DigitLimits::kMaxStep);
  args.Option("--dpi", a->dpi, "N", "the picture's resolution (default 96)").Range(10, 2400);
  args.Option("--tolerance", a->tolerance, "DE",
              "with #rrggbb: how far a pixel's colour may lie from the blends of the curve's, "
              "CIELAB delta E above 0, at most 100 (default 12)");
  args.Option("--exclude", a->excluded, "#rrggbb",
              "a colour #rrggbb to leave out (a grid, a frame)");
  args.Flag("--follow", a->follow, "follow the curve column by column (the default for #rrggbb)");
  args.Flag("--no-follow", a->noFollow, "take every pixel of the colour, also away from the curve");
  return [a](CommandIo& io) { return RunDigitize(*a, io); };
}

const CommandRegistration kDigitize{
    {"digitize", "Trace the curves of a colour in a picture into new series.", DeclareDigitize}};

}  // namespace
}  // namespace tracemont::cli
