/*
 * Tests how picture pixels become plot values. It covers single-axis maps through two reference
 * points and three-point calibrations of turned and logarithmic scans, checked both ways. It also
 * covers straightening a turned scan, parsing tick label text, and fitting an axis map to read
 * labels while leaving misread ones out. Last come reading axes through a TextReader and
 * estimating and undoing a small turn of drawn lines. TurnedScan gives the picture position of any
 * value pair for a known turn, so each calibration is checked on points it was not built from.
 */
#include "acquire/picture_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "acquire/axes_reader.h"

namespace tracemont {
namespace {

// Pixels 100.5 and 500.5 carry 0 and 10, so 300.5, halfway between, is 5.
TEST(AxisThrough, LinearAndLogarithmicMapsGoThroughTheirPoints) {
  const AxisMapResult linear = AxisThrough(100.5, 0.0, 500.5, 10.0, false);
  ASSERT_TRUE(linear.map);
  EXPECT_DOUBLE_EQ(linear.map->Value(300.5), 5.0);
  EXPECT_DOUBLE_EQ(*linear.map->Pixel(10.0), 500.5);
  // Downwards on the picture (a Y axis): larger values higher up.
  const AxisMapResult log = AxisThrough(400.0, 0.01, 100.0, 1000.0, true);
  ASSERT_TRUE(log.map);
  EXPECT_NEAR(log.map->Value(250.0), 3.1622776601683795, 1e-12);
  EXPECT_NEAR(*log.map->Pixel(1.0), 280.0, 1e-9);
  // Zero and negative values have no place on a logarithmic axis.
  EXPECT_FALSE(log.map->Pixel(0.0));
  EXPECT_FALSE(log.map->Pixel(-1.0));
}

// Each case must give no map and the named problem. In the last case the inputs are finite, but
// the slope, 2e308 over 1e-300, overflows, and it is reported as not finite.
TEST(AxisThrough, RefusesPointsThatCannotMakeAMap) {
  struct Case {
    double p1, v1, p2, v2;
    bool log;
    const char* problem;
  } cases[] = {
      {10, 1, 10, 2, false, kMsgReferenceSamePlace},
      {10, 1, 20, 1, false, kMsgReferenceSameValue},
      {10, 0, 20, 10, true, kMsgReferenceNotPositive},
      {10, -1, 20, 10, true, kMsgReferenceNotPositive},
      {10, NAN, 20, 10, false, kMsgReferenceNotFinite},
      {10, 1, INFINITY, 10, false, kMsgReferenceNotFinite},
      {0, -1e308, 1e-300, 1e308, false, kMsgReferenceNotFinite},
  };
  for (const Case& c : cases) {
    const AxisMapResult r = AxisThrough(c.p1, c.v1, c.p2, c.v2, c.log);
    EXPECT_FALSE(r.map) << c.problem;
    EXPECT_STREQ(r.problem, c.problem);
  }
}

// A scan of a plot turned by `degrees` about (300, 200), with X from 0 at
// x = 100 to 10 at x = 500 and Y (log or not) from bottom 400 to top 100.
struct TurnedScan {
  double degrees;
  bool logY;
  // X 0..10 spans pixels 100..500, which is 40 per unit. Linear Y 0..50 and log Y 0.01..1000 both
  // span rows 400..100, which is 6 pixels per unit or 60 per decade. The point is then turned
  // about (300, 200).
  std::array<double, 2> Picture(double vx, double vy) const {
    const double ux = 100 + 40 * vx;
    const double uy = 400 - 300 * (logY ? (std::log10(vy) + 2) / 5 : vy / 50);
    const double t = -degrees * std::numbers::pi / 180;  // y down: counterclockwise as seen
    const double dx = ux - 300, dy = uy - 200;
    return {300 + dx * std::cos(t) - dy * std::sin(t), 200 + dx * std::sin(t) + dy * std::cos(t)};
  }
  // A reference is the picture position first, then the value pair.
  ReferencePoint Reference(double vx, double vy) const {
    const auto p = Picture(vx, vy);
    return {p[0], p[1], vx, vy};
  }
};

// The references are the origin, the end of X and the top of Y. The last flag of FromThreePoints
// matches logY. Values that were not references must come back within 1e-9, relative for large log
// Y values, and go back to the picture within 1e-7.
TEST(PictureCalibration, ThreePointsUndoATurnedScanLinearOrLogarithmic) {
  for (const TurnedScan scan :
       {TurnedScan{0, false}, TurnedScan{3.5, false}, TurnedScan{-2, true}, TurnedScan{90, true}}) {
    const CalibrationResult r = PictureCalibration::FromThreePoints(
        {scan.Reference(0, scan.logY ? 0.01 : 0), scan.Reference(10, scan.logY ? 0.01 : 0),
         scan.Reference(0, scan.logY ? 1000 : 50)},
        false, scan.logY);
    ASSERT_TRUE(r.calibration) << scan.degrees;
    EXPECT_NEAR(r.calibration->TurnDegrees(), scan.degrees, 1e-9);
    EXPECT_EQ(r.calibration->Upright(), scan.degrees == 0);
    for (const double vx : {1.5, 7.25})
      for (const double vy :
           scan.logY ? std::vector<double>{0.3, 250} : std::vector<double>{-3, 12.5}) {
        const auto p = scan.Picture(vx, vy);
        const auto v = r.calibration->ValueAt(p[0], p[1]);
        EXPECT_NEAR(v[0], vx, 1e-9);
        EXPECT_NEAR(v[1], vy, 1e-9 * std::max(1.0, vy));
        const auto back = r.calibration->PictureAt(vx, vy);
        ASSERT_TRUE(back);
        EXPECT_NEAR((*back)[0], p[0], 1e-7);
        EXPECT_NEAR((*back)[1], p[1], 1e-7);
      }
  }
}

// Three references along the X axis lie in one line on the picture.
TEST(PictureCalibration, RefusesPointsInOneLineOrValuesALogAxisCannotShow) {
  const TurnedScan scan{2, false};
  // In one line on the picture.
  EXPECT_STREQ(
      PictureCalibration::FromThreePoints(
          {scan.Reference(0, 0), scan.Reference(5, 0), scan.Reference(10, 0)}, false, false)
          .problem,
      kMsgReferenceInLine);
  // Apart on the picture but in one line in their values (X says what Y says).
  EXPECT_STREQ(PictureCalibration::FromThreePoints({{{0, 0, 0, 0}, {10, 0, 1, 1}, {0, 10, 2, 2}}},
                                                   false, false)
                   .problem,
               kMsgReferenceInLine);
  // On a log Y axis the values (0, 1), (1, 1) and (0, 2) are not in one line, so they are
  // accepted.
  EXPECT_STREQ(PictureCalibration::FromThreePoints({{{0, 0, 0, 1}, {10, 0, 1, 1}, {0, 10, 0, 2}}},
                                                   false, true)
                   .problem,
               nullptr);
  // A Y value of 0 cannot lie on a log Y axis.
  EXPECT_STREQ(PictureCalibration::FromThreePoints({{{0, 0, 0, 0}, {10, 0, 1, 1}, {0, 10, 0, 2}}},
                                                   false, true)
                   .problem,
               kMsgReferenceNotPositive);
}

TEST(PictureCalibration, ATurnedScanIsStraightenedWithItsValuesInPlace) {
  // A scan turned by 4 degrees with a black point at the values (2, 10)
  // and (8, 40): straightened, the points lie where the new calibration
  // puts their values, and the calibration is upright.
  const TurnedScan scan{4, false};
  // The points are 5 x 5 black blocks on a white 600 x 450 picture.
  PixelBuffer picture = PixelBuffer::Filled(600, 450);
  for (const auto& [vx, vy] : {std::pair{2.0, 10.0}, std::pair{8.0, 40.0}}) {
    const auto p = scan.Picture(vx, vy);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        picture.Set(static_cast<int>(p[0]) + dx, static_cast<int>(p[1]) + dy, Rgb(0, 0, 0));
  }
  const CalibrationResult turned = PictureCalibration::FromThreePoints(
      {scan.Reference(0, 0), scan.Reference(10, 0), scan.Reference(0, 50)}, false, false);
  ASSERT_TRUE(turned.calibration);
  const std::optional<StraightPicture> straight = StraightenPicture(picture, *turned.calibration);
  ASSERT_TRUE(straight);
  EXPECT_TRUE(straight->calibration.Upright());
  // Resolution kept: 40 pixels per unit of X, 6 per unit of Y.
  EXPECT_NEAR(1 / straight->calibration.XMap()->b, 40.0, 1e-9);
  // b is negative on Y, as values grow upwards while rows grow downwards.
  EXPECT_NEAR(-1 / straight->calibration.YMap()->b, 6.0, 1e-9);
  for (const auto& [vx, vy] : {std::pair{2.0, 10.0}, std::pair{8.0, 40.0}}) {
    const auto p = straight->calibration.PictureAt(vx, vy);
    ASSERT_TRUE(p);
    const int x = static_cast<int>((*p)[0]), y = static_cast<int>((*p)[1]);
    // A red level below 64 means the pixel where the new calibration places each value is still
    // dark.
    EXPECT_LT(RedOf(straight->picture.At(x, y)), 64) << vx;
  }
  EXPECT_EQ(straight->picture.At(0, 0), Rgb(255, 255, 255));
}

TEST(PictureCalibration, UprightFromAxisMaps) {
  const AxisMap x = *AxisThrough(100, 0, 500, 10, false).map;
  const AxisMap y = *AxisThrough(400, 1, 100, 1000, true).map;
  const PictureCalibration c = PictureCalibration::FromAxes(x, y);
  EXPECT_TRUE(c.Upright());
  EXPECT_EQ(c.TurnDegrees(), 0.0);
  const auto v = c.ValueAt(300, 200);
  EXPECT_DOUBLE_EQ(v[0], 5.0);
  EXPECT_NEAR(v[1], 100.0, 1e-12);
  EXPECT_DOUBLE_EQ(c.XMap()->b, x.b);
  EXPECT_TRUE(c.YMap()->logarithmic);
}

// ParseTickLabel accepts signs, exponents, powers of ten and a multiplier. Commas in groups of
// three separate thousands, while "0,5" reads as a decimal. Spaces are dropped, and a letter O in
// a number reads as zero. Broken forms and values that overflow give no value.
TEST(TickLabels, NumbersAsPlottingProgramsWriteThem) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},
      {"-1.5", -1.5},
      {"\xE2\x88\x92"
       "0.25",
       -0.25},  // typographic minus
      {"+3", 3.0},
      {"1e-3", 1e-3},
      {"2.5E+04", 2.5e4},
      {"10^-2", 0.01},
      {"10^3", 1000.0},
      {"2x10^3", 2000.0},
      {"2\xC3\x97"
       "10^3",
       2000.0},
      {"-10^2", -100.0},
      {"1,000", 1000.0},
      {"12,345,678", 12345678.0},
      {"0,5", 0.5},
      {"2^10", 1024.0},
      {" 4 0 ", 40.0},
      {"O.5", 0.5},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"1.2.3", std::nullopt},
      {"10-2", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1,2,3", std::nullopt},
      {"10^", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> v = ParseTickLabel(c.text);
    ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
    if (v) {
      // The tolerance is relative for values above 1.
      EXPECT_NEAR(*v, *c.value, 1e-12 * std::max(1.0, std::abs(*c.value))) << c.text;
    }
  }
}

