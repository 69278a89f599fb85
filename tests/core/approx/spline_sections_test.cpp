// Closed spline and sections: grids, rings, Hough search, drawings, texts.
#include <gtest/gtest.h>

#include <cmath>

#include "approx/approx.h"
#include "approx/functions.h"

namespace tracemont {
namespace {

// p[0] selects the method (30 for the closed spline, 40 for sections), and p[2] is the requested
// count. The fit overwrites p[2] with the number of coordinates it stores.
FuncParams Fit(int id, int n, const std::vector<DotValue>& points) {
  CApprox approx;
  FuncParams p{static_cast<double>(id), 0, static_cast<double>(n)};
  approx.FitFunction(points, p, {});
  return p;
}

// p[2] counts stored coordinates, which are read as (x, y) pairs from index 10, so 8 gives 4
// nodes.
std::vector<std::pair<double, double>> Nodes(const FuncParams& p) {
  std::vector<std::pair<double, double>> out;
  for (int j = 0; j < static_cast<int>(p[2]) / 2; ++j) out.emplace_back(p[10 + 2 * j], p[11 + 2 * j]);
  return out;
}

TEST(ClosedSpline, SevenPointsMakeARingOfFourQuadrantCentroids) {
  const std::vector<DotValue> points = {{0, 0, 0}, {1, 0.1, 0}, {3, 0.2, 0}, {4, 0.3, 0},
                                        {0, 5, 0}, {1, 5.1, 0}, {4, 5.2, 0}};
  const FuncParams p = Fit(30, 9, points);
  ASSERT_EQ(p[0], 30);
  ASSERT_EQ(p[2], 8);
  // The ring runs clockwise from the top left. (0.5, 5.05) is the mean of (0, 5) and (1, 5.1), (4,
  // 5.2) stands alone, (3.5, 0.25) joins (3, 0.2) and (4, 0.3), and (0.5, 0.05) joins (0, 0) and
  // (1, 0.1).
  const std::vector<std::pair<double, double>> expected = {
      {0.5, 5.05}, {4, 5.2}, {3.5, 0.25}, {0.5, 0.05}};
  const auto nodes = Nodes(p);
  ASSERT_EQ(nodes.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(nodes[i].first, expected[i].first) << i;
    EXPECT_DOUBLE_EQ(nodes[i].second, expected[i].second) << i;
  }
  std::vector<DotValue> curve;
  // Four nodes draw 13 points: a node and two control points per segment, plus a closing copy of
  // the first node.
  ASSERT_EQ(SampleCurve(p, DotValue(), DotValue(), curve, 100, true, 0, 0), 13);
  EXPECT_EQ(curve.back().x, curve.front().x);
  EXPECT_EQ(curve.back().y, curve.front().y);
}

TEST(ClosedSpline, AFourByFourGridRingsTopRightBottomLeft) {
  std::vector<DotValue> points;
  // The offset 0.01·i keeps every y distinct within a row.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) points.emplace_back(i, j + 0.01 * i, 0.0);
  const FuncParams p = Fit(30, 16, points);
  // The ring goes across the top row, down the right column and back along the bottom row. It then
  // climbs the left side through means of row pairs, for example (0, 1) with (1, 1.01) giving
  // (0.5, 1.005).
  const std::vector<std::pair<double, double>> expected = {
      {0, 3},    {1, 3.01},  {2, 3.02},  {3, 3.03},   {3, 2.03},      {3, 1.03},
      {3, 0.03}, {2, 0.02},  {1, 0.01},  {0, 0},      {0.5, 1.005},   {0.5, 2.005}};
  const auto nodes = Nodes(p);
  ASSERT_EQ(nodes.size(), expected.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_NEAR(nodes[i].first, expected[i].first, 1e-12) << i;
    EXPECT_NEAR(nodes[i].second, expected[i].second, 1e-12) << i;
  }
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Closed spline curve on 12 points", "-"}));
  DescribeFunction(p, rows, 0);
  // Mode 0 lists two rows per node, so 12 nodes give 24 rows. rows[1] is the first node's y,
  // padded to width 4.
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[1], "   3");
}

TEST(ClosedSpline, GridsThatCannotBeFilledGiveTheConstantFit) {
  std::vector<DotValue> twenty;
  for (int i = 0; i < 20; ++i) twenty.emplace_back(i % 5, i / 5 + 0.01 * i, 0.0);
  // 20 points, 25 requested: 6 rows of 3 or 4 points, too few for 6 cells.
  EXPECT_EQ(Fit(30, 25, twenty)[0], 0);
  // Three points with nine requested, and twenty points with one requested, also fail to make a
  // ring.
  EXPECT_EQ(Fit(30, 9, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}})[0], 0);
  EXPECT_EQ(Fit(30, 1, twenty)[0], 0);
}

