// Logistic functions and Fourier series against the functions they were
// generated from.
#include <gtest/gtest.h>

#include <cmath>

#include "approx/approx.h"
#include "approx/fourier.h"
#include "approx/functions.h"

namespace tracemont {
namespace {

// Fits family id with n in the third entry and no range, returning the parameters as FitFunction
// left them.
FuncParams Fit(int id, int n, const std::vector<DotValue>& points) {
  CApprox approx;
  FuncParams p{static_cast<double>(id), 0, static_cast<double>(n)};
  approx.FitFunction(points, p, {});
  return p;
}

TEST(Logistic, RecoversTheParametersOfBothFormsAndIgnoresTheValueExtremes) {
  struct Case {
    int id;
    double vmin, vmax, a0, a1;
  };
  for (const Case& c : {Case{50, 1, 5, -2, 0.5}, Case{51, 2, 0, 0.5, -1.5}}) {
    const auto f = [&](double u) {
      return c.id == 50 ? c.vmin + (c.vmax - c.vmin) / (std::exp(c.a0 + c.a1 * u) + 1)
                        : c.vmin + std::exp(c.a0 + c.a1 * std::exp(-u));
    };
    std::vector<DotValue> points;
    for (int i = 0; i <= 10; ++i) points.emplace_back(i * 0.8, f(i * 0.8), 0.0);
    // Points at the asymptotes set the value range and are not used.
    points.emplace_back(30, c.vmin, 0.0);
    // Form 51 uses only vmin, so only the lower extreme is added for it.
    if (c.id == 50) points.emplace_back(-30, c.vmax, 0.0);
    const FuncParams p = Fit(c.id, 1, points);
    ASSERT_EQ(p[0], c.id);
    ASSERT_EQ(p[2], 9);
    ASSERT_EQ(p.size(), 21u);
    // p[10] counts the 11 generated points, not the added extremes.
    EXPECT_EQ(p[10], 11);  // points used
    // p[15] tells the forms apart, 0 for id 50 and 1 for id 51, while p[16] and p[17] hold a0 and
    // a1.
    EXPECT_EQ(p[15], c.id == 50 ? 0 : 1);
    EXPECT_NEAR(p[16], c.a0, 1e-9) << c.id;
    EXPECT_NEAR(p[17], c.a1, 1e-9) << c.id;
    EXPECT_NEAR(EvalFunction(p, 3.3), f(3.3), 1e-9) << c.id;
  }
}

TEST(Logistic, OneUsablePointGivesAZeroSlope) {
  // The values 0 and 2 are the extremes and drop out, leaving only the point (1, 1), so the count
  // is 1 and the slope entry p[17] is 0.
  const FuncParams p = Fit(50, 1, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  ASSERT_EQ(p[0], 50);
  EXPECT_EQ((FuncParams(p.begin() + 10, p.begin() + 20)), (FuncParams{1, 0, 2, 0, 2, 0, 0, 0, 0, 0}));
}

TEST(Logistic, TextsPrintTheEvaluatedFormulaWithAxisNames) {
  // Form 51 with vmin 2 in p[13], a0 = 0.5 and a1 = −0.5; p[7] = 0.25 becomes the second row.
  FuncParams p{51, 0, 9, 0, 0, 1, 1, 0.25, 0, 0, 5, 0, 1, 2, 9, 1, 0.5, -0.5, 0, 0};
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows[0], "Logistic ln(Y-2.000000) = 0.500000 - 0.500000*exp(-X)");
  EXPECT_EQ(rows[1], "0.25");
  p[15] = 0;
  // p[1] = 1 swaps the axis names, and with p[15] = 0 the first form prints its span as 9 − 2 = 7.
  p[1] = 1;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows[0], "Logistic X = 2.000000 + 7.000000/(1 + exp(0.500000+-0.500000*Y))");
  DescribeFunction(p, rows, 0);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[16], "8");
  p[15] = 7;  // an unknown form evaluates to 0
  EXPECT_EQ(EvalFunction(p, 1.0), 0.0);
}

TEST(Fourier, RecoversTheCoefficientsOfAKnownSeries) {
  // A period of 10 using kFivePlacePi, sampled at 41 points over exactly one period.
  const double omega = 2 * kFivePlacePi / 10.0;
  const auto f = [&](double u) {
    return 3 + 1.5 * std::cos(omega * u) - 0.7 * std::sin(omega * u) +
           0.4 * std::cos(2 * omega * u) + 0.2 * std::sin(2 * omega * u);
  };
  std::vector<DotValue> points;
  for (int i = 0; i <= 40; ++i) points.emplace_back(i * 0.25, f(i * 0.25), 0.0);
  const FuncParams p = Fit(60, 2, points);
  ASSERT_EQ(p[0], 60);
  ASSERT_EQ(p[2], 11);
  ASSERT_EQ(p.size(), 23u);
  // The constant is stored as the offset p[16] from the midpoint of p[13] and p[14].
  const double centre = (p[13] + p[14]) / 2;
  EXPECT_NEAR(centre + p[16], 3.0, 1e-9);
  const double expected[] = {1.5, -0.7, 0.4, 0.2};
  // p[17] to p[20] hold the cosine and sine of the first harmonic, then those of the second.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[17 + i], expected[i], 1e-9) << i;
  EXPECT_EQ(p[21], 0.0);
  EXPECT_NEAR(EvalFunction(p, 7.1), f(7.1), 1e-9);
  // The points lie exactly on a 2-harmonic series, so the deviation p[7] is about 0.
  EXPECT_NEAR(p[7], 0.0, 1e-9);

  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  EXPECT_EQ(rows, (std::vector<std::string>{"Fourier approximation on 2 harmonics", "-"}));
  DescribeFunction(p, rows, 0);
  ASSERT_EQ(rows.size(), 14u);  // i = 4 .. n - 1
  // Rows alternate an index and its value, from 4 with c_0 up to the label 10.
  EXPECT_EQ(rows[0], "4");
  EXPECT_EQ(rows[1], "   0");  // c_0
  EXPECT_EQ(rows[12], "10");
}

TEST(Fourier, HarmonicsAreLimitedAndZeroHarmonicsGiveTheConstant) {
  std::vector<DotValue> points;
  for (int i = 0; i < 30; ++i) points.emplace_back(i, std::sin(i * 0.3), 0.0);
  // Asking for 9 harmonics stores k = 5 in p[15], and n grows by 2 per harmonic: 11 for 2
  // harmonics, 17 for 5.
  EXPECT_EQ(Fit(60, 9, points)[15], 5);  // k
  EXPECT_EQ(Fit(60, 9, points)[2], 17);
  // A negative harmonic count gives the constant fit, family 0.
  EXPECT_EQ(Fit(60, -1, points)[0], 0);
  // A block claiming more harmonics than it holds evaluates to 0.
  FuncParams p = Fit(60, 1, points);
  p[15] = 40;
  EXPECT_EQ(EvalFunction(p, 1.0), 0.0);
}

}  // namespace
}  // namespace tracemont
