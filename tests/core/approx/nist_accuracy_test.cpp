// Accuracy against certified values, as the log relative error (about the
// number of correct digits). The polynomial fit is solved by orthogonal
// transformations in a centred and scaled argument: every certified
// polynomial set keeps at least 9 digits. Levenberg-Marquardt with exact
// derivatives reaches every certified non-linear set from its first start.
// The classic DFP search (an unscaled search with an absolute
// gradient-change test) stops early or diverges on most of them: it is
// checked against itself evaluated point by point, and on the one set it
// reaches from the second start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "approx/approx.h"
#include "approx/functions.h"
#include "approx/minimizer.h"
#include "approx/nonlinear.h"
#include "formula/formula_calc.h"
#include "nist_reader.h"
#include "point_by_point_fit.h"

namespace tracemont {
namespace {

// The sets these tests use, copied with their certified values from the
// shared NIST collection so that every checkout carries them.
const std::string kDataPath = std::string(TM_TEST_DATA_DIR) + "/nist_datasets.json";

using testdata::LogRelativeError;

std::vector<DotValue> PointsOf(const testdata::NistSet& set) {
  std::vector<DotValue> points;
  for (std::size_t i = 0; i < set.x.size(); ++i) points.emplace_back(set.x[i], set.y[i], 0.0);
  return points;
}

TEST(NistAccuracy, PolynomialSetsMeetTheirDigitBounds) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  ASSERT_FALSE(sets.empty()) << "no certified data at " << kDataPath;
  struct Case {
    const char* name;
    double minimumLre;
  };
  // Measured (worst coefficient of each set): Norris 14.1, Pontius 13.5,
  // Wampler1 13.3, Wampler2 13.2, Wampler3 13.3, Wampler4 12.8, Wampler5 11.5.
  for (const Case& c : {Case{"Norris", 12}, Case{"Pontius", 12}, Case{"Wampler1", 11},
                        Case{"Wampler2", 11}, Case{"Wampler3", 11}, Case{"Wampler4", 11},
                        Case{"Wampler5", 10}}) {
    const testdata::NistSet* set = testdata::FindSet(sets, c.name);
    ASSERT_NE(set, nullptr) << c.name;
    CApprox approx;
    FuncParams p{0, 0, static_cast<double>(set->degree)};
    approx.FitFunction(PointsOf(*set), p, {});
    ASSERT_EQ(p[2], set->degree) << c.name;
    for (int k = 0; k <= set->degree; ++k)
      EXPECT_GE(LogRelativeError(p[10 + k], set->certified[k]), c.minimumLre)
          << c.name << " B" << k;
  }
}

// A degree-5 polynomial over calendar years: the argument far from 0
// against its spread. The fitted curve must be the polynomial the points
// lie on, not a curve a visible fraction of the value range away.
TEST(PolynomialAccuracy, CalendarYearsKeepTheCurve) {
  const auto truth = [](double year) {
    const double t = (year - 1890) / 100;
    return 50 + 40 * t + 30 * t * t - 20 * t * t * t + 8 * std::pow(t, 4) + 5 * std::pow(t, 5);
  };
  std::vector<DotValue> points;
  for (double year = 1790; year <= 1990; year += 10) points.emplace_back(year, truth(year), 0.0);
  CApprox approx;
  FuncParams p{0, 0, 5};
  approx.FitFunction(points, p, {});
  ASSERT_EQ(p[2], 5);
  const double range = truth(1990) - truth(1790);
  double worst = 0;
  for (double year = 1790; year <= 1990; year += 2.5)
    worst = std::max(worst, std::fabs(EvalFunction(p, year) - truth(year)) / range);
  EXPECT_LT(worst, 1e-8);
}

TEST(NistAccuracy, NonLinearFormulaReachesEckerle4FromItsSecondStart) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  ASSERT_FALSE(sets.empty()) << "no certified data at " << kDataPath;
  const testdata::NistSet* set = testdata::FindSet(sets, "Eckerle4");
  ASSERT_NE(set, nullptr);
  CApprox approx;
  approx.formula = set->formula;
  for (std::size_t i = 0; i < set->start2.size(); ++i) approx.startValues[i] = set->start2[i];
  approx.methodSettings = {0, 0, 1000};
  FuncParams p{90, 0, 1};
  approx.FitFunction(PointsOf(*set), p, {});
  ASSERT_EQ(p[0], 90);
  const double rss = p[7] * p[7] * static_cast<double>(set->x.size());
  EXPECT_LT(std::fabs(rss - set->certifiedRss) / set->certifiedRss, 0.02);
  // The record's parameters follow the two packed texts.
  const std::size_t record = 10 + 2 + 1 + set->formula.size();
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_GE(LogRelativeError(p[record + 11 + k], set->certified[k]), 2.0) << "b" << k + 1;
}

