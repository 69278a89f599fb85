// Accuracy against certified values, as the log relative error (about the
// number of correct digits). The polynomial fit solves unpivoted normal
// equations, which square the condition number: the higher-difficulty
// Wampler sets keep about 6 digits (Wampler5, with the largest noise, a
// little less), the easier sets 10 or more. The
// non-linear fit is an unscaled DFP search with an absolute gradient-change
// test; on most certified non-linear sets it stops early or diverges, so
// only a set it reaches is checked, loosely.
#include <gtest/gtest.h>

#include <cmath>

#include "approx/approx.h"
#include "approx/functions.h"
#include "nist_reader.h"

namespace tracemont {
namespace {

// The sets these tests use, copied with their certified values from the
// shared NIST collection so that every checkout carries them.
const std::string kDataPath = std::string(TM_TEST_DATA_DIR) + "/nist_datasets.json";

double LogRelativeError(double value, double certified) {
  const double e = std::fabs(value - certified) / std::fabs(certified);
  return e == 0 ? 15.0 : std::min(15.0, -std::log10(e));
}

std::vector<DotValue> PointsOf(const testdata::NistSet& set) {
  std::vector<DotValue> points;
  for (std::size_t i = 0; i < set.x.size(); ++i) points.emplace_back(set.x[i], set.y[i], 0.0);
  return points;
}

const testdata::NistSet* Find(const std::vector<testdata::NistSet>& sets, const std::string& name) {
  for (const auto& s : sets)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(NistAccuracy, PolynomialSetsMeetTheirDigitBounds) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  ASSERT_FALSE(sets.empty()) << "no certified data at " << kDataPath;
  struct Case {
    const char* name;
    double minimumLre;
  };
  // Measured (worst coefficient of each set): Norris 12.3, Pontius 12.8,
  // Wampler2 9.6, Wampler1/3/4 6.3, Wampler5 5.8.
  for (const Case& c : {Case{"Norris", 11}, Case{"Pontius", 11}, Case{"Wampler1", 6},
                        Case{"Wampler2", 9}, Case{"Wampler3", 6}, Case{"Wampler4", 6},
                        Case{"Wampler5", 5.5}}) {
    const testdata::NistSet* set = Find(sets, c.name);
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

TEST(NistAccuracy, NonLinearFormulaReachesEckerle4FromItsSecondStart) {
  const auto sets = testdata::ReadNistSets(kDataPath);
  ASSERT_FALSE(sets.empty()) << "no certified data at " << kDataPath;
  const testdata::NistSet* set = Find(sets, "Eckerle4");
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

}  // namespace
}  // namespace tracemont
