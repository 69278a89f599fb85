/*
 * Tests the path from a picture or a screen capture to a digitized series. MapLinear and
 * LimitPairProblem map values between ranges and refuse ranges that cannot be used, and
 * DigitLimits remaps only once a limit is edited. PlacePicture and RenderPictureLayer put a
 * picture on the page raster, and DigitizeImage and the DigitizeFrom calls pick the points of one
 * colour inside an area. The fixture draws a red row on a 400 x 300 layer and adds a selected
 * rectangular area, and the tests add that area before taking PictureLimits from the document.
 */
#include "acquire/digitize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/colours.h"
#include "render/page_painter.h"
#include "render/picture_placement.h"

namespace tracemont {
namespace {

constexpr Colour kRed = Rgb(255, 0, 0);

// MapLinear maps v from a..b onto c..d. For example 50 in 0..100 gives 5 in 0..10, 0 gives 10 when
// the target runs 10..0, and 150 runs on past the end to 15. When a equals b it returns v
// unchanged, so 7 stays 7.
TEST(MapLinearTest, MapsEndsOntoEndsAndLeavesADegenerateRangeAlone) {
  struct Case {
    double v, a, b, c, d, expected;
  } const cases[] = {
      {0, 0, 100, 0, 10, 0},
      {50, 0, 100, 0, 10, 5},
      {100, 0, 100, 0, 10, 10},
      {0, 0, 100, 10, 0, 10},
      {150, 0, 100, 0, 10, 15},
      {7, 3, 3, 0, 10, 7},
      {50, 0, 100, 1e300, 1.5e300, 1.25e300},  // the products overflow, the line does not
  };
  // Streaming c.v after the check names the failing case in the test output.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(MapLinear(c.v, c.a, c.b, c.c, c.d), c.expected) << c.v;
}

// LimitPairProblem returns nullptr for a usable pair and otherwise one of the named message
// constants, so EXPECT_STREQ compares message texts.
TEST(MapLinearTest, LimitsThatCannotTakePointsAreNamed) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(LimitPairProblem(0, 10), nullptr);
  EXPECT_EQ(LimitPairProblem(10, 0), nullptr);  // running backwards is allowed
  EXPECT_STREQ(LimitPairProblem(-inf, 1), kMsgLimitsNotFinite);
  EXPECT_STREQ(LimitPairProblem(0, std::nan("")), kMsgLimitsNotFinite);
  EXPECT_STREQ(LimitPairProblem(5, 5), kMsgLimitsEqual);
  // Both ends are finite, but their difference of 2e308 is larger than the largest double.
  EXPECT_STREQ(LimitPairProblem(-1e308, 1e308), kMsgLimitsTooFarApart);
}

// EditLimit takes an index: 0 is X max, 1 is Y max, 2 is X min and 3 is Y min. Open copies the
// current limits into the old ones and clears changed.
TEST(DigitLimitsTest, RemapsOnlyAfterALimitWasEdited) {
  DigitLimits limits;
  limits.xMin = 0;
  limits.xMax = 2;
  limits.Open();
  EXPECT_DOUBLE_EQ(limits.MapX(1.5), 1.5);  // OK without editing keeps the axis values
  limits.EditLimit(1, 1.0);                 // Y max unchanged in value but edited
  EXPECT_TRUE(limits.changed);
  limits.EditLimit(0, 4);
  // The old X range 0..2 now maps onto 0..4, so 1.5 becomes 3.
  EXPECT_DOUBLE_EQ(limits.MapX(1.5), 3.0);
  // Reopening makes the edited values the new baseline, so oldXMax becomes 4 and the next MapX
  // call maps X values onto themselves again.
  limits.Open();
  EXPECT_FALSE(limits.changed);
  EXPECT_DOUBLE_EQ(limits.oldXMax, 4.0);
  EXPECT_TRUE(DigitLimits::IsValidStep(100));
  EXPECT_FALSE(DigitLimits::IsValidStep(101));
  EXPECT_FALSE(DigitLimits::IsValidStep(-1));
}

// The screen rectangle is {left, top, right, bottom}. x 250 is halfway across 200..300 and maps to
// 5 in 0..10. Row 300 maps to Y max and row 400 to Y min, because rows grow downwards.
TEST(DigitLimitsTest, ScreenRectangleMapsLeftToXMinAndTopToYMax) {
  DigitLimits limits;
  limits.xMin = 0;
  limits.xMax = 10;
  limits.yMin = -1;
  limits.yMax = 1;
  limits.screen = {200, 300, 300, 400};
  EXPECT_DOUBLE_EQ(limits.MapScreen({200, 300})->x, 0.0);
  EXPECT_DOUBLE_EQ(limits.MapScreen({250, 300})->x, 5.0);
  EXPECT_DOUBLE_EQ(limits.MapScreen({250, 300})->y, 1.0);
  EXPECT_DOUBLE_EQ(limits.MapScreen({250, 400})->y, -1.0);
  // A zero rectangle, one with left past right and one with top below bottom all make MapScreen
  // return no value.
  for (const PixelRect empty : {PixelRect{}, PixelRect{300, 300, 200, 400}, PixelRect{200, 400, 300, 300}}) {
    limits.screen = empty;
    EXPECT_FALSE(limits.MapScreen({250, 350}).has_value()) << empty.left << "," << empty.top;
  }
}

// The page is in plot units with y negative downwards, and the picture is 100 x 50 pixels. At 2540
// x 2540 HIMETRIC it lands at 100 x 100 units. Centred, that is (600 - 100) / 2 = 250 from the
// left and -150 from the top. At 25400 wide it would be 1000 units, so it is cut to 600 and keeps
// 600 / 1000 of its 100 source columns, which is 60. At 1000 x 1000 it is cut to 600 x 400 and
// starts at the page corner even when centred, with 20 of its 50 rows. A zero width gives an empty
// placement.
TEST(PicturePlacementTest, StretchesCentresOrCutsToThePage) {
  const Rect page{0, 0, 600, -400};
  struct Case {
    bool stretched, centred;
    Size himetric;
    Rect dest;
    int sourceWidth, sourceHeight;
  } const cases[] = {
      {true, false, {2540, 2540}, {0, 0, 600, -400}, 100, 50},
      {false, false, {2540, 2540}, {0, 0, 100, -100}, 100, 50},
      {false, true, {2540, 2540}, {250, -150, 350, -250}, 100, 50},
      {false, false, {25400, 2540}, {0, 0, 600, -100}, 60, 50},  // 1000 units wide: cut to 600
      {false, true, {25400, 25400}, {0, 0, 600, -400}, 60, 20},
      {false, false, {0, 2540}, {}, 0, 0},
  };
  for (const auto& c : cases) {
    const PicturePlacement p = PlacePicture({100, 50}, c.himetric, page, c.stretched, c.centred);
    EXPECT_EQ(p.dest, c.dest) << c.himetric.cx << " " << c.centred;
    EXPECT_EQ(p.sourceWidth, c.sourceWidth);
    EXPECT_EQ(p.sourceHeight, c.sourceHeight);
  }
  // 96 pixels at 96 dpi is one inch, which is 2540 HIMETRIC, and 192 pixels is two inches.
  EXPECT_EQ(NaturalSizeAt({96, 192}, 96, 0), (Size{2540, 5080}));
}

// A 200 x 100 page at 96 dpi gives a 192 x 96 layer, so 0.96 pixels stand for one plot unit. The
// picture's 100 units cover 96 pixels, and its red corner pixels land at 0,0 and 95,95.
TEST(RenderPictureLayerTest, PutsThePicturePixelsWhereThePlacementSays) {
  PixelBuffer picture = PixelBuffer::Filled(10, 10);
  picture.Set(0, 0, kRed);
  picture.Set(9, 9, kRed);
  const Rect page{0, 0, 200, -100};
  const PicturePlacement placement = PlacePicture({10, 10}, {2540, 2540}, page, false, false);
  const PixelBuffer layer = RenderPictureLayer(picture, placement, page, {96, 96});
  ASSERT_EQ(layer.width, 192);
  ASSERT_EQ(layer.height, 96);
  EXPECT_EQ(layer.At(0, 0), kRed);
  EXPECT_EQ(layer.At(95, 95), kRed);  // 96 x 96 pixels show 10 x 10
  EXPECT_EQ(layer.At(96, 95), Rgb(255, 255, 255));
  EXPECT_EQ(layer.At(50, 50), Rgb(255, 255, 255));
}

// The red row at 50 runs across the whole image, but only pixels inside the triangle count. The
// triangle's box 0..100 maps onto 0..10 and 0..1, so row 50 gives y 0.5. The hypotenuse x + y =
// 100 stops row 50 at x 50, which maps to 5.
TEST(DigitizeImageTest, KeepsOnlyPointsInsideThePolygonAndMapsTheBoundingBox) {
  PixelBuffer image = PixelBuffer::Filled(200, 100);
  for (int x = 0; x < 200; ++x) image.Set(x, 50, kRed);
  // A triangle over the left half; its box spans x 0..100, y 0..100.
  const std::vector<std::vector<Point>> triangle{{{0, 0}, {100, 0}, {0, 100}}};
  const auto values = DigitizeImage(image, cmd::kRedPoints, triangle, 0, 10, 0, 1, 10, 96);
  ASSERT_FALSE(values.empty());
  for (const DotValue& v : values) {
    EXPECT_LT(v.x, 5.05);  // the triangle ends at x 50 on row 50
    EXPECT_NEAR(v.y, 0.5, 0.011);
  }
  // No blue pixels and no polygon both give an empty result.
  EXPECT_TRUE(DigitizeImage(image, cmd::kBluePoints, triangle, 0, 10, 0, 1, 10, 96).empty());
  EXPECT_TRUE(DigitizeImage(image, cmd::kRedPoints, {}, 0, 10, 0, 1, 10, 96).empty());
}

class DigitizeDocumentTest : public ::testing::Test {
 protected:
  // The red row runs along layer row 150 from x 20 to x 379.
  void SetUp() override {
    layer = PixelBuffer::Filled(400, 300);
    for (int x = 20; x < 380; ++x) layer.Set(x, 150, kRed);
  }
  // The rectangle is built from its top-left corner and then its opposite corner. Plot y is
  // negative downwards, so r.top lies above r.bottom.
  CPlotClip* Area(Rect r) {
    CPlotClip* area = doc.NewAreaAt({r.left, r.top}, cmd::kRedPoints, cmd::kRectArea);
    area->SetCorner({r.right, r.bottom}, true);
    area->selected = 1;
    return area;
  }
  CMainDoc doc;
  PixelBuffer layer;
  const PageRaster raster{96, 96};
  const DigitizeStyle style{cmd::kRedPoints, cmd::kCrossPoints, 20};
};

// The test checks that the series is marked as digitized, is named after the picture, takes its
// colour and shape from the style and stays on the row inside the area. One Undo then removes the
// whole series.
TEST_F(DigitizeDocumentTest, MakesOneUndoableDigitizedSeriesOnTheCurveInsideTheArea) {
  Area({50, -100, 250, -200});  // pixels 48..240 across, row 150 is plot y -156
  const DigitLimits limits = PictureLimits(doc, 20);
  const auto before = doc.Series().size();
  CPlotDot* series = DigitizeFromPicture(doc, layer, raster, style, limits, "graph.png");
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->source, source::kDigitized);
  EXPECT_EQ(series->name, "graph.png");
  EXPECT_EQ(series->ColourCommand(), cmd::kRedPoints);
  EXPECT_EQ(series->ShapeCommand(), cmd::kCrossPoints);
  EXPECT_GE(series->PointCount(), 40);
  for (const Point p : series->Outline()) {
    EXPECT_NEAR(p.y, -156, 1);
    EXPECT_GE(p.x, 50);
    EXPECT_LE(p.x, 250);
  }
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Series().size(), before);
}

