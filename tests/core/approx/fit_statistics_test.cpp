// Fit statistics: standard errors against the certified standard deviations
// of the NIST regression sets and against numpy/scipy on generated points
// (tests/data/make_fit_statistics_table.py prints the table below), R² and
// the residual error of every method family, and what the methods without
// standard errors say.
#include "approx/fit_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "approx/approx.h"
#include "approx/functions.h"
#include "nist_reader.h"

namespace tracemont {
namespace {

// The directory comes from the TM_TEST_DATA_DIR macro, so the path is fixed when the test is
// built; the first test stops early if the file yields no sets.
const std::string kDataPath = std::string(TM_TEST_DATA_DIR) + "/nist_datasets.json";

using testdata::LogRelativeError;

// Pairs x[i] with y[i] and sets the third coordinate to 0; the loop runs over x, so y must hold at
// least as many values.
std::vector<DotValue> PointsOf(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<DotValue> points;
  for (std::size_t i = 0; i < x.size(); ++i) points.emplace_back(x[i], y[i], 0.0);
  return points;
}

// Keeps the parameters as FitFunction left them beside the statistics computed from them, so a
// test can check an estimate against the entry it names.
struct Fitted {
  FuncParams params;
  FitStatistics stats;
};

// The CApprox is taken by value, so a configured one from the caller is copied and left untouched.
// FitFunction must run first because ComputeFitStatistics reads both the updated params and
// approx.FittedData(). The empty third argument gives no range, unlike the four corners passed in
// OnlyThePointsTheFormUsedCount.
Fitted Fit(const std::vector<DotValue>& points, FuncParams params, CApprox approx = CApprox()) {
  approx.FitFunction(points, params, {});
  FitStatistics stats = ComputeFitStatistics(params, approx.FittedData());
  return {params, stats};
}

TEST(FitStatistics, StandardErrorsMatchTheCertifiedStandardDeviations) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  ASSERT_FALSE(sets.empty()) << "no certified data at " << kDataPath;
  // Worst parameter measured: Norris 13.9, Pontius 13.8, Wampler3-5 14.4;
  // Eckerle4 9.7, Misra1a 10.8, Chwirut2 9.3, Chwirut1 8.8, DanWood 10.1,
  // Misra1b 10.8, Misra1c 10.6, Misra1d 8.8, Roszman1 9.1, MGH09 7.2,
  // BoxBOD 8.0, Rat42 8.8, MGH10 11.1, Rat43 8.3, Bennett5 10.4 (the
  // certified non-linear values carry 11 digits).
  struct Case {
    const char* name;
    // The least log relative error accepted for each parameter of the set, chosen below the worst
    // values listed above: Norris measured 13.9 and must reach 12, and Chwirut1 measured 8.8 and
    // must reach 7.5.
    double minimumLre;
  };
  const Case cases[] = {{"Norris", 12},    {"Pontius", 12}, {"Wampler3", 12}, {"Wampler4", 12},
                        {"Wampler5", 12},  {"Eckerle4", 8}, {"Misra1a", 9},   {"Chwirut2", 8},
                        {"Chwirut1", 7.5}, {"DanWood", 9},  {"Misra1b", 9},   {"Misra1c", 9},
                        {"Misra1d", 7.5},  {"Roszman1", 8}, {"MGH09", 6},     {"BoxBOD", 7},
                        {"Rat42", 7.5},    {"MGH10", 9},    {"Rat43", 7},     {"Bennett5", 9}};
  for (const Case& c : cases) {
    const testdata::NistSet* set = testdata::FindSet(sets, c.name);
    ASSERT_NE(set, nullptr) << c.name;
    CApprox approx;
    // Linear sets go to the polynomial family, id 0, with the certified degree in the third entry,
    // the same form the Wampler and constant fits below use.
    FuncParams params{0, 0, static_cast<double>(set->degree)};
    // Non-linear sets carry their formula and first starting values instead, with the formula
    // family 90, minimiser setting 1 (Levenberg-Marquardt in iterative_test) and up to 1000
    // iterations.
    if (set->kind == "nonlinear") {
      approx.formula = set->formula;
      for (std::size_t i = 0; i < set->start1.size(); ++i) approx.startValues[i] = set->start1[i];
      approx.methodSettings = {1, 0, 1000};
      params = {90, 0, 1};
    }
    const Fitted fit = Fit(PointsOf(set->x, set->y), params, approx);
    // Without standard errors there is nothing to compare, so the set stops here rather than
    // reading empty estimates.
    ASSERT_TRUE(fit.stats.standardErrors) << c.name;
    // One estimate per certified parameter; a mismatch would pair standard errors with the wrong
    // parameters.
    ASSERT_EQ(fit.stats.estimates.size(), set->certifiedSd.size()) << c.name;
    for (std::size_t k = 0; k < set->certifiedSd.size(); ++k)
      EXPECT_GE(LogRelativeError(fit.stats.estimates[k].standardError, set->certifiedSd[k]),
                c.minimumLre)
          << c.name << " parameter " << k;
  }
  // Wampler1 and Wampler2 lie exactly on their polynomials: certified 0.
  for (const char* name : {"Wampler1", "Wampler2"}) {
    const testdata::NistSet* set = testdata::FindSet(sets, name);
    ASSERT_NE(set, nullptr) << name;
    const Fitted fit = Fit(PointsOf(set->x, set->y), {0, 0, 5});
    // A relative error against a certified 0 has no scale, so each standard error is held to an
    // absolute 1e-9 instead.
    for (const ParameterEstimate& e : fit.stats.estimates) EXPECT_LT(e.standardError, 1e-9) << name;
    // An exact degree 5 polynomial leaves no residual, so R² must equal 1 within 1e-15.
    EXPECT_NEAR(fit.stats.rSquared, 1.0, 1e-15) << name;
  }
}

// Generated points, as tests/data/make_fit_statistics_table.py makes them.
std::vector<double> Arguments() {
  std::vector<double> x;
  // Arguments 1 to 25, so N = 25 in every row of the table below.
  for (int i = 1; i <= 25; ++i) x.push_back(i);
  return x;
}
// A deterministic wobble whose size never exceeds 0.3 + 0.2 = 0.5, so these fits see the same
// noise as the script that made the expected table.
double Noise(double x) { return 0.3 * std::sin(7.3 * x) + 0.2 * std::cos(3.1 * x * x); }

TEST(FitStatistics, MatchNumpyAndScipyOnTheSamePoints) {
  struct Expected {
    const char* name;
    std::vector<double> estimates, errors;
    double rSquared, residualError;
    int degreesOfFreedom;
  };
  // Reference values as the script printed them. Degrees of freedom are N minus the estimates for
  // most rows: polynomial 25 − 3 = 22, Fourier 25 − 5 = 20 and logistic 25 − 2 = 23. The power row
  // expects 19.
  const std::vector<Expected> table = {
      {"polynomial",
       {2.0530212549955285, 0.4944517731253768, -0.029912192914706297},
       {0.16366881070887965, 0.02900773206139275, 0.0010830115520843173},
       0.9909734444306344,
       0.25124934360361351,
       22},
      {"power",
       {0.40267300961492047, 0.70082116783428139},
       {0.015291065917668172, 0.0057663200774430252},
       0.99864350429699156,
       0.11169598380538545,
       19},
      {"fourier",
       {-0.07344182003561904, 2.0019938363789489, -0.0061288414369892741, 0.0067049382382142753,
        -1.0149608013719991},
       {0.053054098437835547, 0.073860412346749962, 0.076181290038074723, 0.074356896408938014,
        0.075696773244851315},
       0.97807466410322275,
       0.26451151944367435,
       20},
      {"nonlinear",
       {1.0138308488090013, 0.50201997614521643, 0.14967535339205995},
       {0.13770672441571391, 0.044568088535667329, 0.0035338523746801724},
       0.9983645808905055,
       0.25120784875200602,
       22},
      {"logistic",
       {2.9856059440665161, -0.36255232011036614},
       {0.083877892430928122, 0.0057472184897800127},
       0.99377219053102661,
       0.093158869065613978,
       23},
  };
  const std::vector<double> x = Arguments();
  // Evaluates a generator at the 25 fixed arguments and returns them as points, so the rows differ
  // only in their formulas.
  const auto values = [&](auto f) {
    std::vector<double> y;
    for (const double u : x) y.push_back(f(u));
    return PointsOf(x, y);
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    const std::string name = e.name;
    Fitted fit;
    if (name == "polynomial") {
      // Degree 2 polynomial (id 0); the noise moves the estimates off the generating 2, 0.5 and
      // −0.03 to about 2.053, 0.494 and −0.0299.
      fit = Fit(values([](double u) { return 2 + 0.5 * u - 0.03 * u * u + Noise(u); }), {0, 0, 2});
    } else if (name == "power") {
      // The power family (id 6), with the noise applied as a factor exp(0.05·Noise), so that ln(Y)
      // carries it additively.
      fit = Fit(values([](double u) { return 1.5 * std::pow(u, 0.7) * std::exp(0.05 * Noise(u)); }),
                {6, 0, 1});
      EXPECT_EQ(fit.stats.note, "Standard errors from the fit of ln(Y).");
    } else if (name == "fourier") {
      // Fourier family (id 60) on 2 harmonics: a constant plus a cosine and a sine per harmonic
      // gives the row's five estimates, with the first cosine near 2 and the second sine near −1.
      fit = Fit(values([](double u) {
                  return 5 + 2 * std::cos(2 * 3.14159 / 24 * u) - std::sin(4 * 3.14159 / 24 * u) +
                         Noise(u);
                }),
                {60, 0, 2});
    } else if (name == "nonlinear") {
      CApprox approx;
      approx.formula = "a+b*exp(c*u)";
      // Start values for a, b, c and d; d is not in the formula and stays 0.
      approx.startValues = {1, 1, 0.1, 0};
      // Levenberg-Marquardt with at most 500 iterations.
      approx.methodSettings = {1, 0, 500};
      fit = Fit(values([](double u) { return 1 + 0.5 * std::exp(0.15 * u) + Noise(u); }),
                {90, 0, 1}, approx);
    } else {
      // Logistic family (id 50) with the noise scaled to 0.05 of its size, so it is at most 0.025.
      fit = Fit(
          values([](double u) { return 1 + 4 / (1 + std::exp(2 - 0.3 * u)) + 0.05 * Noise(u); }),
          {50, 0, 1});
    }
    ASSERT_TRUE(fit.stats.available);
    ASSERT_TRUE(fit.stats.standardErrors);
    ASSERT_EQ(fit.stats.estimates.size(), e.estimates.size());
    for (std::size_t k = 0; k < e.estimates.size(); ++k) {
      const ParameterEstimate& got = fit.stats.estimates[k];
      // An estimate must be exactly the value stored at its index in the fitted parameters.
      EXPECT_EQ(got.value, fit.params[got.index]) << got.name;
      // The tolerance is relative for large estimates and an absolute 1e-7 below magnitude 1:
      // 2.053 allows about 2.05e-7, while −0.0299 allows 1e-7.
      EXPECT_NEAR(got.value, e.estimates[k], 1e-7 * std::max(1.0, std::fabs(e.estimates[k])))
          << got.name;
      EXPECT_NEAR(got.standardError, e.errors[k], 1e-6 * e.errors[k]) << got.name;
    }
    EXPECT_NEAR(fit.stats.rSquared, e.rSquared, 1e-10);
    EXPECT_NEAR(fit.stats.residualStandardError, e.residualError, 1e-8 * e.residualError);
    EXPECT_EQ(fit.stats.degreesOfFreedom, e.degreesOfFreedom);
    // One residual per point the statistics counted.
    EXPECT_EQ(fit.stats.residuals.size(), fit.stats.points);
  }
}

TEST(FitStatistics, MethodsWithoutStandardErrorsSaySoAndKeepRSquared) {
  const std::vector<double> x = Arguments();
  std::vector<double> y;
  for (const double u : x) y.push_back(u * u / 10 + Noise(u));
  const std::vector<DotValue> points = PointsOf(x, y);

  // Step fit (id 20) with 5 levels: 5 parameters and 25 − 5 = 20 degrees of freedom, yet no
  // standard errors.
  const Fitted steps = Fit(points, {20, 0, 5});
  EXPECT_TRUE(steps.stats.available);
  EXPECT_FALSE(steps.stats.standardErrors);
  EXPECT_EQ(steps.stats.parameters, 5);
  EXPECT_EQ(steps.stats.degreesOfFreedom, 20);
  EXPECT_GT(steps.stats.rSquared, 0.9);
  EXPECT_EQ(steps.stats.note, "No standard errors: the step levels are local means of the points.");

  // The closed spline is no function of X: no residuals at all.
  const Fitted spline = Fit(points, {30, 0, 16});
  EXPECT_FALSE(spline.stats.available);
  EXPECT_TRUE(spline.stats.residuals.empty());
  EXPECT_EQ(spline.stats.note, "No residuals: the curve is not a function of X.");

  // The constant asked for (n = 0): its standard error is s / sqrt(N) over
  // every point, R² is 0.
  const Fitted constant = Fit(points, {0, 0, 0});
  ASSERT_EQ(constant.stats.estimates.size(), 1u);
  double mean = 0, squares = 0;
  for (const double v : y) mean += v / 25;
  for (const double v : y) squares += (v - mean) * (v - mean);
  // s² = squares / 24 with N − 1 = 24, and dividing once more by N = 25 gives the squared standard
  // error of the mean, consistent with the 24 degrees of freedom checked below.
  EXPECT_NEAR(constant.stats.estimates[0].standardError, std::sqrt(squares / 24 / 25), 1e-12);
  EXPECT_NEAR(constant.stats.rSquared, 0.0, 1e-12);
  EXPECT_EQ(constant.stats.degreesOfFreedom, 24);
}

TEST(FitStatistics, NoDegreesOfFreedomLeaveTheResidualErrorOpen) {
  // Three points, a parabola: exact, with nothing left to estimate the error.
  const Fitted fit = Fit(PointsOf({0, 1, 2}, {1, 0, 3}), {0, 0, 2});
  // The parabola through these points is v = 1 − 3u + 2u², so all three residuals are 0 and 3 − 3
  // = 0 degrees of freedom remain.
  EXPECT_EQ(fit.stats.degreesOfFreedom, 0);
  // With no degrees of freedom the residual error is left as NaN, and so is the first standard
  // error.
  EXPECT_TRUE(std::isnan(fit.stats.residualStandardError));
  EXPECT_TRUE(std::isnan(fit.stats.estimates[0].standardError));
  // The text then has exactly two lines: R², and the reason the residual error is missing, naming
  // 3 points for 3 parameters.
  const std::vector<std::string> lines = StatisticsLines(fit.stats);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "R\xC2\xB2 = 1");
  EXPECT_EQ(lines[1], "No residual standard error: 3 points for 3 parameters");
}

