/*
 * Tests the layout, editing, hit testing and drawing of a text commentary: a callout box joined to
 * an anchor point by a leader, or, in draw-text mode, one character per path point. Each test
 * builds a `CPlotText` and checks its outline, lines, accepted points or drawing calls captured by
 * a `RecordingSurface`. Layout depends on process-wide display font metrics, which the fixture
 * clears before and after each test. With cleared metrics a character is 19 units high and 9 wide,
 * which the worked numbers below rely on.
 */
#include <gtest/gtest.h>

#include "base/recording_surface.h"
#include "model/plot_text.h"

namespace tracemont {
namespace {

using Kind = RecordedOp::Kind;

// Leaves the process-wide display metrics as the tests found them.
class Commentary : public ::testing::Test {
 protected:
  void SetUp() override { ClearDisplayFontMetrics(); }
  void TearDown() override { ClearDisplayFontMetrics(); }

  // Sets the position before the text, so that `SetText` lays out the outline for that position.
  static CPlotText Make(Point anchor, const std::string& text, int position) {
    CPlotText t(anchor, 1);
    t.position = position;
    t.SetText(text);
    return t;
  }
};

TEST_F(Commentary, DisplayMetricsGiveTheWidthRatio) {
  // With no display metrics set, the ratio is 0.5. Metrics give width over height, a zero height
  // gives 1.0, and a negative width gives 0.0.
  EXPECT_DOUBLE_EQ(CharWidthRatio(), 0.5);
  SetDisplayFontMetrics(7, 14);
  EXPECT_DOUBLE_EQ(CharWidthRatio(), 0.5);
  SetDisplayFontMetrics(6, 0);
  EXPECT_DOUBLE_EQ(CharWidthRatio(), 1.0);
  SetDisplayFontMetrics(-3, 10);
  EXPECT_DOUBLE_EQ(CharWidthRatio(), 0.0);
  EXPECT_EQ(CharMetricsOf(50, 0.5).height, 19);
  // The width follows from the height of 19 and the ratio of 0.5, truncated to 9.
  EXPECT_EQ(CharMetricsOf(50, 0.5).width, 9);
}

TEST_F(Commentary, OneLineInPositionOneLiesAboveAndRightOfTheAnchor) {
  const CPlotText t = Make({100, 200}, "ABC", CPlotText::kUpperRight);
  // Outline: the anchor, then the leader at (anchor + one and two character widths, one character
  // height up), then the box from x 100 to 164 and y 219 to 241. The box's height is trunc(1 × 19
  // × 1.2) = 22.
  const std::vector<Point> expected = {{100, 200}, {109, 219}, {100, 200}, {118, 219},
                                       {164, 219}, {164, 241}, {100, 241}, {100, 219}};
  EXPECT_EQ(t.Outline(), expected);
  EXPECT_EQ(t.Lines(), std::vector<std::string>{"ABC"});
  EXPECT_FALSE(t.inProgress);
}

TEST_F(Commentary, EachPositionPutsTheBoxAndLeaderOnItsSide) {
  struct Case {
    int position;
    int angle;
    // Index 0 is always the anchor, so only points 1 to 7 differ between positions.
    std::vector<Point> points;  // outline points 1..7
  };
  const Case cases[] = {
      {0, 0, {{-18, 19}, {0, 0}, {-9, 19}, {0, 19}, {0, 41}, {-64, 41}, {-64, 19}}},
      {3, 0, {{9, -19}, {0, 0}, {18, -19}, {64, -19}, {64, -41}, {0, -41}, {0, -19}}},
      {4, 0, {{-18, -19}, {0, 0}, {-9, -19}, {0, -19}, {0, -41}, {-64, -41}, {-64, -19}}},
      // Centred: the plain box, 54 x 19 unrotated; at 90 degrees its sides swap.
      {2, 0, {{27, 10}, {27, 10}, {27, 10}, {27, 10}, {27, -9}, {-27, -9}, {-27, 10}}},
      {2, 90, {{10, 27}, {10, 27}, {10, 27}, {10, 27}, {10, -27}, {-9, -27}, {-9, 27}}},
  };
  for (const Case& c : cases) {
    CPlotText t({0, 0}, 1);
    t.position = c.position;
    t.angle = c.angle;
    t.SetText("ABC");
    const std::vector<Point> callout(t.Outline().begin() + 1, t.Outline().begin() + 8);
    EXPECT_EQ(callout, c.points) << "position " << c.position << " angle " << c.angle;
    EXPECT_EQ(t.Outline()[0], (Point{0, 0}));
  }
}

TEST_F(Commentary, LinesEndBeforeTheirCarriageReturnAndATrailingBreakAddsARow) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    // For example, two rows give trunc(2 × 19 × 1.2) = 45; an empty text has no rows and no
    // height.
    int boxHeight;  // trunc(rows x 19 x 1.2)
  };
  const Case cases[] = {
      {"", {}, 0},
      {"ABC\r\n", {"ABC", ""}, 45},
      {"AB\r\nCDEF", {"AB", "CDEF"}, 45},
      // A bare line feed ends the line without eating its last character.
      {"AB\nCD", {"AB", "CD"}, 45},
  };
  for (const Case& c : cases) {
    const CPlotText t = Make({0, 0}, c.text, CPlotText::kUpperRight);
    EXPECT_EQ(t.Lines(), c.lines) << c.text;
    EXPECT_EQ(t.Outline()[5].y - t.Outline()[4].y, c.boxHeight) << c.text;
  }
}