TEST_F(DigitizeDocumentTest, EditedLimitsRemapTheValuesAndNoAreaGivesNothing) {
  // With no area in the document, nothing is digitized and the call returns nullptr.
  EXPECT_EQ(DigitizeFromPicture(doc, layer, raster, style, PictureLimits(doc, 20), "x"), nullptr);
  Area({50, -100, 250, -200});
  DigitLimits limits = PictureLimits(doc, 20);
  // Editing Y min and Y max remaps Y values from the old Y limits onto 100..200. expectedY follows
  // the same path: the axis value of plot y -156, mapped linearly.
  limits.EditLimit(3, 100.0);  // Y min
  limits.EditLimit(1, 200.0);  // Y max
  CPlotDot* series = DigitizeFromPicture(doc, layer, raster, style, limits, "x");
  ASSERT_NE(series, nullptr);
  const double expectedY = MapLinear(doc.Data().axisY.scale.FromPlot(-156), limits.oldYMin,
                                     limits.oldYMax, 100.0, 200.0);
  for (const DotValue& v : series->Values()) EXPECT_NEAR(v.y, expectedY, 1.5);
}

TEST_F(DigitizeDocumentTest, ScreenDigitizingTitlesTheSeriesScreenAndMapsTheRectangle) {
  // The rectangle is 400 x 300 pixels, the size of the layer. Row 150 of 300 is halfway down, so
  // with Y 0..30 every point should come out at 15.
  DigitLimits limits = ScreenLimits(doc, {1000, 500, 1400, 800}, 20);
  limits.xMin = 0;
  limits.xMax = 40;
  limits.yMin = 0;
  limits.yMax = 30;
  CPlotDot* series = DigitizeFromScreen(doc, layer, kRed, 96, 96, style, limits);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->name, "Screen");
  for (const DotValue& v : series->Values()) EXPECT_NEAR(v.y, 15.0, 0.2);
  // The layer holds no pixel of this colour, so no series is made.
  EXPECT_EQ(DigitizeFromScreen(doc, layer, Rgb(1, 2, 3), 96, 96, style, limits), nullptr);
}

