// The diagram of points on squares: counting, weighted means, and the
// symbols, trend lines and labels it draws.
#include <gtest/gtest.h>

#include "base/recording_surface.h"
#include "stats/diagram.h"
#include "stats_test_support.h"

namespace tracemont {
namespace {

using testing::kPage;
using testing::MakeSeries;
using testing::Pointers;
using Kind = RecordedOp::Kind;

std::vector<const RecordedOp*> OpsOf(const RecordingSurface& s, Kind kind) {
  std::vector<const RecordedOp*> ops;
  for (const RecordedOp& op : s.Ops())
    if (op.kind == kind) ops.push_back(&op);
  return ops;
}

// 1 cm squares (39 units): one point in square (2, 2), two points with the
// same in-square x in square (4, 2).
struct Squares {
  std::vector<std::unique_ptr<CPlotDot>> series;
  CHstat diagram;
  CHstatSettings settings;
  CVisuPara visu;
  Squares() {
    series.push_back(MakeSeries({{50, -50}}, cmd::kRedPoints));
    series.push_back(MakeSeries({{130, -45}, {130, -70}}, cmd::kBluePoints));
    settings.fixedPosition = 1;
    diagram.Recompute(kPage, Pointers(series), settings);
  }
  RecordingSurface Draw() {
    RecordingSurface surface(kPage);
    diagram.Draw(surface, kPage, settings, visu);
    return surface;
  }
};

TEST(Diagram, CountsPointsPerSquareWithTheirMeanOffsets) {
  Squares s;
  EXPECT_EQ(CHstat::SideOf(1.0), 39);
  EXPECT_EQ(CHstat::SideOf(2.0), 39);  // squares above 1 cm are drawn as 1 cm
  EXPECT_EQ(s.diagram.Columns(), 300 / 39 + 2);
  const DensityCell* one = s.diagram.Find(2, 2);
  const DensityCell* two = s.diagram.Find(4, 2);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->count, 1);
  EXPECT_EQ(one->raw[1 + 3], 1.0);  // red
  EXPECT_EQ(two->count, 2);
  EXPECT_EQ(two->raw[1 + 1], 2.0);  // blue
  EXPECT_DOUBLE_EQ(two->norm[0], 1.0);
  EXPECT_DOUBLE_EQ(one->norm[0], 0.5);
  EXPECT_DOUBLE_EQ(two->sums[0], 130 - 117);            // mean dx
  EXPECT_DOUBLE_EQ(two->sums[1], (45 - 39 + 70 - 39) / 2.0);  // mean dy
  EXPECT_DOUBLE_EQ(two->sums[4], 2.0);                   // weight sum
}

TEST(Diagram, CirclesGrowWithTheirShareAndOnlyCrowdedSquaresGetTrendLines) {
  Squares s;
  const RecordingSurface surface = s.Draw();
  const auto ellipses = OpsOf(surface, Kind::Ellipse);
  ASSERT_EQ(ellipses.size(), 3u);  // shadow and circle of the half share, circle of the full one
  // Half share: shrunk by trunc(0.5 x 39 x 0.375) = 7, its shadow 2 wider.
  const Rect half = s.diagram.PlotRect(2, 2);
  EXPECT_EQ(ellipses[0]->brush.colour, Rgb(176, 176, 176));
  EXPECT_EQ(ellipses[0]->rect, (Rect{half.left + 5, half.top - 5, half.right - 5, half.bottom + 5}));
  EXPECT_EQ(ellipses[1]->rect, (Rect{half.left + 7, half.top - 7, half.right - 7, half.bottom + 7}));
  EXPECT_EQ(ellipses[1]->brush.colour, Rgb(255, 255, 255));
  EXPECT_EQ(ellipses[1]->pen.colour, Rgb(0, 0, 0));
  // The most populated square: a circle as large as the square.
  EXPECT_EQ(ellipses[2]->rect, s.diagram.PlotRect(4, 2));

  // One trend line, vertical: both points have the same in-square x.
  const auto lines = OpsOf(surface, Kind::Polyline);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->points[0].x, lines[0]->points[1].x);
  EXPECT_EQ(std::abs(lines[0]->points[0].y - lines[0]->points[1].y), 2 * 27);
}

TEST(Diagram, SquaresShowGreyWithABlackBandAndLabelsCountThePoints) {
  Squares s;
  s.settings.symbols = 2;
  s.settings.trendLines = 0;
  s.settings.labelMaximum = 1;
  const RecordingSurface surface = s.Draw();
  const auto fills = OpsOf(surface, Kind::FillRegion);
  ASSERT_EQ(fills.size(), 6u);
  // The full square: grey 127, black inside, grey again less a band of 3.
  EXPECT_EQ(fills[3]->brush.colour, Rgb(127, 127, 127));
  EXPECT_EQ(fills[4]->brush.colour, Rgb(0, 0, 0));
  EXPECT_EQ(fills[5]->brush.colour, Rgb(127, 127, 127));
  const Rect cell = s.diagram.PlotRect(4, 2);
  const auto& inner = fills[5]->region.polygons[0];
  EXPECT_EQ(std::min(inner[0].x, inner[2].x), cell.left + 1 + 3);
  EXPECT_EQ(std::min(inner[0].y, inner[2].y), cell.bottom + 1 + 3);
  // The half share: grey 255 - trunc(64) = 191, a band of round(2 x 100 / 2540 x 10) + 1.
  EXPECT_EQ(fills[0]->brush.colour, Rgb(191, 191, 191));

  std::vector<std::string> labels;
  for (const RecordedOp* op : OpsOf(surface, Kind::Text)) labels.push_back(op->text);
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2"}));
}

TEST(Diagram, OnMeanSymbolsStandOnTheirPoints) {
  Squares s;
  s.settings.fixedPosition = 0;
  s.settings.trendLines = 0;
  const RecordingSurface surface = s.Draw();
  const auto ellipses = OpsOf(surface, Kind::Ellipse);
  ASSERT_EQ(ellipses.size(), 3u);
  const Point centre = ellipses[1]->rect.Centre();
  EXPECT_LE(std::abs(centre.x - 50), 1);
  EXPECT_LE(std::abs(centre.y - -50), 1);
}

TEST(Diagram, NarrowGridsAndSeriesWithoutMarkerAreaDrawNothing) {
  Squares s;
  CHstat narrow;
  narrow.Recompute({0, 0, 30, -200}, Pointers(s.series), s.settings);  // 2 columns
  RecordingSurface surface(kPage);
  narrow.Draw(surface, kPage, s.settings, s.visu);
  EXPECT_TRUE(surface.Ops().empty());

  for (auto& series : s.series) series->size = 0;
  s.diagram.Recompute(kPage, Pointers(s.series), s.settings);
  EXPECT_TRUE(s.Draw().Ops().empty());
}

}  // namespace
}  // namespace tracemont