TEST_F(Commentary, AngleIsClampedAndMattersOnlyWhenCentred) {
  CPlotText t = Make({0, 0}, "ABC", CPlotText::kUpperRight);
  const std::vector<Point> before = t.Outline();
  t.SetAngle(400);
  EXPECT_EQ(t.angle, 360);
  t.SetAngle(-5);
  EXPECT_EQ(t.angle, 0);
  t.SetAngle(45);
  // While the box is not centred, the angle is stored but the outline does not change.
  EXPECT_EQ(t.Outline(), before);
  t.SetPosition(CPlotText::kCentred);
  const std::vector<Point> rotated = t.Outline();
  t.SetAngle(0);
  EXPECT_NE(t.Outline(), rotated);
}

TEST_F(Commentary, PathTakesOnePointPerCharacterSpacedMoreThanACharacterHeight) {
  CPlotText t = Make({0, 0}, "AB\r\nC", CPlotText::kUpperRight);  // 4 characters on the path
  t.drawText = 1;
  int accepted = 0;
  for (int i = 0; i < 20; ++i) accepted += t.AddPoint({100 + 30 * i, 0}) ? 1 : 0;
  // The 4 characters are A, B, the line break and C. One path start plus 4 characters on top of
  // the 8 box points gives 13, so only 5 of the 20 offered points are taken.
  EXPECT_EQ(accepted, 5);  // 8 box points + path start + 4 characters
  EXPECT_EQ(t.PointCount(), 13);

  CPlotText five = Make({0, 0}, "ABCDE", CPlotText::kUpperRight);
  five.drawText = 1;
  EXPECT_TRUE(five.AddPoint({100, 0}));
  EXPECT_TRUE(five.AddPoint({101, 0}));   // the first two path points are free
  // Each later point must lie strictly farther than one character height (19) from the previous
  // one: 120 − 101 = 19 is refused and 121 is taken.
  EXPECT_FALSE(five.AddPoint({120, 0}));  // 19 = ch: not farther
  EXPECT_TRUE(five.AddPoint({121, 0}));
  for (int x = 200; five.AddPoint({x, 0}); x += 50) {
  }
  // 8 box points + the path start + 5 characters = 14.
  EXPECT_EQ(five.PointCount(), 14);
}

