// The shipped plug-ins through their exported C interface, loaded the way the
// host loads them: by path from bin/Appr and by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugins/include/tracemont_plugin.h"

namespace {

// Opens a plug-in from TM_APPR_DIR and looks up the seven exports by their C names. A failed open
// leaves every pointer null, and a missing symbol leaves only that one null.
struct Plugin {
  void* module = nullptr;
  TracemontMaxOfFactorsFn maxOfFactors = nullptr;
  TracemontPrepareFn prepare = nullptr;
  TracemontCalcInPointFn calcInPoint = nullptr;
  TracemontFunctionTitleFn functionTitle = nullptr;
  TracemontFunctionNameFn functionName = nullptr;
  TracemontFunctionStringFn functionString = nullptr;
  TracemontParamInfoFn paramInfo = nullptr;

  explicit Plugin(const std::string& file) {
    // RTLD_NOW binds every symbol at load time, so a library with unresolved references fails here
    // rather than at its first call. RTLD_LOCAL keeps its exports out of the global symbol table,
    // so libraries loaded later do not bind to them.
    module = dlopen((std::string(TM_APPR_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    maxOfFactors = reinterpret_cast<TracemontMaxOfFactorsFn>(dlsym(module, "MaxOfFactors"));
    prepare = reinterpret_cast<TracemontPrepareFn>(dlsym(module, "Prepare"));
    calcInPoint = reinterpret_cast<TracemontCalcInPointFn>(dlsym(module, "CalcInPoint"));
    functionTitle = reinterpret_cast<TracemontFunctionTitleFn>(dlsym(module, "FunctionTitle"));
    functionName = reinterpret_cast<TracemontFunctionNameFn>(dlsym(module, "FunctionName"));
    functionString = reinterpret_cast<TracemontFunctionStringFn>(dlsym(module, "FunctionString"));
    paramInfo = reinterpret_cast<TracemontParamInfoFn>(dlsym(module, "ParamInfo"));
  }
  // True only when all seven exports were found; the fixtures assert this before any pointer is
  // called.
  bool Complete() const {
    return maxOfFactors && prepare && calcInPoint && functionTitle && functionName &&
           functionString && paramInfo;
  }
  // The return value is taken as the byte count, so the text never relies on a terminating NUL.
  // Any negative result becomes "<error>".
  std::string Text(int (*fn)(char*, int)) const {
    char buffer[255];
    const int n = fn(buffer, sizeof buffer);
    return n < 0 ? "<error>" : std::string(buffer, static_cast<std::size_t>(n));
  }
  // Passes the record with its length, so a short record yields a negative code, which is kept in
  // the text: a 17-slot record gives "<error -2>".
  std::string Formula(const std::vector<double>& record) const {
    char buffer[255];
    const int n = functionString(record.data(), static_cast<int>(record.size()), buffer, sizeof buffer);
    return n < 0 ? "<error " + std::to_string(n) + ">" : std::string(buffer, static_cast<std::size_t>(n));
  }
};

struct Fit {
  int result;
  std::vector<double> record;
};

// Fits u and v with every weight set to 1 and zeros for the four leading arguments. The record
// starts filled with -7, so a test can tell written slots from untouched ones.
Fit Prepare(const Plugin& p, const std::vector<double>& u, const std::vector<double>& v,
            std::vector<double> params, int recordSize = 18) {
  const std::vector<double> w(u.size(), 1.0);
  // At least one slot, so record.data() points at storage even when a test asks for a size of zero
  // or less; recordSize itself is still passed unchanged.
  Fit fit{0, std::vector<double>(static_cast<std::size_t>(std::max(recordSize, 1)), -7.0)};
  fit.result = p.prepare(0, 0, 0, 0, u.data(), v.data(), w.data(), static_cast<int>(u.size()),
                         params.data(), static_cast<int>(params.size()), fit.record.data(),
                         recordSize);
  return fit;
}

// Builds a Gradus record by hand: U0, V0 and M go in slots 5 to 7, the degree N is the coefficient
// count less one, and A0 onwards starts at slot 9. For {1, 2}, N is 1 and A1 sits in slot 10.
std::vector<double> Record(double u0, double v0, double m, std::vector<double> a) {
  std::vector<double> r(18, 0.0);
  r[5] = u0;
  r[6] = v0;
  r[7] = m;
  r[8] = static_cast<double>(a.size()) - 1;
  for (std::size_t k = 0; k < a.size(); ++k) r[9 + k] = a[k];
  return r;
}

class Gradus : public ::testing::Test {
 protected:
  Plugin plugin{"Gradus.so"};
  // ASSERT in SetUp stops the test before a null export is called and reports the loader's last
  // error.
  void SetUp() override { ASSERT_TRUE(plugin.Complete()) << dlerror(); }
};

TEST_F(Gradus, ExportsItsTextsAndRecordSize) {
  EXPECT_EQ(plugin.maxOfFactors(), 18);
  EXPECT_EQ(plugin.Text(plugin.functionTitle), " y = V0 + (x-U0)^M *(A0 + A1*x...+AN*x^N)");
  EXPECT_EQ(plugin.Text(plugin.functionName), "f(U) = V0 + (U-U0)^M *(A0+...+AN*U^N)");
  // A null buffer is refused with -1. A 5-byte buffer receives four characters and the NUL, and
  // the count 4 is returned.
  EXPECT_EQ(plugin.functionTitle(nullptr, 10), -1);
  char small[5];
  EXPECT_EQ(plugin.functionName(small, sizeof small), 4);
  EXPECT_STREQ(small, "f(U)");
}

// Parameters are numbered 1 to 4 in the order M, N, U0, V0; each call returns the name's length
// and writes its default.
TEST_F(Gradus, ParamInfoNamesTheFourParametersWithTheirDefaults) {
  const char* names[] = {"M", "N", "U0", "V0"};
  const double defaults[] = {1.0, 4.0, 0.0, 0.0};
  for (int i = 1; i <= 4; ++i) {
    char buffer[255];
    double value = -99;
    EXPECT_EQ(plugin.paramInfo(i, buffer, sizeof buffer, &value),
              static_cast<int>(std::string(names[i - 1]).size()));
    EXPECT_STREQ(buffer, names[i - 1]);
    EXPECT_EQ(value, defaults[i - 1]);
  }
  char buffer[255];
  double untouched = -99;
  // Indices outside 1..4 give -1 without touching the value. A null name buffer is refused, but a
  // null value pointer still gets the name "N", length 1.
  EXPECT_EQ(plugin.paramInfo(5, buffer, sizeof buffer, &untouched), -1);
  EXPECT_EQ(plugin.paramInfo(0, buffer, sizeof buffer, &untouched), -1);
  EXPECT_EQ(untouched, -99);
  EXPECT_EQ(plugin.paramInfo(1, nullptr, 10, &untouched), -1);
  EXPECT_EQ(plugin.paramInfo(2, buffer, sizeof buffer, nullptr), 1);
}

TEST_F(Gradus, PrepareRefusesTooFewPointsOrASmallRecordAndWritesNothing) {
  const Fit one = Prepare(plugin, {1}, {1}, {1, 4, 0, 0});
  EXPECT_EQ(one.result, -1);
  EXPECT_EQ(one.record[0], -7.0);
  // Two points pass the count check, so the -2 comes from the 17-slot record being below the
  // required 18.
  EXPECT_EQ(Prepare(plugin, {1, 2}, {1, 2}, {1, 4, 0, 0}, 17).result, -2);
}

TEST_F(Gradus, FitsAPolynomialTimesUExactlyAndCountsSkippedPointsInTheDeviation) {
  // v = 3u + 2u^2 = u * (3 + 2u); with M = 1 the fit sees z = 3 + 2u.
  const std::vector<double> u{1, 2, 3, 4};
  std::vector<double> v;
  for (double x : u) v.push_back(3 * x + 2 * x * x);
  // The parameters are M = 1, N = 1, U0 = 0, V0 = 0; the return value is the record size.
  const Fit fit = Prepare(plugin, u, v, {1, 1, 0, 0});
  ASSERT_EQ(fit.result, 18);
  EXPECT_NEAR(fit.record[9], 3.0, 1e-9);
  EXPECT_NEAR(fit.record[10], 2.0, 1e-9);
  EXPECT_EQ(fit.record[8], 1.0);
  // Slot 0 counts the points used, and slot 17 holds the deviation, which is zero for an exact
  // fit.
  EXPECT_EQ(fit.record[0], 4.0);
  EXPECT_NEAR(fit.record[17], 0.0, 1e-9);
  // 5 * (3 + 2 * 5) = 65.
  EXPECT_NEAR(plugin.calcInPoint(5, fit.record.data(), 18), 65.0, 1e-9);

  // A point at u = U0 takes no part in the fit but counts in the deviation:
  // f(0) = 0 against v = 10 over 5 points gives sqrt(100 / 5).
  const Fit withZero = Prepare(plugin, {1, 2, 3, 4, 0}, {5, 14, 27, 44, 10}, {1, 1, 0, 0});
  EXPECT_NEAR(withZero.record[9], 3.0, 1e-9);
  // Residuals are zero except at u = 0, where (10 - 0)^2 = 100; divided by all 5 points and
  // rooted, this is sqrt(20).
  EXPECT_NEAR(withZero.record[17], std::sqrt(20.0), 1e-9);
  EXPECT_EQ(withZero.record[1], 1.0);  // range over the used points only
}

TEST_F(Gradus, ClampsTheShapeParametersAndLowersTheDegreeToThePoints) {
  // M = 9 is clamped to 5, and N = 4 is lowered to 2 because three points fit at most a quadratic.
  const Fit fit = Prepare(plugin, {1, 2, 3}, {1, 2, 3}, {9, 4, 0, 0});
  EXPECT_EQ(fit.record[7], 5.0);
  EXPECT_EQ(fit.record[8], 2.0);  // 3 usable points allow degree 2
  EXPECT_EQ(Prepare(plugin, {1, 2, 3}, {1, 2, 3}, {-9, -3, 0, 0}).record[7], -5.0);
  // A fractional N of 7.9 still ends at degree 2 with three points.
  EXPECT_EQ(Prepare(plugin, {1, 2, 3}, {1, 2, 3}, {1, 7.9, 0, 0}).record[8], 2.0);
  // Empty parameters fall back to M = 1 and N = 4, which seven points can support.
  const Fit defaults = Prepare(plugin, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}, {});
  EXPECT_EQ(defaults.record[7], 1.0);
  EXPECT_EQ(defaults.record[8], 4.0);
}

TEST_F(Gradus, FormulaTextsUsePaddedFormats) {
  // Coefficients print right-aligned in four characters; with U0 and V0 zero and M = 1, the prefix
  // shrinks to "U * (".
  EXPECT_EQ(plugin.Formula(Record(0, 0, 1, {1, 2})), "f(U) = U * (   1+   2*U^1)");
  EXPECT_EQ(plugin.Formula(Record(2, 1.5, 0.5, {3})), "f(U) =  1.5 + (U-   2)^0.5 * (   3)");
  EXPECT_EQ(plugin.Formula(Record(0, 0, 1, {0.5, 2, -0.3})),
            "f(U) = U * ( 0.5+   2*U^1-0.3*U^2)");
  // Zero coefficients are left out entirely, leaving only the leading "+" of the A2 term.
  EXPECT_EQ(plugin.Formula(Record(0, 0, 1, {0, 0, 4})), "f(U) = U * (+   4*U^2)");
  std::vector<double> shortRecord(17, 0.0);
  EXPECT_EQ(plugin.Formula(shortRecord), "<error -2>");
}

TEST_F(Gradus, EvaluationNeedsAFullRecordAndNeverReadsPastIt) {
  const std::vector<double> record = Record(0, 1, 2, {1, 1});
  // With V0 = 1, M = 2 and A0 = A1 = 1, the value at u = 2 is 1 + 2^2 * (1 + 2) = 13.
  EXPECT_DOUBLE_EQ(plugin.calcInPoint(2, record.data(), 18), 1 + 4 * 3);
  // A record shorter than 18 slots evaluates to 0.
  EXPECT_EQ(plugin.calcInPoint(2, record.data(), 10), 0.0);
  std::vector<double> damaged = record;
  damaged[8] = 1e9;  // a degree no record can hold
  // The huge degree must not make the sum read past slot 17.
  EXPECT_TRUE(std::isfinite(plugin.calcInPoint(2, damaged.data(), 18)));
  // A negative N evaluates with A0 alone: (2 - 0)^2 * 1 + 1.
  for (const double n : {-1.0, -7.5, -1e300}) {
    damaged[8] = n;
    EXPECT_DOUBLE_EQ(plugin.calcInPoint(2, damaged.data(), 18), 5.0) << n;
  }
}

TEST(HarmonicExample, RecoversALineWithASineWave) {
  Plugin plugin("Harmonic.so");
  ASSERT_TRUE(plugin.Complete()) << dlerror();
  std::vector<double> u, v;
  for (int i = 0; i < 50; ++i) {
    u.push_back(i * 0.2);
    v.push_back(1.5 - 0.25 * u.back() + 3.0 * std::sin(2.0 * (u.back() - 0.5)));
  }
  // The record size comes from this plug-in's own MaxOfFactors, not the Gradus 18.
  const Fit fit = Prepare(plugin, u, v, {2.0, 0.5, 1, 0}, plugin.maxOfFactors());
  ASSERT_GT(fit.result, 0);
  // The first three slots hold the offset, the slope and the sine's amplitude, recovered from
  // exact samples.
  EXPECT_NEAR(fit.record[0], 1.5, 1e-9);
  EXPECT_NEAR(fit.record[1], -0.25, 1e-9);
  EXPECT_NEAR(fit.record[2], 3.0, 1e-9);
  // At u = 1 this is 1.5 - 0.25 + 3 sin(2 * 0.5).
  EXPECT_NEAR(plugin.calcInPoint(1.0, fit.record.data(), 8), 1.5 - 0.25 + 3 * std::sin(1.0), 1e-9);
  EXPECT_EQ(plugin.Formula(fit.record), "f(U) =  1.5 + -0.25*U +    3*sin(   2*(U- 0.5))");
  // Two points are refused with -1.
  EXPECT_EQ(Prepare(plugin, {1, 2}, {1, 2}, {1, 0, 1, 0}, 8).result, -1);
}

}  // namespace
