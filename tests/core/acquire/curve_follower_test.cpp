// Tracing real-looking plots by a picked colour: pictures drawn here with
// antialiasing, grids, text, legends, markers and error bars, and the
// traced points checked against the curves that were drawn.
#include "acquire/curve_follower.h"

#include <gtest/gtest.h>

#include <cmath>

#include "acquire/curve_colour.h"
#include "acquire/digitize.h"
#include "base/colours.h"
#include "core/acquire/plot_painter.h"

namespace tracemont {
namespace {

using testing::DistanceToLine;
using testing::PlotPainter;
using testing::Vertex;

constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlue = Rgb(31, 119, 180);  // a plotting program's first colour
constexpr Colour kOrange = Rgb(255, 127, 14);
constexpr Colour kGrid = Rgb(176, 176, 176);
constexpr Colour kBlack = Rgb(0, 0, 0);

constexpr int kW = 640, kH = 480;
const PixelRect kAll{0, 0, kW, kH};
constexpr CellSize kCells{3, 3};

double Sine(double x) { return 240 - 150 * std::sin((x - 60) / 90.0); }

// How traced points sit on the drawn curves: the farthest from any of them
// and the widest stretch of a curve's columns without a point near it.
struct Fit {
  double farthest = 0;
  double widestHole = 0;
};
Fit Measure(const std::vector<Point>& points, const std::vector<std::vector<Vertex>>& curves) {
  Fit fit;
  for (const Point p : points) {
    double d = 1e300;
    for (const auto& c : curves) d = std::min(d, DistanceToLine(p, c));
    fit.farthest = std::max(fit.farthest, d);
  }
  for (const auto& c : curves) {
    double lastCovered = c.front().x;
    for (const Vertex& v : c) {
      const bool covered = std::any_of(points.begin(), points.end(), [&](Point p) {
        return std::hypot(p.x + 0.5 - v.x, p.y + 0.5 - v.y) <= 2.5;
      });
      if (covered) lastCovered = v.x;
      fit.widestHole = std::max(fit.widestHole, v.x - lastCovered);
    }
  }
  return fit;
}

// A plot as plotting programs draw it: grey grid, black axes and tick
// labels, the blue curve, a legend inside with a blue sample line.
struct GridPlot {
  PlotPainter painter{kW, kH};
  std::vector<Vertex> curve;
  GridPlot() {
    painter.Grid(40, kGrid);
    painter.Segment(40, 20, 40, 440, 1.2, kBlack);
    painter.Segment(40, 440, 620, 440, 1.2, kBlack);
    for (int x = 80; x < 620; x += 80) painter.Text(x - 6, 458, "0.5", 10, kBlack);
    curve = painter.Curve(Sine, 60, 600, 1.5, kBlue);
    // The legend: a framed white box with a blue sample and its label.
    painter.Fill(470, 40, 600, 80, kWhite);
    painter.Polyline({{470, 40}, {600, 40}, {600, 80}, {470, 80}, {470, 40}}, 1, Rgb(200, 200, 200));
    painter.Segment(480, 60, 510, 60, 1.5, kBlue);
    painter.Text(518, 66, "sin x", 11, kBlack);
  }
};

TEST(CurveColourTest, BlendsOfThePickedColourMatchAndGreyGridsDoNot) {
  // Antialiased edges are blends with the background; greys are not.
  for (const double share : {0.5, 0.75, 1.0}) {
    const auto mix = [share](int ink, int ground) { return static_cast<int>(std::lround(ground + share * (ink - ground))); };
    const Colour edge = Rgb(mix(31, 255), mix(119, 255), mix(180, 255));
    EXPECT_LT(BlendDistance(edge, kBlue, kWhite), 2.0) << share;
  }
  CurvePixelTest test(PickedColour{kBlue, PickedColour::kDefaultTolerance, {}}, kWhite);
  EXPECT_TRUE(test.Hit(kBlue));
  EXPECT_TRUE(test.Hit(Rgb(143, 187, 217)));  // half covered
  for (const Colour grey : {Rgb(176, 176, 176), Rgb(204, 204, 204), Rgb(229, 229, 229), Rgb(128, 128, 128), kBlack, kWhite})
    EXPECT_FALSE(test.Hit(grey)) << std::hex << grey;
  EXPECT_FALSE(test.Hit(Rgb(230, 240, 247)));  // a faint fringe, mostly background

  // Excluding a colour gives it every pixel nearer to it than to the curve.
  CurvePixelTest black(PickedColour{kBlack, PickedColour::kDefaultTolerance, {}}, kWhite);
  EXPECT_TRUE(black.Hit(kGrid));  // a grey is an antialiased black
  CurvePixelTest blackNoGrid(PickedColour{kBlack, PickedColour::kDefaultTolerance, {kGrid}}, kWhite);
  EXPECT_FALSE(blackNoGrid.Hit(kGrid));
  EXPECT_TRUE(blackNoGrid.Hit(Rgb(60, 60, 60)));

  EXPECT_EQ(ParseHexColour("#1f77b4"), kBlue);
  EXPECT_EQ(ParseHexColour("1F77B4"), kBlue);
  EXPECT_EQ(ParseHexColour("#1f77b"), std::nullopt);
  EXPECT_EQ(ParseHexColour("#1f77bx"), std::nullopt);
  EXPECT_EQ(HexColour(kBlue), "#1f77b4");
  EXPECT_NEAR(DeltaE(kWhite, kBlack), 100.0, 0.01);
  EXPECT_EQ(NearestColourCommand(kBlue), cmd::kBluePoints);
  EXPECT_EQ(NearestColourCommand(kOrange), cmd::kRedPoints);
}

TEST(CurveColourTest, TheEyedropperTakesTheLineBesideTheClickAndTheBackgroundIsTheCommonest) {
  GridPlot plot;
  const PixelBuffer& picture = plot.painter.Picture();
  EXPECT_EQ(DominantColour(picture, kAll), kWhite);
  // A click two pixels off the curve still takes its full colour.
  const int y = static_cast<int>(Sine(300.5));
  const auto picked = PickCurveColour(picture, {300, y + 2}, 2, kWhite);
  ASSERT_TRUE(picked);
  EXPECT_LT(DeltaE(*picked, kBlue), 8.0);
  EXPECT_FALSE(PickCurveColour(picture, {-1, 5}, 2, kWhite));
}

TEST(CurveFollowerTest, PickedColourWithFollowingLeavesOutGridTextAndLegend) {
  GridPlot plot;
  const PixelBuffer& picture = plot.painter.Picture();
  // The blue class takes the grey grid too (grey is as blue as it is red).
  const auto classic = TraceCurves(picture, kAll, cmd::kBluePoints, {}, kCells, true);
  ASSERT_EQ(classic.size(), 1u);
  EXPECT_GT(Measure(classic[0], {plot.curve}).farthest, 20);

  // The picked colour alone: the legend's sample is blue as well.
  CurveChoice picked = CurveChoice::Picked(kBlue);
  picked.follow = false;
  const auto unfollowed = TraceCurves(picture, kAll, cmd::kRedPoints, picked, kCells, true);
  ASSERT_EQ(unfollowed.size(), 1u);
  EXPECT_GT(Measure(unfollowed[0], {plot.curve}).farthest, 20);

  const auto followed = TraceCurves(picture, kAll, cmd::kRedPoints, CurveChoice::Picked(kBlue), kCells, true);
  ASSERT_EQ(followed.size(), 1u);
  const Fit fit = Measure(followed[0], {plot.curve});
  EXPECT_LE(fit.farthest, 1.5);
  EXPECT_LE(fit.widestHole, 8);  // the stretch behind the legend box is bridged
  EXPECT_GT(followed[0].size(), 150u);
  // In order along the curve.
  EXPECT_TRUE(std::is_sorted(followed[0].begin(), followed[0].end(),
                             [](Point a, Point b) { return a.x < b.x; }));
}

TEST(CurveFollowerTest, ErrorBarsAndMarkersOfTheCurvesColourAreLeftOut) {
  PlotPainter painter(kW, kH);
  painter.Grid(50, Rgb(220, 220, 220));
  const auto f = [](double x) { return 300 - 0.4 * (x - 60) + 30 * std::sin(x / 40); };
  const auto curve = painter.Curve(f, 60, 600, 2.0, kOrange);
  for (int i = 0; i < 12; ++i) {
    const double x = 80 + i * 45, y = f(x), e = 12 + (i % 4) * 9;
    painter.Segment(x, y - e, x, y + e * (i % 2 ? 1.0 : 0.6), 1.5, kOrange);  // some uneven
    painter.Segment(x - 5, y - e, x + 5, y - e, 1.5, kOrange);
    painter.Segment(x - 5, y + e * (i % 2 ? 1.0 : 0.6), x + 5, y + e * (i % 2 ? 1.0 : 0.6), 1.5, kOrange);
    painter.Polyline({{x, y}}, 7, kOrange);  // a round marker
  }
  const auto followed = TraceCurves(painter.Picture(), kAll, 0, CurveChoice::Picked(kOrange), kCells, true);
  ASSERT_EQ(followed.size(), 1u);
  const Fit fit = Measure(followed[0], {curve});
  EXPECT_LE(fit.farthest, 2.0);
  EXPECT_LE(fit.widestHole, 6);
}

TEST(CurveFollowerTest, TwoCurvesOfOneColourComeOutApartAndDashesAreBridged) {
  PlotPainter painter(kW, kH);
  painter.Grid(40, kGrid);
  const auto upper = painter.Curve([](double x) { return 120 + 40 * std::cos(x / 70); }, 50, 610, 1.5, kBlue);
  // The lower one dashed: 8 pixels drawn, 5 left out.
  std::vector<Vertex> lower;
  for (double x = 50; x <= 610; x += 0.5) lower.push_back({x, 330 - 0.2 * x + 25 * std::sin(x / 50)});
  for (std::size_t i = 0; i + 1 < lower.size(); i += 26)
    painter.Polyline({lower.begin() + static_cast<std::ptrdiff_t>(i),
                      lower.begin() + static_cast<std::ptrdiff_t>(std::min(lower.size(), i + 17))},
                     1.5, kBlue);
  const auto curves = TraceCurves(painter.Picture(), kAll, 0, CurveChoice::Picked(kBlue), kCells, true);
  ASSERT_EQ(curves.size(), 2u);
  const bool upperFirst = curves[0].front().y < curves[1].front().y;
  const auto& top = curves[upperFirst ? 0 : 1];
  const auto& bottom = curves[upperFirst ? 1 : 0];
  EXPECT_LE(Measure(top, {upper}).farthest, 1.5);
  EXPECT_LE(Measure(bottom, {lower}).farthest, 1.5);
  EXPECT_LE(Measure(bottom, {lower}).widestHole, 8);
}

TEST(CurveFollowerTest, SteepPeaksKeepTheirTips) {
  PlotPainter painter(kW, kH);
  const auto peak = [](double x) { return 420 - 350 * std::exp(-std::pow((x - 320) / 6.0, 2)); };
  const auto curve = painter.Curve(peak, 40, 600, 1.5, kBlack);
  const auto curves = TraceCurves(painter.Picture(), kAll, 0, CurveChoice::Picked(kBlack), kCells, true);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_LE(Measure(curves[0], {curve}).farthest, 1.5);
  const auto top = std::min_element(curves[0].begin(), curves[0].end(),
                                    [](Point a, Point b) { return a.y < b.y; });
  EXPECT_LE(top->y, 72);  // the tip is at 70
}

TEST(CurveFollowerTest, CurvePointsFollowTheCentreLineAtTheSpacing) {
  std::vector<CurveColumn> line;
  for (int x = 10; x < 50; ++x) line.push_back({x, {20, 22}});
  for (int x = 60; x < 70; ++x) line.push_back({x, {30, 30}});  // after a bridged hole
  const auto points = CurvePoints(line, 4);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.front(), (Point{10, 21}));
  for (const Point p : points) EXPECT_TRUE(p.y == 21 || p.y == 30);
  // No point in the hole between 49 and 60.
  EXPECT_TRUE(std::none_of(points.begin(), points.end(), [](Point p) { return p.x > 49 && p.x < 60; }));
  EXPECT_EQ(std::count_if(points.begin(), points.end(), [](Point p) { return p.y == 21; }), 11);
  EXPECT_TRUE(CurvePoints({}, 4).empty());
}

}  // namespace
}  // namespace tracemont
