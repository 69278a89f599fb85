#include "formula/bessel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "formula/formula_calc.h"

namespace tracemont {
namespace {

TEST(Airy, SatisfiesItsWronskianAndKnownValuesAcrossEveryRegion) {
  // Ai Bi' - Ai' Bi = 1/pi everywhere; the regions (series, K of order 1/3,
  // the two asymptotic forms) join without a step.
  for (double t = -20.0; t <= 20.0; t += 0.25) {
    const AiryValues a = Airy(t);
    const double scale = std::max(1.0, std::fabs(a.ai * a.biPrime) + std::fabs(a.aiPrime * a.bi));
    EXPECT_NEAR((a.ai * a.biPrime - a.aiPrime * a.bi) * M_PI, 1.0, 2e-9 * scale) << t;
  }
  const struct {
    double t, ai, bi;
  } known[] = {{0.0, 0.35502805388781724, 0.61492662744600074},
               {1.0, 0.13529241631288141, 1.2074235949528713},
               {5.0, 1.0834442813607441e-4, 657.79204417117294},
               {-10.0, 0.0402412384864, -0.3146798296459}};
  for (const auto& k : known) {
    EXPECT_NEAR(Airy(k.t).ai, k.ai, 1e-11 * std::max(1e-4, std::fabs(k.ai)) + 1e-13) << k.t;
    EXPECT_NEAR(Airy(k.t).bi, k.bi, 1e-10 * std::fabs(k.bi)) << k.t;
  }
}

TEST(BesselHighOrder, AgreesWithTheLibraryWhereBothCanBeComputed) {
  // The library's recurrence is exact but costs the order; the expansion
  // must give the same curve.
  for (const int n : {1001, 2500}) {
    double largest = 0.0;
    for (int i = 1; i < 600; ++i)
      largest = std::max(largest, std::fabs(::jn(n, n * 3.0 * i / 600)));
    for (int i = 1; i < 600; ++i) {
      const double x = n * 3.0 * i / 600 + 0.37;
      ASSERT_NEAR(BesselJn(n, x), ::jn(n, x), 5e-9 * largest) << n << " " << x;
      const double y = ::yn(n, x);
      if (std::isfinite(y)) {
        ASSERT_NEAR(BesselYn(n, x), y, 5e-9 * std::max(largest, std::fabs(y))) << n << " " << x;
      }
    }
  }
}

TEST(BesselHighOrder, SymmetriesUnderflowAndOverflow) {
  const double x = 99990.0;
  EXPECT_NEAR(BesselJn(99999, x), 0.00794210849033,
              1e-12);  // the library's value, near the turning point
  EXPECT_DOUBLE_EQ(BesselJn(-99999, x), -BesselJn(99999, x));
  EXPECT_DOUBLE_EQ(BesselJn(99999, -x), -BesselJn(99999, x));
  EXPECT_DOUBLE_EQ(BesselJn(-99998, -x), BesselJn(99998, x));
  EXPECT_DOUBLE_EQ(BesselYn(-99999, x), -BesselYn(99999, x));
  // Far below the turning point J is no double at all and Y beyond them.
  EXPECT_EQ(BesselJn(99999, 5.0), 0.0);
  EXPECT_EQ(BesselYn(99999, 5.0), -HUGE_VAL);
  EXPECT_EQ(BesselJn(5000, 0.0), 0.0);
  EXPECT_TRUE(std::isnan(BesselJn(5000, std::nan(""))));
  // Small orders are the library's, bit for bit.
  EXPECT_EQ(BesselJn(7, 3.25), ::jn(7, 3.25));
  EXPECT_EQ(BesselYn(-7, 3.25), ::yn(-7, 3.25));
}

TEST(BesselHighOrder, FormulasUseIt) {
  CFormulaCalc calc;
  std::string text = "besseljn(99999,u)+besselyn(2000,u)";
  double value = 0.0;
  const CFormulaCalc::Params params{};
  ASSERT_TRUE(calc.CalcWithParams(text, &params, 2100.0, value));
  EXPECT_NEAR(value, ::yn(2000, 2100.0), 1e-9);
}

}  // namespace
}  // namespace tracemont