TEST(FitStatistics, OnlyThePointsTheFormUsedCount) {
  // The range keeps five of six points; the hyperbolic form drops the one
  // near 0 besides: the statistics count what the fit counted.
  const std::vector<DotValue> points = PointsOf({0.01, 1, 2, 3, 4, 5}, {9, 5, 3, 2.4, 2.2, 2});
  CApprox approx;
  // Hyperbolic family (id 2) with n = 1.
  FuncParams params{2, 0, 1};
  // The four corners span x 0 to 4 and y 0 to 10, which leaves out the point at x = 5; FitFunction
  // is called directly because Fit passes no range.
  const std::vector<DotValue> range = {DotValue(0, 0), DotValue(0, 10), DotValue(4, 10),
                                       DotValue(4, 0)};
  approx.FitFunction(points, params, range);
  const FitStatistics stats = ComputeFitStatistics(params, approx.FittedData());
  // The range keeps 0.01 to 4 and the form drops 0.01, leaving 1, 2, 3 and 4; two degrees of
  // freedom then mean two parameters.
  EXPECT_EQ(stats.points, 4u);
  EXPECT_EQ(stats.degreesOfFreedom, 2);
  for (const FitResidual& r : stats.residuals) EXPECT_GE(r.u, 1.0);
}

}  // namespace
}  // namespace tracemont
