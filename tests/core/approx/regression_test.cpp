// The regression line in its five forms and the "Best" choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>

#include "approx/approx.h"
#include "approx/functions.h"
#include "approx/regression.h"

namespace tracemont {
namespace {

// Produces count evenly spaced arguments that include both ends, with the third coordinate 0. For
// example, 1 to 10 with count 19 steps by 0.5. A count below 2 divides by zero.
std::vector<DotValue> Sampled(const std::function<double(double)>& f, double from, double to,
                              int count) {
  std::vector<DotValue> out;
  for (int i = 0; i < count; ++i) {
    const double x = from + (to - from) * i / (count - 1);
    out.emplace_back(x, f(x), 0.0);
  }
  return out;
}

// FitFunction rewrites p in place. Index 0 becomes the method actually used (0 for the constant
// fit), index 2 the degree kept, index 7 the stored deviation, and the coefficients start at index
// 10.
FuncParams Fit(int id, int degree, const std::vector<DotValue>& points) {
  CApprox approx;
  FuncParams p{static_cast<double>(id), 0, static_cast<double>(degree)};
  approx.FitFunction(points, p, {});
  return p;
}

// Mode 1 gives the one-line description. Its first row is the formula text, or "" when no rows
// come back.
std::string Text(const FuncParams& p) {
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  return rows.empty() ? "" : rows[0];
}

TEST(RegressionForms, RecoverTheCoefficientsOfExactDataAndPrintThemPadded) {
  struct Case {
    int id;
    int degree;
    std::function<double(double)> f;
    std::vector<double> coefficients;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 2, [](double x) { return 2.5 + 0.5 * x - 0.01 * x * x; }, {2.5, 0.5, -0.01},
       "Y =  2.5 +  0.5*X - 0.01*X^2"},
      {2, 1, [](double x) { return 4 + 3 / x; }, {4, 3}, "Y =    4 +    3*1/X"},
      {4, 1, [](double x) { return 1 - 2 * std::log(x); }, {1, -2}, "Y =    1 -    2*ln(X)"},
      {6, 1, [](double x) { return std::exp(0.3 + 1.2 * std::log(x)); }, {0.3, 1.2},
       "ln(Y) =  0.3 +  1.2*ln(X)"},
      {8, 1, [](double x) { return std::exp(0.5 + 0.2 * x); }, {0.5, 0.2},
       "ln(Y) =  0.5 +  0.2*X"},
  };
  for (const Case& c : cases) {
    // The arguments start at 1, so 1/X and ln(X) stay finite. The data are exact, so every
    // coefficient must come back within 1e-9. Forms 6 and 8 store the line fitted to ln(Y).
    const FuncParams p = Fit(c.id, c.degree, Sampled(c.f, 1, 10, 19));
    ASSERT_EQ(p[0], c.id);
    ASSERT_EQ(p[2], c.degree) << "form " << c.id;
    for (std::size_t k = 0; k < c.coefficients.size(); ++k)
      EXPECT_NEAR(p[10 + k], c.coefficients[k], 1e-9) << "form " << c.id << " a" << k;
    // The stored deviation is near 0 only because every point lies on the curve.
    EXPECT_NEAR(p[7], 0.0, 1e-9) << "form " << c.id;
    EXPECT_NEAR(EvalFunction(p, 5.5), c.f(5.5), 1e-9) << "form " << c.id;
    EXPECT_EQ(Text(p), c.text);
  }
}

TEST(RegressionForms, DegreeIsLoweredToWhatThePointsAndTheLimitAllow) {
  const auto three = Sampled([](double x) { return x * x; }, 0, 2, 3);
  // Three points allow at most degree 2. Ten points with degree 6 requested come back as degree 5,
  // so the cap is 5 even when more points are given.
  EXPECT_EQ(Fit(0, 3, three)[2], 2);
  const auto many = Sampled([](double x) { return x; }, 0, 9, 10);
  EXPECT_EQ(Fit(0, 6, many)[2], 5);
  // The constant fit still leaves a 13-element vector.
  EXPECT_EQ(Fit(0, -2, many)[0], 0);  // a negative degree is the constant fit
  EXPECT_EQ(Fit(0, -2, many).size(), 13u);
}

TEST(RegressionForms, FiltersDropPointsNearZeroAgainstAFifthOfTheRange) {
  struct Case {
    int id;
    std::vector<DotValue> points;
    std::size_t kept;
  };
  // Ranges [0, 10] x [0, 10]: du = dv = 2.
  const std::vector<Case> cases = {
      {0, {{0, 0}, {1, 1}, {10, 10}}, 3},
      {2, {{-1, 5}, {0, 1}, {1.9, 2}, {2, 3}, {10, 10}}, 2},  // hyperbolic: |u| < 2 goes
      {4, {{0, 0}, {1.99, 1}, {2, 3}, {10, 10}}, 2},
      {6, {{0, 0}, {3, 1}, {2, 3}, {10, 10}}, 2},  // power: small u or small v
      {8, {{0, 0}, {3, 1.5}, {2, 3}, {10, 10}}, 2},
  };
  // Each form filters its transformed coordinates against 2, a fifth of the range. Form 0 keeps
  // all three points. Forms 2 and 4 drop |u| < 2, keeping (2, 3) and (10, 10). Form 6 also drops
  // (3, 1) for v < 2. Form 8 tests only v, so (0, 0) and (3, 1.5) go.
  for (const Case& c : cases) {
    FitData data;
    for (const DotValue& d : c.points) {
      data.u.push_back(d.x);
      data.v.push_back(d.y);
      data.w.push_back(1);
    }
    FilterRegressionPoints(c.id, FitRange{0, 10, 0, 10}, data);
    EXPECT_EQ(data.Size(), c.kept) << "form " << c.id;
  }
}

TEST(RegressionForms, EvaluationKeepsTheArgumentAwayFromZero) {
  // Range [0, 1]: du' = 0.02.
  FuncParams hyperbolic{2, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 2};
  // An argument within 0.02 of zero is moved to ±0.02 by its sign, and 0 itself goes to -0.02.
  EXPECT_DOUBLE_EQ(EvalFunction(hyperbolic, 0.0), 1 + 2 / -0.02);
  EXPECT_DOUBLE_EQ(EvalFunction(hyperbolic, 0.01), 1 + 2 / 0.02);
  EXPECT_DOUBLE_EQ(EvalFunction(hyperbolic, -0.01), 1 + 2 / -0.02);
  FuncParams logarithmic{4, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 2};
  // For the logarithm, and for the power form below, any argument under 0.02, negative ones
  // included, is raised to 0.02.
  EXPECT_DOUBLE_EQ(EvalFunction(logarithmic, -5.0), 1 + 2 * std::log(0.02));
  FuncParams power = logarithmic;
  power[0] = 6;
  EXPECT_DOUBLE_EQ(EvalFunction(power, 0.0), std::exp(1 + 2 * std::log(0.02)));
}

TEST(RegressionForms, DeviationOfATransformedFormIsMeasuredInOriginalUnits) {
  // Exponential data (all above the filter's 0.2 of the value range) with
  // one point off the curve: the RMS is that of the values, not of their
  // logarithms.
  auto points = Sampled([](double x) { return 10 * std::exp(0.05 * x); }, 0, 10, 11);
  // The single raised point makes the deviation clearly nonzero.
  points[5].y += 1.0;
  const FuncParams p = Fit(8, 1, points);
  double sum = 0;
  for (const DotValue& d : points) sum += std::pow(EvalFunction(p, d.x) - d.y, 2);
  // The deviation is compared with the RMS of the residuals in y over all 11 points.
  EXPECT_NEAR(p[7], std::sqrt(sum / points.size()), 1e-12);
  EXPECT_GT(p[7], 0.1);
}

TEST(RegressionForms, CoefficientTableListsIndexAndValue) {
  // The ranges are [0, 1] x [0, 1], the deviation is 0.5 and the coefficients are 1, -0.5 and 0.
  const FuncParams p{0, 0, 2, 0, 0, 1, 1, 0.5, 0, 0, 1, -0.5, 0, 0.5};
  std::vector<std::string> rows;
  // Mode 0 returns one index row and one padded value row per coefficient, 6 rows for 3
  // coefficients. Mode 1 returns the equation, which omits the zero X^2 term, followed by the
  // deviation.
  EXPECT_EQ(DescribeFunction(p, rows, 0), 6);
  EXPECT_EQ(rows, (std::vector<std::string>{"0", "   1", "1", "-0.5", "2", "   0"}));
  EXPECT_EQ(DescribeFunction(p, rows, 1), 2);
  EXPECT_EQ(rows, (std::vector<std::string>{"Y =    1 -  0.5*X", " 0.5"}));
}

// "Best" through the fits themselves: each form is fitted and judged by
// its stored deviation.
int BestFormOf(const std::vector<DotValue>& points, int degree) {
  // One CApprox is reused for every form. BestRegressionForm calls the lambda once per form and
  // keeps the form with the smallest deviation.
  CApprox approx;
  return BestRegressionForm([&](int form) {
    FuncParams trial{static_cast<double>(form), 0, static_cast<double>(degree)};
    approx.FitFunction(points, trial, {});
    return trial[7];
  });
}

TEST(BestRegression, ChoosesTheFormOfSmallestDeviation) {
  struct Case {
    std::function<double(double)> f;
    int expected;
  };
  const std::vector<Case> cases = {
      {[](double x) { return 3 + 2 * x; }, method::kPolynomial},
      {[](double x) { return 2 + 5 / x; }, method::kHyperbolic},
      {[](double x) { return std::exp(0.1 + 0.3 * x); }, method::kExponential},
  };
  for (const Case& c : cases) EXPECT_EQ(BestFormOf(Sampled(c.f, 1, 10, 10), 1), c.expected);
}

// Each deviation list follows the order of kRegressionForms. Example: {nan, 3, 2, 5, 4} has its
// minimum 2 at the third entry, form 4, the logarithmic one.
TEST(BestRegression, ADeviationThatIsNotANumberNeverWins) {
  struct Case {
    const char* what;
    std::vector<double> deviations;  // of forms 0, 2, 4, 6, 8
    int expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"the first form NaN", {nan, 3, 2, 5, 4}, method::kLogarithmic},
      {"a later form NaN", {3, nan, 2, nan, 4}, method::kLogarithmic},
      {"ties keep the earlier form", {1, 1, 1, 1, 1}, method::kPolynomial},
      {"all NaN: the first", {nan, nan, nan, nan, nan}, method::kPolynomial},
  };
  for (const Case& c : cases) {
    const int best = BestRegressionForm([&](int form) {
      // The form's position in kRegressionForms selects its deviation from the case's list.
      const auto at = std::find(kRegressionForms.begin(), kRegressionForms.end(), form);
      return c.deviations[static_cast<std::size_t>(at - kRegressionForms.begin())];
    });
    EXPECT_EQ(best, c.expected) << c.what;
  }
}

TEST(BestRegression, ASingularPolynomialLosesToTheFiniteForms) {
  // Two distinct arguments and degree 2: the polynomial's normal matrix has
  // a zero pivot, so its coefficients and deviation are NaN. The later
  // forms fall back to constants with a finite deviation and must win.
  const std::vector<DotValue> points = {{0, 1, 0}, {0, 2, 0}, {1, 3, 0}, {1, 5, 0}};
  // Degree 2 over only two distinct arguments leaves the polynomial fit without a solution.
  FuncParams polynomial{0, 0, 2};
  CApprox approx;
  approx.FitFunction(points, polynomial, {});
  ASSERT_TRUE(std::isnan(polynomial[7]));
  EXPECT_NE(BestFormOf(points, 2), method::kPolynomial);
}

}  // namespace
}  // namespace tracemont