TEST_F(Commentary, ValuesStayExactThroughScaleChangesAndTheOutlineFollowsThem) {
  // Ten zooms in and out once moved an anchor from x = 10.998 to 10.744.
  const CAxeScale x(0.37, 0.013, 0.5, 14.0, 1, CAxeScale::kLinear);
  const CAxeScale y(0.29, -0.4, 0.5, 9.0, 1, CAxeScale::kLinear);
  CAxeScale zoomedX = x;
  zoomedX.k *= 0.3;
  zoomedX.b = 1.7;
  CAxeScale zoomedY = y;
  zoomedY.k *= 0.45;
  CPlotText t({1171, 333}, 1);
  // Scales are applied before the text and points, so every stored point has exact values to
  // rebuild from after a zoom.
  t.ApplyScales(x, y);
  t.SetText("ABC");
  t.drawText = 1;
  for (int i = 0; i < 4; ++i) t.AddPoint({1300 + 41 * i, 500 - 17 * i});
  const std::vector<DotValue> before = t.Values();
  const auto cycle = [&] {
    t.ApplyScales(zoomedX, zoomedY);
    t.ApplyScales(x, y);
  };
  cycle();
  const std::vector<Point> outline = t.Outline();
  for (int i = 1; i < 10; ++i) cycle();
  EXPECT_EQ(t.Outline(), outline);
  // After the scales are restored, the anchor and outline are recomputed from the stored values,
  // so repeated cycles neither drift nor differ from the first cycle.
  EXPECT_EQ(t.anchor, outline[0]);
  const std::vector<DotValue>& after = t.Values();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].x, before[0].x);  // the anchor
  EXPECT_EQ(after[0].y, before[0].y);
  for (std::size_t i = CPlotText::kPathStart; i < after.size(); ++i) {
    EXPECT_EQ(after[i].x, before[i].x) << i;
    EXPECT_EQ(after[i].y, before[i].y) << i;
  }
}

TEST_F(Commentary, OffsetMovesTheBoxOnlyInBoxMode) {
  CPlotText t = Make({0, 0}, "ABC", CPlotText::kUpperRight);
  t.AddPoint({500, 500});
  t.Offset(10, -5);
  EXPECT_EQ(t.anchor, (Point{10, -5}));
  // Box point 4 moves from (64, 19) by (10, −5).
  EXPECT_EQ(t.Outline()[4], (Point{74, 14}));
  EXPECT_EQ(t.Outline()[8], (Point{500, 500}));  // the path stays
  t.drawText = 1;
  t.Offset(10, 10);
  // In draw-text mode, offsetting moves nothing.
  EXPECT_EQ(t.anchor, (Point{10, -5}));
}

TEST_F(Commentary, HitTestUsesTheBoxOrTheWidenedPath) {
  CPlotText empty({0, 0}, 1);
  EXPECT_FALSE(empty.HitTest({0, 0}));
  CPlotText t = Make({0, 0}, "ABC", CPlotText::kUpperRight);
  EXPECT_TRUE(t.HitTest({30, 30}));
  EXPECT_FALSE(t.HitTest({30, 10}));  // between the anchor and the box
  t.drawText = 1;
  EXPECT_FALSE(t.HitTest({30, 30}));  // no path yet
  t.AddPoint({1000, 1000});
  // The path point (1000, 1000) widened by 2 cw = 18 and 2 ch = 38: (1017, 1037) lies inside,
  // while x 1019 is beyond 1018.
  EXPECT_TRUE(t.HitTest({1017, 1037}));   // 2 cw and 2 ch round the path
  EXPECT_FALSE(t.HitTest({1019, 1000}));
}

