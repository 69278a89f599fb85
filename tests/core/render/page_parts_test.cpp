/*
 * Tests the page-drawing helpers: axis ticks, axis painting, the dotted page grid, indent text and
 * the legend. Each helper draws onto a RecordingSurface, and the tests inspect the recorded
 * operations: their kinds, order, pens, points and texts. The Axes fixture joins both axes to one
 * shared CVisuPara and lays out a 2000 x 1500 page, so the tick and painting tests get axis
 * rectangles and a plot rectangle. Further tests check that huge stored widths and huge pages stay
 * bounded.
 */
#include <gtest/gtest.h>

#include "base/recording_surface.h"
#include "model/plot_objects.h"
#include "render/page_parts.h"

namespace tracemont {
namespace {

using Kind = RecordedOp::Kind;

// Both axes hold a pointer to this object's own visu member, so each test builds its own Axes and
// uses it in place.
struct Axes {
  CVisuPara visu;
  CPlaneAxe x{0};
  CPlaneAxe y{1};
  Rect plot;
  Axes() {
    x.visu = &visu;
    y.visu = &visu;
    // The visu pointers are set first. The returned plot rectangle is the span that PaintAxis grid
    // lines cover, from plot.left to plot.right.
    plot = LayoutPage(2000, 1500, x, y);  // 787 x 591 units, bands of 1 cm
  }
};

// Keeps the Text ops in recording order, so back() is the last text drawn.
std::vector<std::string> Texts(const RecordingSurface& s) {
  std::vector<std::string> texts;
  for (const RecordedOp& op : s.Ops())
    if (op.kind == Kind::Text) texts.push_back(op.text);
  return texts;
}

TEST(AxisTicks, StartAtTheAxisStartAndKeepClearOfTheBandEnds) {
  Axes a;
  RecordingSurface surface;
  const std::vector<AxisTick> ticks = AxisTicks(a.x, surface);
  // The plot is 19 cm wide from 1 cm: values 0..18, the first too close to the end.
  ASSERT_FALSE(ticks.empty());
  // Value 0 falls within 9 units of the band start checked below, so the first tick is 1.
  EXPECT_EQ(ticks.front().value, 1.0);
  EXPECT_EQ(ticks.front().label, "1.0 ");  // "%6.1f" for a step of 1, trimmed
  EXPECT_EQ(ticks.front().position, a.x.scale.ToPlot(1.0));
  EXPECT_EQ(ticks.back().value, 18.0);
  for (const AxisTick& t : ticks) {
    // Every tick keeps 9 units from the band's left end and 11 from its right end.
    EXPECT_GE(t.position, a.x.axisRect.left + 9);
    EXPECT_LE(t.position, a.x.axisRect.right - 11);
  }
}

TEST(AxisTicks, SkipLabelsThatWouldOverlapAndStopAtAHundred) {
  Axes a;
  a.x.tickStep = 0.1;  // 4 units apart, labels far wider
  a.x.scale.k = 0.001;
  RecordingSurface surface;
  const std::vector<AxisTick> ticks = AxisTicks(a.x, surface);
  EXPECT_EQ(ticks.size(), 97u);  // 100 produced, three within 9 units of the start
  EXPECT_EQ(ticks[0].label, "0.00030 ");
  // Labels that would overlap a shown one are hidden, so only a few of the 97 ticks carry a label.
  const auto shown = std::count_if(ticks.begin(), ticks.end(), [](const AxisTick& t) { return t.labelShown; });
  EXPECT_GT(shown, 1);
  EXPECT_LT(shown, 30);
  EXPECT_TRUE(ticks[0].labelShown);
  // The second tick is only 4 units past the first shown label, so it is hidden.
  EXPECT_FALSE(ticks[1].labelShown);
}

// Both calls record on one surface, so an op from either call fails the test.
TEST(PaintAxis, PaintsNothingWithoutPositionOrVisualParameters) {
  Axes a;
  RecordingSurface surface;
  a.x.position = 0;
  PaintAxis(a.x, surface, true, a.plot);
  a.y.visu = nullptr;
  PaintAxis(a.y, surface, true, a.plot);
  EXPECT_TRUE(surface.Ops().empty());
}

TEST(PaintAxis, DrawsGridLinesOnlyWhenAskedAndTheAxisLineLast) {
  Axes a;
  a.y.arrow = 1;
  RecordingSurface with;
  PaintAxis(a.y, with, true, a.plot);
  RecordingSurface without;
  PaintAxis(a.y, without, false, a.plot);
  // AxisTicks is given the surface without grid lines; with grid lines on there is one extra
  // polyline per tick.
  const std::size_t ticks = AxisTicks(a.y, without).size();
  EXPECT_EQ(with.Count(Kind::Polyline), without.Count(Kind::Polyline) + ticks);
  // Grid lines use the "Tick" line style: width 0 draws dotted.
  const RecordedOp& grid = with.Ops().front();
  EXPECT_EQ(grid.pen.style, PenStyle::Dot);
  EXPECT_EQ(grid.points.front().x, a.plot.left);
  EXPECT_EQ(grid.points.back().x, a.plot.right);
  // The arrow head closes the picture; the axis line comes just before it.
  ASSERT_EQ(with.Ops().back().kind, Kind::Polygon);
  // With an arrow, the polygon is last, so the axis line is the op just before it.
  const RecordedOp& line = with.Ops()[with.Ops().size() - 2];
  EXPECT_EQ(line.pen.width, 2);  // 0.5 mm
  EXPECT_EQ(line.points.front(), (Point{a.y.axisRect.right, a.y.axisRect.bottom}));
  const std::vector<std::string> texts = Texts(with);
  EXPECT_EQ(texts.back(), "Param Y, cm");
}

// 787 units over 20 cm makes 5 mm about 19.69 units. Lines fall at 1 + k * 19.69, cut to whole
// units: k = 4 gives 79.74, recorded as 79. The y values are negative because the page runs
// downward.
TEST(PageGrid, RunsEveryFiveMillimetresFromTheFirstUnit) {
  RecordingSurface surface;
  PaintPageGrid(surface, 100, 60, false);  // steps of 19.69 units
  std::vector<int> xs;
  std::vector<int> ys;
  for (const RecordedOp& op : surface.Ops()) {
    // A line with equal x at both ends is vertical; every other line counts as horizontal.
    if (op.points[0].x == op.points[1].x) xs.push_back(op.points[0].x);
    else ys.push_back(op.points[0].y);
  }
  EXPECT_EQ(xs, (std::vector<int>{1, 20, 40, 60, 79, 99}));
  EXPECT_EQ(ys, (std::vector<int>{-1, -20, -40}));
  EXPECT_EQ(surface.Ops()[0].pen, (Pen{PenStyle::Dot, 0, Rgb(221, 221, 204)}));
  surface.Clear();
  PaintPageGrid(surface, 20, 20, true);  // one step does not fit
  EXPECT_TRUE(surface.Ops().empty());
}

TEST(PageGrid, AHugePageDrawsOnlyTheLinesInsideTheClipBox) {
  // An 8 km page once drew every one of its 1.6 million lines.
  RecordingSurface surface({0, 0, 100, -60});
  PaintPageGrid(surface, 31'000'000, 31'000'000, false);
  std::vector<int> xs;
  std::vector<int> ys;
  for (const RecordedOp& op : surface.Ops()) {
    if (op.points[0].x == op.points[1].x)
      xs.push_back(op.points[0].x);
    else
      ys.push_back(op.points[0].y);
  }
  EXPECT_EQ(xs, (std::vector<int>{1, 20, 40, 60, 79, 99}));
  // The tall page now has a line at -60. It lies on the clip box's lower edge and is kept.
  EXPECT_EQ(ys, (std::vector<int>{-1, -20, -40, -60}));

  // A box far into the page gets the same lines as a page starting there.
  RecordingSurface far({20'000'000, -20'000'000, 20'000'050, -20'000'050});
  PaintPageGrid(far, 31'000'000, 31'000'000, false);
  // A 50-unit box holds two or three lines each way, so it gets 4 to 8 ops whatever the page size.
  EXPECT_LE(far.Ops().size(), 8u);
  EXPECT_GE(far.Ops().size(), 4u);
}

TEST(PaintAxis, HugeStoredLineWidthsAreClampedToWhatCanBeSeen) {
  Axes a;
  a.x.arrow = 1;
  a.y.arrow = 1;
  // 0x7FFFFFFF is the largest int, so every line style asks for the widest width it can store.
  for (CLinePara& line : a.visu.lines) line.width = 0x7FFFFFFF;
  for (const CPlaneAxe* axis : {&a.x, &a.y}) {
    RecordingSurface surface;
    PaintAxis(*axis, surface, true, a.plot);
    ASSERT_FALSE(surface.Ops().empty());
    for (const RecordedOp& op : surface.Ops()) {
      EXPECT_LE(op.pen.width, 1000);
      for (const Point& p : op.points) {
        EXPECT_LT(std::abs(p.x), 100000);
        EXPECT_LT(std::abs(p.y), 100000);
      }
    }
  }
}

TEST(IndentText, TitleStandsOnTheLowerEdgeAndCommentLinesGoDown) {
  CVisuPara visu;
  CIndent title = CIndent::OfKind(1);
  title.visu = &visu;
  title.rect = {0, 0, 400, -50};
  RecordingSurface surface;
  PaintIndentText(title, surface, "A title");
  ASSERT_EQ(surface.Ops().size(), 1u);
  // The title is centred across 0..400 and its baseline sits on the bottom edge at -50.
  EXPECT_EQ(surface.Ops()[0].points[0], (Point{200, -50}));
  EXPECT_EQ(surface.Ops()[0].font.height, 24);

  CIndent comment = CIndent::OfKind(3);
  comment.visu = &visu;
  comment.rect = {10, -500, 400, -600};
  surface.Clear();
  PaintIndentText(comment, surface, "one\r\ntwo");
  comment.flag = 1;
  // Across the two calls only two ops are recorded: "one" first, then a second op 10 units below
  // the top.
  PaintIndentText(comment, surface, "one\r\ntwo");
  ASSERT_EQ(surface.Ops().size(), 2u);
  EXPECT_EQ(surface.Ops()[0].text, "one");
  EXPECT_EQ(surface.Ops()[1].points[0].y, -500 - 10);  // 2.5 mm text
}

TEST(Legend, ShowsTheSeriesThatFitAndNoFunctionsAfterThem) {
  CVisuPara visu;
  CLegend legend;
  legend.visible = 1;
  legend.rect = {0, -60, 300, 0};  // given upside down: normalised and stored
  std::vector<CPlotDot> dots(6, CPlotDot(cmd::kRedPoints, cmd::kRoundPoints, 0));
  CPlotFunc function(cmd::kBluePoints, 0);
  std::vector<CPlot*> series;
  for (CPlotDot& d : dots) series.push_back(&d);
  std::vector<CPlot*> functions{&function};
  RecordingSurface surface;
  PaintLegend(legend, visu, surface, series, functions);
  // The normalised rectangle is written back into legend.rect.
  EXPECT_EQ(legend.rect, (Rect{0, 0, 300, -60}));
  ASSERT_EQ(surface.Ops()[0].kind, Kind::Rectangle);
  EXPECT_EQ(surface.Ops()[0].pen, (Pen{PenStyle::Solid, 2, Rgb(0, 0, 255)}));
  // Rows of 13 units (1.3 x 10) from 4 below the top: four fit in 60 units.
  EXPECT_EQ(surface.Count(Kind::Text), 4u);
  // Each legend row shown draws one ellipse marker for its round points.
  EXPECT_EQ(surface.Count(Kind::Ellipse), 4u);

  legend.rect = {0, 0, 300, -200};
  // Shrinking dots keeps the first two elements in place, so the first two pointers in series stay
  // valid.
  dots.resize(2, CPlotDot(cmd::kRedPoints, cmd::kRoundPoints, 0));
  series.resize(2);
  surface.Clear();
  PaintLegend(legend, visu, surface, series, functions);
  // Two series rows plus one function row now fit in the taller rectangle.
  EXPECT_EQ(surface.Count(Kind::Text), 3u);

  legend.visible = 0;
  surface.Clear();
  PaintLegend(legend, visu, surface, series, functions);
  EXPECT_TRUE(surface.Ops().empty());
}

}  // namespace
}  // namespace tracemont
