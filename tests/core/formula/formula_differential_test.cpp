// The compiled form must agree with the reference reader on every text: the
// same value bits (NaN payloads aside) and the same first error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formula/formula_calc.h"
#include "formula/formula_program.h"
#include "formula/formula_reader.h"
#include "formula/formula_syntax.h"
#include "formula_random.h"

namespace tracemont {
namespace {

using formula::FormulaProgram;

// The result of one evaluation: the value when ok, otherwise the message.
struct Outcome {
  bool ok = false;
  double value = 0.0;
  std::string message;
};

// Any two NaNs match whatever their payload or sign; every other pair must match bit for bit, so
// 0.0 and -0.0 count as different.
bool SameBits(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The ok flags must agree; then only values are compared on success and only messages on failure.
bool Same(const Outcome& a, const Outcome& b) {
  if (a.ok != b.ok) return false;
  return a.ok ? SameBits(a.value, b.value) : a.message == b.message;
}

// %a prints the value in hexadecimal, so two results differing in the last bit print differently.
std::string Describe(const Outcome& o) {
  if (!o.ok) return "error '" + o.message + "'";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", o.value);
  return buf;
}

// The reference reader reports an error by throwing FormulaError, turned here into a failed
// Outcome.
Outcome Read(const std::string& cleaned, const std::vector<std::string>& names,
             const std::vector<double>& values) {
  try {
    return {true, formula::ReadFormula(cleaned, names, values), {}};
  } catch (const formula::FormulaError& e) {
    return {false, 0.0, e.message};
  }
}

// The frame is reused across texts; PrepareFrame resizes it for this program before the values are
// copied into its leading slots.
Outcome RunProgram(const FormulaProgram& program, std::vector<double>& frame,
            const std::vector<double>& values) {
  program.PrepareFrame(frame);
  std::copy(values.begin(), values.end(), frame.begin());
  Outcome o;
  if (const std::string* message = program.Run(frame.data(), o.value)) {
    o.message = *message;
    return o;
  }
  o.ok = true;
  return o;
}

TEST(FormulaDifferential, CompiledFormAgreesWithTheReaderOnRandomTexts) {
  // The fourth scope has names that are prefixes of each other and names equal to the constants pi
  // and e and to the function sin; the empty scope makes every variable a bad symbol.
  const std::vector<std::vector<std::string>> scopes = {
      {"u", "v"},
      {"a", "b", "c", "d", "u"},
      {"u", "v", "a", "b", "c", "d"},
      {"u", "uv", "pi", "e", "sin", "x1"},  // longest prefix, names over constants
      {},
  };
  // A fixed seed makes any mismatch reproducible.
  test::RandomFormula random(20240531);
  // Texts that fail cleaning are not counted: both forms share the cleaning.
  constexpr int kTexts = 100000;
  int compared = 0;
  int values = 0;
  int errors = 0;
  int mismatches = 0;
  std::vector<double> frame;
  std::vector<double> vars;
  // Only texts that clean are counted, so the loop runs until 100000 have been compared.
  while (compared < kTexts) {
    const auto& names = scopes[random.Pick(scopes.size())];
    const std::string text = random.Text(names);
    const formula::CleanResult clean = formula::CleanFormula(text);
    if (!clean.ok) continue;
    ++compared;
    vars.resize(names.size());
    for (double& v : vars) v = random.Value();
    const FormulaProgram program = FormulaProgram::Compile(clean.text, names);
    const Outcome expected = Read(clean.text, names, vars);
    const Outcome actual = RunProgram(program, frame, vars);
    (expected.ok ? values : errors) += 1;
    if (Same(expected, actual)) continue;
    // Every mismatch is counted, but only the first ten are printed.
    if (++mismatches <= 10)
      ADD_FAILURE() << "text '" << clean.text << "': reader " << Describe(expected)
                    << ", compiled " << Describe(actual);
  }
  EXPECT_EQ(0, mismatches);
  // The texts must exercise values and errors alike.
  EXPECT_GT(values, kTexts / 5);
  EXPECT_GT(errors, kTexts / 5);
}

// Each calculator keeps its variable table over the 3000 iterations, so comparing the variables
// after each call checks the state accumulated by all earlier calls as well.
TEST(FormulaDifferential, BothEnginesAgreeThroughEveryEntryPoint) {
  CFormulaCalc reference(CFormulaCalc::Engine::kReference);
  CFormulaCalc compiled(CFormulaCalc::Engine::kCompiled);
  test::RandomFormula random(77);
  for (int i = 0; i < 3000; ++i) {
    static const std::vector<std::string> kNames{"u", "v", "a", "b", "c", "d"};
    const std::string text = random.Text(kNames);
    const CFormulaCalc::Params params{random.Value(), random.Value(), random.Value(),
                                      random.Value()};
    const double u = random.Value();
    const double v = random.Value();
    std::string textR = text;
    std::string textC = text;
    // Entries that set no result leave both at -1, which still compare equal.
    double resultR = -1;
    double resultC = -1;
    bool okR = false;
    bool okC = false;
    // Tables over several blocks of the compiled program, the last one partial.
    constexpr int kIntervals = 260;
    std::vector<double> tableR(kIntervals + 1, -1);
    std::vector<double> tableC(kIntervals + 1, -1);
    // Pick(6) yields 0 to 5; 5 falls to the default branch.
    const std::size_t entry = random.Pick(6);
    switch (entry) {
      case 0:
        okR = reference.CheckOnRange(textR, u, v);
        okC = compiled.CheckOnRange(textC, u, v);
        break;
      case 1:
        okR = reference.CheckWithParams(textR, params);
        okC = compiled.CheckWithParams(textC, params);
        break;
      case 2:
        okR = reference.CalcWithParams(textR, &params, u, resultR);
        okC = compiled.CalcWithParams(textC, &params, u, resultC);
        break;
      case 3:
        // The range is [u, u + 2] and v is held fixed while u steps.
        okR = reference.Tabulate(textR, u, u + 2, tableR, kIntervals, v);
        okC = compiled.Tabulate(textC, u, u + 2, tableC, kIntervals, v);
        break;
      case 4:
        okR = reference.CheckUV(textR, u, v, params);
        okC = compiled.CheckUV(textC, u, v, params);
        break;
      default:
        okR = reference.CalcUV(textR, u, v, &params, resultR);
        okC = compiled.CalcUV(textC, u, v, &params, resultC);
        break;
    }
    // Declared after the calls, so it labels only the assertions that follow.
    SCOPED_TRACE("entry " + std::to_string(entry) + " text '" + text + "'");
    ASSERT_EQ(okR, okC);
    ASSERT_EQ(textR, textC);
    ASSERT_TRUE(SameBits(resultR, resultC));
    for (std::size_t k = 0; k < tableR.size(); ++k) ASSERT_TRUE(SameBits(tableR[k], tableC[k]));
    // Both tables must hold or lack each name, and held values must match bit for bit.
    for (const char* name : {"u", "v", "a", "b", "c", "d"}) {
      const auto r = reference.Variable(name);
      const auto c = compiled.Variable(name);
      ASSERT_EQ(r.has_value(), c.has_value()) << name;
      if (r) {
        ASSERT_TRUE(SameBits(*r, *c)) << name;
      }
    }
  }
}

// The batch entry must be the calls one by one: values (0 where a call
// fails), the cleaned text and the variables left behind, on both engines.
TEST(FormulaDifferential, BatchEvaluationIsTheCallsOneByOne) {
  // A separate seed keeps these texts independent of the other tests.
  test::RandomFormula random(4242);
  static const std::vector<std::string> kNames{"a", "b", "c", "d", "u"};
  int mixed = 0;  // batches where some points fail and others do not
  for (const auto engine : {CFormulaCalc::Engine::kCompiled, CFormulaCalc::Engine::kReference}) {
    CFormulaCalc single(engine);
    CFormulaCalc batch(engine);
    for (int i = 0; i < 3000; ++i) {
      const std::string text = random.Text(kNames);
      const CFormulaCalc::Params params{random.Value(), random.Value(), random.Value(),
                                        random.Value()};
      // One to twelve points per batch.
      std::vector<double> us(1 + random.Pick(12));
      for (double& u : us) u = random.Value();
      std::string textOne = text;
      std::vector<double> one(us.size(), -1);
      // The batch call must succeed exactly when the text cleans.
      const bool cleaned = formula::CleanFormula(text).ok;
      int failures = 0;
      // After the first call the buffer holds the cleaned text, or stays untouched when cleaning
      // fails, so every later call reads the same formula.
      for (std::size_t k = 0; k < us.size(); ++k) {
        double value = 0;
        if (single.CalcWithParams(textOne, &params, us[k], value)) {
          one[k] = value;
        } else {
          one[k] = 0;
          ++failures;
        }
      }
      std::string textMany = text;
      std::vector<double> many(us.size(), -1);
      const bool ok = batch.CalcWithParamsMany(textMany, params, us, many);
      SCOPED_TRACE("text '" + text + "'");
      ASSERT_EQ(ok, cleaned);
      ASSERT_EQ(textMany, textOne);
      if (ok) {
        for (std::size_t k = 0; k < us.size(); ++k) ASSERT_TRUE(SameBits(one[k], many[k])) << k;
        // Counts only batches where some, but not all, points failed, the case where zero-filling
        // matters.
        mixed += failures > 0 && failures < static_cast<int>(us.size());
      }
      for (const std::string& name : kNames) {
        const auto s = single.Variable(name);
        const auto m = batch.Variable(name);
        ASSERT_EQ(s.has_value(), m.has_value()) << name;
        if (s) {
          ASSERT_TRUE(SameBits(*s, *m)) << name;
        }
      }
    }
  }
  // Over both engines more than 50 such batches must occur for the comparison to mean anything.
  EXPECT_GT(mixed, 50);
}

// The derivatives carried through the program: the values are those of the
// batch entry bit for bit, and each derivative agrees with a central
// difference.
TEST(FormulaDerivatives, ExactDerivativesMatchDifferencesAndLeaveTheValuesAlone) {
  const char* formulas[] = {
      "a+b*exp(c*u)",          "a*u^b",                   "a*(1-(1+b*u/2)^(-2))",
      "a-b*u-atan(c/(u-d))/pi", "(a/b)*exp(-0.5*((u-c)/b)^2)", "a/(1+exp(b-c*u))^(1/d)",
      "sin(a*u)+cos(b)*ln(c+u)", "sqrt(a*a+u)/tanh(b)+abs(c-u)", "max(a,u)*min(b,2)+c%u",
      "besselj0(a*u)+besselj1(b*u)+bessely0(c+u)+bessely1(d+u)",
      "besseljn(2,a*u)+besselyn(1,b+u)+normal(u-b,c)+log(d*u)+asin(a/9)", "pow(a,u)+pow(u,b)",
      "acos(b/9)+sinh(a)*cosh(b)+tan(c)"};
  const CFormulaCalc::Params params{1.3, 0.7, 2.1, 0.9};
  const std::vector<double> us{0.25, 0.5, 1.5, 3.0};
  CFormulaCalc calc;
  for (const char* formula : formulas) {
    SCOPED_TRACE(formula);
    std::string text = formula;
    // The jacobian holds one row of four entries per point: index 4*i + k is the derivative at
    // us[i] with respect to parameter k (a..d).
    std::vector<double> values(us.size()), plain(us.size()), jacobian(4 * us.size());
    ASSERT_TRUE(calc.CalcWithParamsGradientMany(text, params, us, values, jacobian));
    ASSERT_TRUE(calc.CalcWithParamsMany(text, params, us, plain));
    for (std::size_t i = 0; i < us.size(); ++i) {
      ASSERT_TRUE(SameBits(values[i], plain[i]));
      for (std::size_t k = 0; k < 4; ++k) {
        // A central difference with step 1e-6; the tolerance is relative, 1e-6 times (1 +
        // |difference|).
        const double h = 1e-6;
        CFormulaCalc::Params up = params, down = params;
        up[k] += h;
        down[k] -= h;
        double fUp = 0, fDown = 0;
        ASSERT_TRUE(calc.CalcWithParams(text, &up, us[i], fUp));
        ASSERT_TRUE(calc.CalcWithParams(text, &down, us[i], fDown));
        const double difference = (fUp - fDown) / (2 * h);
        EXPECT_NEAR(jacobian[4 * i + k], difference, 1e-6 * (1 + std::fabs(difference)))
            << "u " << us[i] << " parameter " << k;
      }
    }
    // Bit k is set when parameter k appears in the text; each unset column must be exactly zero,
    // not merely small.
    const unsigned used = calc.ParametersUsed(text);
    for (std::size_t k = 0; k < 4; ++k)
      if (!(used & (1u << k))) {
        for (std::size_t i = 0; i < us.size(); ++i) EXPECT_EQ(jacobian[4 * i + k], 0.0);
      }
  }
  // A function without a derivative here leaves the caller to differences.
  std::string factorial = "a*!(u)";
  std::vector<double> values(us.size()), jacobian(4 * us.size());
  // The factorial has no exact derivative here, so the gradient call fails.
  EXPECT_FALSE(calc.CalcWithParamsGradientMany(factorial, params, us, values, jacobian));
  // a and b set bits 0 and 1, giving 3; u*u uses no parameter.
  EXPECT_EQ(calc.ParametersUsed("a+b*u"), 3u);
  EXPECT_EQ(calc.ParametersUsed("u*u"), 0u);
}

}  // namespace
}  // namespace tracemont