TEST_F(Commentary, DrawsShadowCalloutAndCentredLines) {
  CPlotText t = Make({0, 0}, "ABC", CPlotText::kUpperRight);
  RecordingSurface screen;
  ASSERT_TRUE(t.Draw(screen, {}));
  const auto& ops = screen.Ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, Kind::FillRegion);  // the shadow, moved by 6 both ways
  // The shadow's first point is the box corner (0, 41) moved by 6.
  EXPECT_EQ(ops[0].region.polygons[0][0], (Point{6, 47}));
  EXPECT_EQ(ops[1].kind, Kind::Polygon);
  EXPECT_EQ(ops[1].points.size(), 7u);
  EXPECT_EQ(ops[1].brush.colour, Rgb(255, 255, 0));
  EXPECT_EQ(ops[2].kind, Kind::Text);
  EXPECT_EQ(ops[2].points.front(), (Point{32, 39}));
  EXPECT_EQ(ops[2].font.height, 20);  // 5 mm rounded to plot units

  t.background = 0;
  RecordingSurface plain;
  t.Draw(plain, {});
  ASSERT_EQ(plain.Count(Kind::Polyline), 1u);
  // With no background, the leader and the box edge are drawn as one open polyline instead of a
  // filled polygon.
  EXPECT_EQ(plain.Ops()[0].points, (std::vector<Point>{{0, 0}, {9, 19}, {64, 19}, {0, 19}}));

  t.visible = 0;
  RecordingSurface none;
  // An invisible commentary draws nothing and reports it.
  EXPECT_FALSE(t.Draw(none, {}));
  EXPECT_TRUE(none.Ops().empty());
}

TEST_F(Commentary, DrawTextModeWritesOneCharacterPerPathPointInsideThePage) {
  CPlotText t = Make({0, 0}, "Ж\r\nB", CPlotText::kUpperRight);
  t.drawText = 1;
  // (0, 0) is the path start; Ж goes at (40, 0), the line break at (80, 0) is drawn as a space,
  // and B at x 5000 falls beyond the page's right edge of 1000.
  for (const Point p : {Point{0, 0}, Point{40, 0}, Point{80, 0}, Point{5000, 0}}) t.AddPoint(p);
  RecordingSurface s;
  DrawContext context;
  context.page = {0, 100, 1000, -100};
  ASSERT_TRUE(t.Draw(s, context));
  ASSERT_EQ(s.Count(Kind::Text), 2u);  // "B" lies outside the page
  EXPECT_EQ(s.Ops()[0].text, "Ж");
  EXPECT_EQ(s.Ops()[0].points.front(), (Point{40, 0}));
  EXPECT_EQ(s.Ops()[1].text, " ");
}

TEST_F(Commentary, CopyStyleTakesTheOtherCommentarysLook) {
  CPlotText source = Make({0, 0}, "X", CPlotText::kLowerLeft);
  source.textColour = Rgb(1, 2, 3);
  source.textSize = 80;
  source.shadow = 0;
  CPlotText t = Make({0, 0}, "ABC", CPlotText::kUpperRight);
  t.CopyStyle(source);
  EXPECT_EQ(t.position, CPlotText::kLowerLeft);
  EXPECT_EQ(t.textColour, Rgb(1, 2, 3));
  EXPECT_EQ(t.shadow, 0);
  // Copying the position to lower-left lays the box out again below the anchor, while the text
  // stays "ABC".
  EXPECT_LT(t.Outline()[5].y, 0);  // laid out below the anchor
  EXPECT_EQ(t.GetName(), "ABC");
}

TEST_F(Commentary, HugeStoredSizesStayWithinTheCoordinateRange) {
  // An anchor at ±10⁹, a huge text size and 1000 characters must still give every outline point
  // within ±10⁹, with no overflow.
  CPlotText t({1'000'000'000, -1'000'000'000}, 1);
  t.textSize = 2'000'000'000;
  t.SetText(std::string(1000, 'W'));
  for (const Point& p : t.Outline()) {
    EXPECT_LE(std::abs(static_cast<long long>(p.x)), 1'000'000'000LL);
    EXPECT_LE(std::abs(static_cast<long long>(p.y)), 1'000'000'000LL);
  }
  EXPECT_TRUE(t.AddPoint({0, 0}));
}

}  // namespace
}  // namespace tracemont