TEST_F(DigitizeDocumentTest, PictureAtNaturalSizeGivesTheSamePointsAsTheBatchRun) {
  // A 96-dpi picture of 192 x 96 pixels is 200 x 100 plot units at natural
  // size: the layer at 96 dpi holds it pixel for pixel.
  PixelBuffer picture = PixelBuffer::Filled(192, 96);
  // The line rises one row every 8 columns, from row 31 at x 10.
  for (int x = 10; x < 180; ++x) picture.Set(x, 30 + x / 8, kRed);
  const Rect page = PageRectOf(doc.Data());
  const PixelBuffer pageLayer = RenderPictureLayer(
      picture, PlacePicture({192, 96}, {5080, 2540}, page, false, false), page, raster);
  // The area covers the whole picture. The four edits set X to 0..10 and Y to 0..5, the same
  // limits the batch run below gets.
  Area({0, 0, 200, -100});
  DigitLimits limits = PictureLimits(doc, 20);
  limits.EditLimit(2, 0.0);
  limits.EditLimit(0, 10.0);
  limits.EditLimit(3, 0.0);
  limits.EditLimit(1, 5.0);
  CPlotDot* series = DigitizeFromPicture(doc, pageLayer, raster, style, limits, "p");
  ASSERT_NE(series, nullptr);
  const auto batch = DigitizeImage(picture, cmd::kRedPoints, {{{0, 0}, {192, 0}, {192, 96}, {0, 96}}},
                                   0, 10, 0, 5, 20, 96);
  // Both runs must find the same number of points, each within one pixel of its partner: 10 / 192
  // of a unit in X and 5 / 96 in Y.
  ASSERT_EQ(series->Values().size(), batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_NEAR(series->Values()[i].x, batch[i].x, 10.0 / 192);  // within a pixel
    EXPECT_NEAR(series->Values()[i].y, batch[i].y, 5.0 / 96);
  }
}

}  // namespace
}  // namespace tracemont