TEST(FitAxisMap, TheMapMostTicksAgreeOnLeavingMisreadLabelsOut) {
  // Ticks every 50.2 pixels from 0 to 8 with one label misread (6 as 8)
  // and one read without its sign.
  std::vector<std::pair<double, double>> ticks;
  // Ticks are 50.2 pixels apart with 0.3 or -0.2 of jitter, and carry values -2..6.
  for (int v = 0; v <= 8; ++v) ticks.push_back({80.5 + 50.2 * v + (v % 2 ? 0.3 : -0.2), v - 2.0});
  ticks[6].second = 6;  // read "6" for 4
  ticks[0].second = 2;  // "-2" without its minus
  const AxisFit fit = FitAxisMap(ticks);
  ASSERT_TRUE(fit.map);
  EXPECT_FALSE(fit.map->logarithmic);
  // The two wrong labels are left out and the other seven are used.
  EXPECT_FALSE(fit.used[0]);
  EXPECT_FALSE(fit.used[6]);
  EXPECT_EQ(std::count(fit.used.begin(), fit.used.end(), true), 7);
  // Tick 0 sits at 80.3, so -2 should map within 0.3 of 80.5.
  EXPECT_NEAR(*fit.map->Pixel(-2), 80.5, 0.3);
  EXPECT_NEAR(*fit.map->Pixel(6), 80.5 + 50.2 * 8, 0.3);
  EXPECT_LE(fit.worst, 0.35);
}