// The record's parameters follow the two packed texts ("u" and the formula).
std::array<double, 4> FittedParameters(const FuncParams& p, const std::string& formula) {
  const std::size_t record = 10 + 2 + 1 + formula.size();
  return {p[record + 11], p[record + 12], p[record + 13], p[record + 14]};
}

FuncParams FitNist(const testdata::NistSet& set, double minimizerSetting, double iterations) {
  CApprox approx;
  approx.formula = set.formula;
  for (std::size_t i = 0; i < set.start1.size(); ++i) approx.startValues[i] = set.start1[i];
  approx.methodSettings = {minimizerSetting, 0, iterations};
  FuncParams p{90, 0, 1};
  approx.FitFunction(PointsOf(set), p, {});
  return p;
}

// Worst LRE over the certified parameters.
double WorstLre(const std::array<double, 4>& fitted, const testdata::NistSet& set) {
  double worst = 15;
  for (std::size_t k = 0; k < set.certified.size(); ++k)
    worst = std::min(worst, LogRelativeError(fitted[k], set.certified[k]));
  return worst;
}

TEST(NistAccuracy, LevenbergMarquardtReachesEveryNonLinearSetFromTheFirstStart) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  struct Case {
    const char* name;
    double minimumLre;
  };
  // Measured (worst parameter): Eckerle4 9.6, Misra1a 11.1, Chwirut2 7.5,
  // Chwirut1 8.5, DanWood 10.0, Misra1b 10.9, Misra1c 10.3, Misra1d 9.1,
  // Roszman1 8.6, MGH09 7.1, BoxBOD 8.1, Rat42 9.3, MGH10 10.3, Rat43 8.3,
  // Bennett5 11.0 (747 iterations).
  const Case cases[] = {{"Eckerle4", 8},  {"Misra1a", 9},  {"Chwirut2", 6.5}, {"Chwirut1", 7},
                        {"DanWood", 9},   {"Misra1b", 9},  {"Misra1c", 9},    {"Misra1d", 8},
                        {"Roszman1", 7},  {"MGH09", 6},    {"BoxBOD", 7},     {"Rat42", 8},
                        {"MGH10", 9},     {"Rat43", 7},    {"Bennett5", 9}};
  int nonLinear = 0;
  for (const testdata::NistSet& set : sets) nonLinear += set.kind == "nonlinear";
  EXPECT_EQ(nonLinear, 15);
  for (const Case& c : cases) {
    const testdata::NistSet* set = testdata::FindSet(sets, c.name);
    ASSERT_NE(set, nullptr) << c.name;
    const FuncParams p = FitNist(*set, 1, 1000);
    ASSERT_EQ(p[0], 90) << c.name << ": no convergence";
    EXPECT_EQ(StoredMinimizer(p), minimizer::kLevenbergMarquardt);
    EXPECT_GE(WorstLre(FittedParameters(p, set->formula), *set), c.minimumLre) << c.name;
  }
}

TEST(NistAccuracy, TheClassicMinimiserTakesTheSameIteratesAsPointByPoint) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  int converged = 0;
  for (const testdata::NistSet& set : sets) {
    if (set.kind != "nonlinear") continue;
    const FuncParams p = FitNist(set, 0, 0);
    testdata::PointByPointFit reference(set.formula);
    reference.Configure(std::vector<double>(10, 0.0));
    reference.arguments = set.x;
    reference.values = set.y;
    std::array<double, 4> params{};
    std::copy(set.start1.begin(), set.start1.end(), params.begin());
    int iterations = 0;
    const int result = reference.MinimizeConfigured(params, iterations);
    SCOPED_TRACE(set.name);
    if (result != CMinimizer::kConverged) {
      EXPECT_EQ(p[0], 0) << "the constant fit";
      continue;
    }
    ++converged;
    ASSERT_EQ(p[0], 90);
    EXPECT_EQ(StoredMinimizer(p), minimizer::kClassic);
    const std::size_t record = 10 + 2 + 1 + set.formula.size();
    EXPECT_EQ(p[record + 6], iterations);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(p[record + 11 + k], params[k]) << k;
    const double rms = std::sqrt(reference.Objective(params) / static_cast<double>(set.x.size()));
    EXPECT_EQ(p[record + 15], rms);
  }
  EXPECT_GT(converged, 0);
}

}  // namespace
}  // namespace tracemont
