// The correlation table colour by colour and the confidence ellipse built
// from it.
#include <gtest/gtest.h>

#include <cmath>

#include "approx/functions.h"
#include "model/main_doc.h"
#include "stats/correlation_table.h"
#include "stats_test_support.h"

namespace tracemont {
namespace {

using testing::MakeSeries;

// Slot 0 holds the black points and slot 3 the red ones, the colour indices that Used(0) and
// Used(3) report; the other four slots stay empty.
std::array<std::vector<DotValue>, 6> Colours(std::vector<DotValue> black, std::vector<DotValue> red) {
  std::array<std::vector<DotValue>, 6> points;
  points[0] = std::move(black);
  points[3] = std::move(red);
  return points;
}

TEST(CorrelationTable, GathersTheSelectedPointsOfVisibleSeriesColourByColour) {
  DocumentData doc;
  doc.series.push_back(MakeSeries({{10, -10}, {20, -20}, {30, -30}}, cmd::kRedPoints));
  doc.series.push_back(MakeSeries({{40, -40}}, cmd::kBlackPoints));
  doc.series.push_back(MakeSeries({{50, -50}}, cmd::kRedPoints));
  doc.series.back()->visible = 0;
  auto area = std::make_unique<CPlotClip>(cmd::kBluePoints, cmd::kRectArea);
  area->xScale = testing::UnitScale();
  area->yScale = testing::UnitScale();
  // The corners enclose x 15..35 and y -35..-5, so only (20,-20) and (30,-30) of the first series
  // fall inside.
  for (const Point p : {Point{15, -5}, Point{15, -35}, Point{35, -35}, Point{35, -5}}) area->AddPoint(p);
  area->FinishEdit();
  doc.series[0]->SelectInside(*area);
  doc.series[1]->AddValue(DotValue(std::nan(""), 3));  // left out of every row

  // With false, only selected points are gathered; with true, every point of each visible series
  // is gathered.
  const auto selected = GatherColourPoints(doc, false);
  ASSERT_EQ(selected[3].size(), 2u);
  EXPECT_NEAR(selected[3][0].x, 20, 1e-6);
  EXPECT_TRUE(selected[0].empty());
  const auto all = GatherColourPoints(doc, true);
  EXPECT_EQ(all[3].size(), 3u);  // the hidden red series stays out
  EXPECT_EQ(all[0].size(), 1u);
}

TEST(CorrelationTable, UncheckingAColourChangesOnlyTheSumAndAnotherGridChecksItAgain) {
  CorrelationTable table;
  table.Fill(Colours({{0, 0}, {2, 2}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}), 2);
  EXPECT_TRUE(table.Used(0));
  EXPECT_TRUE(table.Used(3));
  EXPECT_FALSE(table.Used(1));  // no points: unchecked
  EXPECT_EQ(table.Row(0).count, 2);
  // Two black points on one line give a correlation of 1. The four red square corners give 0.
  EXPECT_DOUBLE_EQ(table.Row(0).correlation, 1.0);
  EXPECT_DOUBLE_EQ(table.Row(0).interfacing, 1.0);
  EXPECT_DOUBLE_EQ(table.Row(3).correlation, 0.0);
  EXPECT_DOUBLE_EQ(table.Row(3).interfacing, 0.0);
  EXPECT_EQ(table.Sum().count, 6);

  const CorrelationRow blackRow = table.Row(0);
  // Unchecking a colour recomputes only the sum from the checked colours (red's 4 points); the
  // stored rows are kept.
  table.SetUsed(0, false);
  EXPECT_EQ(table.Sum().count, 4);
  EXPECT_DOUBLE_EQ(table.Sum().correlation, 0.0);
  EXPECT_EQ(table.Row(0).count, blackRow.count);
  // With exactly one colour checked, its own colour command is reported; with two it is 0.
  EXPECT_EQ(table.UsedColourCommand(), cmd::kRedPoints);

  // A new interval count refills the table and checks again every colour that has points.
  table.SetIntervals(3);
  EXPECT_TRUE(table.Used(0));
  EXPECT_EQ(table.Sum().count, 6);
  EXPECT_EQ(table.UsedColourCommand(), 0);  // two colours
  table.SetIntervals(40);
  EXPECT_EQ(table.Intervals(), kMaxIntervals);
}

TEST(ConfidenceEllipse, BuiltFromTwoColoursTakesTheEditorsColourAndTheDialogsLook) {
  CMainDoc doc;
  CorrelationTable table;
  table.Fill(Colours({{0, 0}, {4, 1}, {1, 3}}, {{5, 4}, {2, 2}, {3, 0}}), 2);
  // The request spans all six points. Range index 0 holds the smallest x (0), and index 2 holds
  // the largest x (5) and y (4).
  const auto request = EllipseRequestOf(table);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->colourCommand, 0);
  EXPECT_EQ(EllipseStartColour(request->colourCommand), Rgb(0, 0, 0));
  ASSERT_EQ(request->range.size(), 4u);
  EXPECT_DOUBLE_EQ(request->range[0].x, 0);
  EXPECT_DOUBLE_EQ(request->range[2].x, 5);
  EXPECT_DOUBLE_EQ(request->range[2].y, 4);
  EXPECT_DOUBLE_EQ(request->range[3].y, 0);

  const CPlotFunc* f = BuildEllipse(doc, *request, cmd::kGreenPoints, {Rgb(10, 20, 30), 15, true, false});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(MethodOf(f->params), method::kEllipse);
  EXPECT_EQ(f->ColourCommand(), cmd::kGreenPoints);
  EXPECT_EQ(f->colour, Rgb(10, 20, 30));
  EXPECT_EQ(f->corridor, 1);
  EXPECT_EQ(f->samplerOption, 0);
  EXPECT_EQ(f->name, Describe(f->params).formula);
  // The mean of the six x values is (0 + 4 + 1 + 5 + 2 + 3) / 6 = 2.5.
  EXPECT_DOUBLE_EQ(f->params[10], 2.5);  // centre: the mean of X
  // Building the ellipse records an undo step in the document.
  EXPECT_TRUE(doc.CanUndo());

  // One colour: its own colour command, whatever the editor's.
  table.SetUsed(0, false);
  const auto red = EllipseRequestOf(table);
  EXPECT_EQ(red->colourCommand, cmd::kRedPoints);
  EXPECT_EQ(EllipseStartColour(red->colourCommand), Rgb(255, 0, 0));
}

TEST(ConfidenceEllipse, PointsWithoutSpreadOrNoPointsBuildNothing) {
  CMainDoc doc;
  CorrelationTable table;
  // Collinear points have no spread, so no ellipse can be built.
  table.Fill(Colours({{0, 0}, {1, 1}, {2, 2}}, {}), 2);  // collinear
  const auto request = EllipseRequestOf(table);
  ASSERT_TRUE(request);
  EXPECT_EQ(BuildEllipse(doc, *request, cmd::kRedPoints, {}), nullptr);
  EXPECT_TRUE(doc.Functions().empty());
  EXPECT_FALSE(doc.CanUndo());  // nothing reported, no step

  // A table with no points gives no request.
  table.Fill({}, 2);
  EXPECT_FALSE(EllipseRequestOf(table));
}

}  // namespace
}  // namespace tracemont