TEST(ClosedSpline, NotANumberAmongThePointsSortsWithoutHarm) {
  std::vector<DotValue> points;
  for (int i = 0; i < 16; ++i) points.emplace_back(i % 4, i / 4 + 0.01 * i, 0.0);
  // The NaN coordinates still sort, and the ring keeps 12 nodes (24 coordinates).
  points[5].y = std::nan("");
  points[9].x = std::nan("");
  const FuncParams p = Fit(30, 16, points);
  EXPECT_TRUE(IsValidParams(p));
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[2], 24);
}

TEST(ClosedSpline, ControlPointsLieOnTheTangentsAndFewNodesDrawNothing) {
  // A unit square: the tangents at B = (0, 0) and C = (1, 0) meet at
  // (0.5, -0.5); both control points are a third of the way there.
  const FuncParams square{30, 0, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0};
  std::vector<DotValue> curve;
  ASSERT_EQ(SampleCurve(square, DotValue(), DotValue(), curve, 100, true, 0, 0), 13);
  EXPECT_DOUBLE_EQ(curve[1].x, 0.5 / 3);
  EXPECT_DOUBLE_EQ(curve[1].y, -0.5 / 3);
  EXPECT_DOUBLE_EQ(curve[2].x, 1 - 0.5 / 3);
  EXPECT_DOUBLE_EQ(curve[2].y, -0.5 / 3);

  const FuncParams three{30, 0, 6, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0};
  // Three nodes draw nothing, and a spline with no stored nodes describes itself with an error
  // text.
  EXPECT_EQ(SampleCurve(three, DotValue(), DotValue(), curve, 100, true, 0, 0), 0);
  std::vector<std::string> rows;
  DescribeFunction(FuncParams{30, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}, rows, 1);
  EXPECT_EQ(rows[0], "Spline error: it is not enough points");
}

TEST(Sections, ALineIsOneSectionBetweenItsExtremePoints) {
  std::vector<DotValue> points;
  for (int i = 0; i < 50; ++i) points.emplace_back(i * 10.0 / 49, i * 5.0 / 49, 0.0);
  points.emplace_back(0, 10, 0.0);  // two strays widen the value range
  points.emplace_back(10, 10, 0.0);
  // The stored result is one section: 4 coordinates, from the line's first point (0, 0) to its
  // last point (10, 5).
  const FuncParams p = Fit(40, 50, points);
  ASSERT_EQ(p[0], 40);
  ASSERT_EQ(p[2], 4);
  EXPECT_EQ((FuncParams(p.begin() + 10, p.begin() + 14)), (FuncParams{0, 0, 10, 5}));
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Sections 1", "-"}));
  DescribeFunction(p, rows, 0);
  EXPECT_EQ(rows, (std::vector<std::string>{"   0", "   0", "  10", "   5"}));
}

TEST(Sections, TwoCrossingLinesAreTwoSectionsDrawnApart) {
  std::vector<DotValue> points;
  for (int i = 0; i < 40; ++i) {
    const double u = i * 10.0 / 39;
    points.emplace_back(u, u, 0.0);
    points.emplace_back(u, 10 - u, 0.0);
  }
  // The 80 points lie on the two diagonals, and the fit keeps one section for each.
  FuncParams p = Fit(40, 51, points);
  ASSERT_EQ(p[2], 8);
  EXPECT_EQ((FuncParams(p.begin() + 10, p.begin() + 18)),
            (FuncParams{0, 0, 10, 10, 0, 10, 10, 0}));

  std::vector<DotValue> curve;
  // With 2 as the sample count, each section is drawn as 4 points at thirds of its length, so 8
  // points in all.
  ASSERT_EQ(SampleCurve(p, DotValue(), DotValue(), curve, 2, true, 0, 0), 8);
  EXPECT_DOUBLE_EQ(curve[1].x, 10.0 / 3);
  EXPECT_DOUBLE_EQ(curve[5].y, 10 - 10.0 / 3);
  // Each piece is a (first index, count) pair. The second section's points start at index 4.
  const auto pieces = CurvePieces(p, curve.size());
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1], (std::pair<std::size_t, std::size_t>{4, 4}));

  // Index 2 is past the last section and changes nothing. Deleting section 0 leaves the (0,
  // 10)–(10, 0) section, and the last section can never be deleted.
  EXPECT_FALSE(DeleteSection(p, 2));
  EXPECT_TRUE(DeleteSection(p, 0));
  EXPECT_EQ(p[2], 4);
  EXPECT_EQ(p[10], 0);
  EXPECT_EQ(p[11], 10);
  EXPECT_TRUE(IsValidParams(p));
  EXPECT_FALSE(DeleteSection(p, 0));  // the only section stays
}

}  // namespace
}  // namespace tracemont