TEST(FitAxisMap, DecadesMakeALogarithmicMapAndTooFewAgreeingMakeNone) {
  std::vector<std::pair<double, double>> decades;
  // Decades 0.01..1000 lie 92.4 pixels apart, falling down the picture.
  for (int e = -2; e <= 3; ++e) decades.push_back({400 - 92.4 * (e + 2), std::pow(10.0, e)});
  const AxisFit log = FitAxisMap(decades);
  ASSERT_TRUE(log.map);
  EXPECT_TRUE(log.map->logarithmic);
  // 2.5 decades above 0.01 is 10^0.5.
  EXPECT_NEAR(log.map->Value(400 - 92.4 * 2.5), std::sqrt(10.0), 1e-9);
  // Two labels: both maps fit them; the linear one is taken, unless the
  // ticks between are spaced as a logarithmic axis' minor ticks are.
  const AxisFit two = FitAxisMap({{100, 1}, {200, 10}}, {100, 120, 140, 160, 180, 200});
  ASSERT_TRUE(two.map);
  EXPECT_FALSE(two.map->logarithmic);
  std::vector<double> minor;
  // These minor ticks sit at log10(m) of each decade, as on a log axis.
  for (int decade = 0; decade < 2; ++decade)
    for (int m = 1; m <= 9; ++m) minor.push_back(100 + 100 * (decade + std::log10(m)));
  minor.push_back(300);
  const AxisFit decade = FitAxisMap({{100, 1}, {200, 10}}, minor);
  ASSERT_TRUE(decade.map);
  EXPECT_TRUE(decade.map->logarithmic);
  // One label cannot fix a map.
  EXPECT_FALSE(FitAxisMap({{100, 1}}).map);
  // Four labels of which no three agree: no map rather than a guess.
  EXPECT_FALSE(FitAxisMap({{100, 1}, {200, 2}, {300, 9}, {400, 5}, {500, 50}}).map);
}

