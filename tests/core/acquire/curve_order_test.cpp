#include "acquire/curve_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace tracemont {
namespace {

// The longest step between neighbours of the order: a line through the
// points that follows the curve makes no step much longer than their
// spacing.
double LongestStep(const std::vector<Point>& points) {
  double longest = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    longest = std::max(longest, std::hypot(double(points[i].x - points[i - 1].x),
                                           double(points[i].y - points[i - 1].y)));
  return longest;
}

std::vector<Point> Shuffled(std::vector<Point> points) {
  std::mt19937 random(7);
  std::shuffle(points.begin(), points.end(), random);
  return points;
}

TEST(CurveOrder, AFunctionOfXRunsByX) {
  std::vector<Point> curve;
  for (int x = 10; x < 400; x += 4)
    curve.push_back({x, 200 + static_cast<int>(std::lround(80 * std::sin(x / 30.0)))});
  std::vector<Point> points = Shuffled(curve);
  OrderAlongCurve(points, 4);
  EXPECT_EQ(points, curve);
}

TEST(CurveOrder, AClosedOrTurningCurveRunsAlongItsPath) {
  struct Case {
    const char* name;
    std::vector<Point> curve;
  };
  std::vector<Case> cases;
  Case circle{"circle", {}};
  for (int i = 0; i < 120; ++i) {
    const double t = 2 * std::numbers::pi * i / 120;
    circle.curve.push_back({200 + static_cast<int>(std::lround(100 * std::cos(t))),
                            200 + static_cast<int>(std::lround(60 * std::sin(t)))});
  }
  cases.push_back(circle);
  // An S lying on its side: three values of X in the middle.
  Case turning{"turning", {}};
  for (int i = 0; i <= 150; ++i) {
    const double t = i / 150.0 * 3 * std::numbers::pi;
    turning.curve.push_back(
        {200 + static_cast<int>(std::lround(100 * std::sin(t) * (1 - i / 300.0))), 50 + 2 * i});
  }
  cases.push_back(turning);
  // Two separate curves of one colour: one, then the other.
  Case two{"two curves", {}};
  for (int x = 0; x < 200; x += 4) two.curve.push_back({x, 100});
  for (int x = 0; x < 200; x += 4) two.curve.push_back({x, 300});
  cases.push_back(two);
  for (const Case& c : cases) {
    std::vector<Point> points = Shuffled(c.curve);
    OrderAlongCurve(points, 4);
    std::vector<Point> sorted = points, expected = c.curve;
    std::sort(sorted.begin(), sorted.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::sort(expected.begin(), expected.end(),
              [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    EXPECT_EQ(sorted, expected) << c.name << ": every point kept";
    // One jump at most: closing the circle, or from one curve to the other.
    int jumps = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
      if (std::hypot(double(points[i].x - points[i - 1].x), double(points[i].y - points[i - 1].y)) >
          12)
        ++jumps;
    EXPECT_LE(jumps, 1) << c.name << ", longest step " << LongestStep(points);
  }
}

TEST(CurveOrder, FewPointsStayAsTheyAre) {
  std::vector<Point> two{{5, 5}, {1, 1}};
  OrderAlongCurve(two, 2);
  EXPECT_EQ(two, (std::vector<Point>{{5, 5}, {1, 1}}));
  std::vector<Point> none;
  OrderAlongCurve(none, 2);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace tracemont