// NoReader reports itself unavailable, so ReadAxes cannot read any text.
class NoReader : public TextReader {
 public:
  bool Available() override { return false; }
  std::string ReadLine(const GreyImage&) override { return {}; }
};

// DigitReader reads every line as "1".
class DigitReader : public TextReader {
 public:
  bool Available() override { return true; }
  std::string ReadLine(const GreyImage&) override { return "1"; }
};

// The tests check that each failure gives a reason. An unavailable reader names OCR. A blank
// picture has no axis lines. An empty picture still gives a problem text.
TEST(ReadAxes, SaysWhyNothingWasRead) {
  NoReader none;
  const PixelBuffer blank = PixelBuffer::Filled(200, 100);
  EXPECT_NE(ReadAxes(blank, none).problem.find("OCR"), std::string::npos);
  DigitReader digits;
  const AxesReading reading = ReadAxes(blank, digits);
  EXPECT_FALSE(reading.Calibration());
  EXPECT_EQ(reading.x.problem, "No X axis line was found.");
  EXPECT_NE(DescribeReading(reading).find("No Y axis line was found."), std::string::npos);
  EXPECT_NE(ReadAxes(PixelBuffer{}, digits).problem, "");
}

}  // namespace
}  // namespace tracemont

namespace tracemont {
namespace {

// A box of lines two pixels wide, turned by `degrees` (clockwise as seen)
// about the picture's centre, with a few diagonal strokes that are no lines.
PixelBuffer TurnedBox(double degrees) {
  // Each drawn point is turned about the centre (200, 150) and set at the pixel holding it.
  PixelBuffer picture = PixelBuffer::Filled(400, 300);
  const double t = degrees * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
  const auto put = [&](double x, double y) {
    const double dx = x - 200, dy = y - 150;
    picture.Set(static_cast<int>(std::floor(200 + c * dx - s * dy)),
                static_cast<int>(std::floor(150 + s * dx + c * dy)), Rgb(0, 0, 0));
  };
  // The box spans 60..340 by 50..250 and is sampled every quarter pixel, so turned lines keep no
  // gaps.
  for (double u = 60; u <= 340; u += 0.25)
    for (const double w : {0.0, 1.0}) {
      put(u, 50 + w);
      put(u, 250 + w);
    }
  for (double v = 50; v <= 250; v += 0.25)
    for (const double w : {0.0, 1.0}) {
      put(60 + w, v);
      put(340 + w, v);
    }
  // The stroke rises 0.7 per column, about 35 degrees.
  for (double u = 0; u < 80; u += 0.25) put(120 + u, 80 + 0.7 * u);
  return picture;
}

TEST(EstimateTurn, FindsTheTurnOfTheLinesAndNoneWhenUpright) {
  // An upright box gives exactly 0, and so does a blank picture.
  EXPECT_EQ(EstimateTurn(TurnedBox(0.0)), 0.0);
  EXPECT_EQ(EstimateTurn(PixelBuffer::Filled(50, 50)), 0.0);  // nothing to go by
  for (const double degrees : {0.5, -1.2, 2.5}) EXPECT_NEAR(EstimateTurn(TurnedBox(degrees)), degrees, 0.03);
}

TEST(EstimateTurn, TurningBackMakesTheLinesUpright) {
  const PixelBuffer turned = TurnedBox(1.5);
  // The picture is turned back by the estimate about the same centre.
  const PixelBuffer back = TurnedBack(turned, EstimateTurn(turned), 200, 150);
  EXPECT_EQ(EstimateTurn(back), 0.0);
  // The top line lies along one row again (a pixel or two of its width).
  int rows = 0;
  // A row counts when both column 100 and column 200 are dark on it.
  for (int y = 40; y < 60; ++y) rows += RedOf(back.At(200, y)) < 128 && RedOf(back.At(100, y)) < 128;
  EXPECT_GE(rows, 1);
  EXPECT_LE(rows, 3);
}

}  // namespace
}  // namespace tracemont
