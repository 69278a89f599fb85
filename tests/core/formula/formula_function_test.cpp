/*
 * Checks the formula function, whose whole state lives in one FuncParams vector:
 * BuildFormulaParams packs a FormulaCurve into it and ReadFormulaParams unpacks it again. Entry 0
 * holds the method (100 here) and entry 2 holds n, and the vector's size is n + 11. The packed
 * data is the x and y texts, the u range triple and, when useV is set, the v range triple.
 * DescribeFunction, CountCurves, SampleFormulaCurve, SampleCurve and CurvePolylines all take that
 * vector; sampling evaluates the texts through a CFormulaCalc. A v family comes out as several
 * curves laid end to end in one DotValue vector, and CurvePolylines cuts that vector back into
 * index ranges. The malformed vectors tried here make ReadFormulaParams, DescribeFormulaFunction
 * and SampleFormulaCurve give nothing and clear their output.
 */
#include "formula/formula_function.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "approx/functions.h"
#include "formula/formula_calc.h"

namespace tracemont {
namespace {

// Setting useV makes BuildFormulaParams append the v triple (min, max, step) after the u range, so
// the vector grows by three values.
FormulaCurve Family(std::string x, std::string y, double vMin, double vMax, double vStep) {
  FormulaCurve f;
  f.xText = std::move(x);
  f.yText = std::move(y);
  f.useV = true;
  f.vMin = vMin;
  f.vMax = vMax;
  f.vStep = vStep;
  return f;
}

// Keeps only the y of each sample, in order, so a test can compare a whole family's y values in
// one expectation.
std::vector<double> Ys(const std::vector<DotValue>& curve) {
  std::vector<double> ys;
  for (const DotValue& d : curve) ys.push_back(d.y);
  return ys;
}

TEST(FormulaParams, ADefaultFunctionPacksTextsRangeAndTrailingZeros) {
  // The default curve has texts "u" and "u", a u range of 0..1 and no v. Each text is stored as
  // its length followed by its character codes, the triple follows, and three zeros fill the
  // vector to n + 11 = 20 entries.
  const FuncParams p = BuildFormulaParams(FormulaCurve{});
  // Texts "u" and "u" (2 values each), the range triple: L = 7, n = 9.
  const FuncParams expected{100, 0, 9, 0, 0, 0, 0, 0, 0, 0,  //
                            1,   'u', 1, 'u', 0, 1, 0,       //
                            0,   0,   0};
  EXPECT_EQ(expected, p);
  EXPECT_TRUE(IsValidParams(p));
  EXPECT_FALSE(IsPointwise(p));
}

TEST(FormulaParams, AFamilyAddsItsTripleAndReadsBack) {
  FormulaCurve f = Family("u*cos(v)", "", -1, 2, 0.25);
  f.uMin = -3;
  f.uMax = 4.5;
  const FuncParams p = BuildFormulaParams(f);
  // Worked count: "u*cos(v)" takes 8 characters plus its length, 9 values; the empty y text takes
  // only its length, 1 value; the u and v triples take 6; with 2 more, n = 18.
  EXPECT_EQ(9 + 1 + 6 + 2, p[2]);  // texts 9 + 1 values, two triples, plus 2
  EXPECT_EQ(static_cast<std::size_t>(p[2]) + 11, p.size());
  const auto back = ReadFormulaParams(p);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ("u*cos(v)", back->xText);
  EXPECT_EQ("", back->yText);
  EXPECT_EQ(-3, back->uMin);
  EXPECT_EQ(4.5, back->uMax);
  EXPECT_TRUE(back->useV);
  EXPECT_EQ(-1, back->vMin);
  EXPECT_EQ(2, back->vMax);
  EXPECT_EQ(0.25, back->vStep);

  // Without a family the read-back curve has useV off, so the absence of the v triple is detected
  // from the vector alone.
  const auto single = ReadFormulaParams(BuildFormulaParams(FormulaCurve{}));
  ASSERT_TRUE(single.has_value());
  EXPECT_FALSE(single->useV);
}

TEST(FormulaParams, MalformedVectorsAreRejected) {
  const FuncParams good = BuildFormulaParams(FormulaCurve{});
  FuncParams otherMethod = good;
  // Each copy breaks one rule: another method number, a negative text length, a text length
  // running past the end, too small an n for the range, and a size that is no longer n + 11.
  otherMethod[0] = 90;
  FuncParams negativeText = good;
  negativeText[10] = -1;
  FuncParams textPastTheEnd = good;
  textPastTheEnd[10] = 50;
  FuncParams noRoomForTheRange = good;
  noRoomForTheRange[2] = 6;  // still valid, but p = 4 leaves only 2 values
  FuncParams tooShort = good;
  tooShort.pop_back();
  for (const FuncParams* p : {&otherMethod, &negativeText, &textPastTheEnd, &noRoomForTheRange,
                              &tooShort}) {
    EXPECT_FALSE(ReadFormulaParams(*p).has_value());
    // The rows and the curve start non-empty, so the checks prove that failure clears the output
    // rather than leaving old content in place.
    std::vector<std::string> rows{"old"};
    EXPECT_EQ(0, DescribeFormulaFunction(*p, rows, 1));
    EXPECT_TRUE(rows.empty());
    std::vector<DotValue> curve(3);
    EXPECT_EQ(0, SampleFormulaCurve(*p, curve, 10));
    EXPECT_TRUE(curve.empty());
  }
}

TEST(FormulaDescription, ModeOneGivesTextsAndTwoDecimalValues) {
  FormulaCurve f;
  f.xText = "u";
  f.yText = "u^2";
  f.uMin = 0.123;
  f.uMax = 4.567;
  std::vector<std::string> rows;
  // Mode 1 gives the title "x=...; y=...", then each text, then every value after the texts with
  // two decimals in a width of 6: 0.123 prints as 0.12 and 4.567 as 4.57. That makes 1 + 2 + 5 = 8
  // rows.
  ASSERT_EQ(8, DescribeFunction(BuildFormulaParams(f), rows, 1));
  EXPECT_EQ((std::vector<std::string>{"x=u; y=u^2", "u", "u^2", "  0.12", "  4.57", "  0.00",
                                      "  0.00", "  0.00"}),
            rows);

  f.useV = true;
  f.vMin = 1;
  f.vMax = 0;
  f.vStep = -0.25;
  // The v triple adds three rows, 8 + 3 = 11. It sits at rows 6 to 8 in the order min, max, step,
  // and is stored as given even when min exceeds max and the step is negative.
  ASSERT_EQ(11, DescribeFunction(BuildFormulaParams(f), rows, 1));
  EXPECT_EQ("  1.00", rows[6]);
  EXPECT_EQ("  0.00", rows[7]);
  EXPECT_EQ(" -0.25", rows[8]);
}

TEST(FormulaDescription, ModeZeroLabelsEveryValueFromFour) {
  FormulaCurve f;
  f.uMin = 0.123;
  f.uMax = 4.567;
  std::vector<std::string> rows;
  // Mode 0 gives pairs of an entry number and its value, starting at entry 4, where uMin is kept.
  // Five values give 10 rows; the u limits print as typed and the zeros right-aligned.
  ASSERT_EQ(10, DescribeFunction(BuildFormulaParams(f), rows, 0));
  EXPECT_EQ((std::vector<std::string>{"4", "0.123", "5", "4.567", "6", "   0", "7", "   0", "8",
                                      "   0"}),
            rows);
}

TEST(FormulaFamily, CurveCountFollowsTheStepInEitherDirection) {
  struct Row {
    bool useV;
    double vMin, vMax, vStep;
    int curves;
  };
  // Worked counts: 0..1 by 0.5 gives v = 0, 0.5, 1, three curves. A step of 0.3 gives 0, 0.3, 0.6,
  // 0.9, four curves, because 1.2 is past the end. The sign of the step and the order of min and
  // max do not matter. A zero step, or a step longer than the range, gives one curve, and a huge
  // count is capped at kMaxFormulaCurves.
  const Row rows[] = {
      {false, 0, 1, 0.5, 1},
      {true, 0, 1, 0.5, 3},
      {true, 1, 0, -0.25, 5},
      {true, 0, 1, -0.25, 5},
      {true, 0, 1, 0.3, 4},
      {true, 0, 1, -0.3, 4},  // the same four curves as with +0.3
      {true, 0, 1, 0, 1},
      {true, 0, 0.4, 0.5, 1},
      {true, 0, 1e300, 1e-300, kMaxFormulaCurves},
  };
  for (const Row& r : rows) {
    FormulaCurve f;
    f.useV = r.useV;
    f.vMin = r.vMin;
    f.vMax = r.vMax;
    f.vStep = r.vStep;
    EXPECT_EQ(r.curves, CountCurves(BuildFormulaParams(f)))
        << r.vMin << ".." << r.vMax << " step " << r.vStep;
  }
  // A bare 11-entry vector with n = 1 and method 0 still counts as one curve.
  EXPECT_EQ(1, CountCurves(FuncParams{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

class FormulaSampling : public ::testing::Test {
 protected:
  // Each test gets its own CFormulaCalc, so symbols one test adds to the calc's table cannot reach
  // another test.
  CFormulaCalc calc;
};

TEST_F(FormulaSampling, TheDefaultFunctionDrawsTheDiagonalUpToTheEndOfTheRange) {
  FormulaCurve f;
  f.uMin = -2;
  f.uMax = 3;
  std::vector<DotValue> curve;
  // 100 steps over -2..3 give 101 points with both ends included, and the default texts make x
  // equal to u and y equal to u.
  ASSERT_EQ(101, SampleFormulaCurve(BuildFormulaParams(f), curve, 100, calc));
  for (const DotValue& d : curve) EXPECT_EQ(d.x, d.y);
  EXPECT_EQ(-2, curve.front().x);
  EXPECT_EQ(3, curve.back().x);
  EXPECT_EQ(0, curve.back().z);
}

TEST_F(FormulaSampling, TheDispatcherSamplesMethod100WhateverTheCorners) {
  FormulaCurve f;
  f.xText = "cos(u)";
  f.yText = "sin(u)";
  f.uMax = 2 * 3.141592653589793;
  std::vector<DotValue> curve;
  // SampleCurve leaves the two DotValue corners unused for method 100. Four steps over 0..2π land
  // on quarter turns: at point 1, u = π/2, so x is about 0 and y is 1; at point 4, x is about 1.
  ASSERT_EQ(5, SampleCurve(BuildFormulaParams(f), DotValue(7, 7), DotValue(8, 8), curve, 4, true,
                           0, 0));
  EXPECT_NEAR(0, curve[1].x, 1e-15);
  EXPECT_EQ(1, curve[1].y);
  EXPECT_NEAR(1, curve[4].x, 1e-15);
}

TEST_F(FormulaSampling, AFamilyGivesOneCurvePerV) {
  const FuncParams p = BuildFormulaParams(Family("u", "v", 1, 0, -0.25));
  std::vector<DotValue> curve;
  // v runs from 1 down to 0 by -0.25, giving 5 curves of 2 steps, that is 3 points each, 15 in
  // all.
  ASSERT_EQ(5 * 3, SampleFormulaCurve(p, curve, 2, calc));
  // The y values rise from 0 to 1, so the curves come out from v = 0 upward even though vMin is 1
  // and the step is negative.
  EXPECT_EQ((std::vector<double>{0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 1, 1,
                                 1}),
            Ys(curve));
  // Each curve restarts u at 0 and ends at 1, so the first and last points of every block of three
  // are the ends of the u range.
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(0, curve[3 * k].x);
    EXPECT_EQ(1, curve[3 * k + 2].x);
  }
  // Each pair is a half-open [start, end) index range into the curve, one per v: 0..3 for the
  // first curve and 12..15 for the fifth.
  const auto lines = CurvePolylines(p, curve.size());
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(std::make_pair(std::size_t{0}, std::size_t{3}), lines.front());
  EXPECT_EQ(std::make_pair(std::size_t{12}, std::size_t{15}), lines.back());
}

TEST_F(FormulaSampling, AStepOfZeroOrLongerThanTheRangeDrawsOneCurveAtVZero) {
  for (const double step : {0.0, 2.0}) {
    // With a step of 0 or 2 over 3..4, the only curve is drawn at v = 0, not at vMin, so y = v + 1
    // is 1 at every point.
    const FuncParams p = BuildFormulaParams(Family("u", "v+1", 3, 4, step));
    std::vector<DotValue> curve;
    ASSERT_EQ(3, SampleFormulaCurve(p, curve, 2, calc));
    EXPECT_EQ((std::vector<double>{1, 1, 1}), Ys(curve));
    EXPECT_EQ(1u, CurvePolylines(p, curve.size()).size());
  }
}

TEST_F(FormulaSampling, FailedPointsAreZeroAndUncleanTextsGiveNoPoints) {
  FormulaCurve f;
  f.xText = "1/u";
  std::vector<DotValue> curve;
  // 1/u fails at u = 0, and that point is stored as zero rather than dropped, which keeps the
  // count at 3; at u = 0.5 the point gets x = 2.
  ASSERT_EQ(3, SampleFormulaCurve(BuildFormulaParams(f), curve, 2, calc));
  EXPECT_EQ(0, curve[0].x);
  EXPECT_EQ(2, curve[1].x);

  f.xText = "sin(u";
  // An unbalanced bracket is refused before any sampling takes place: the call returns 0 and the
  // curve is emptied. Zero steps likewise give no points.
  EXPECT_EQ(0, SampleFormulaCurve(BuildFormulaParams(f), curve, 2, calc));
  EXPECT_TRUE(curve.empty());
  f.xText = "u";
  EXPECT_EQ(0, SampleFormulaCurve(BuildFormulaParams(f), curve, 0, calc));
}

TEST_F(FormulaSampling, ParameterLettersAreBadSymbolsInFormulaFunctions) {
  CFormulaCalc& shared = calc;
  double result = 0;
  std::string text = "a";
  const CFormulaCalc::Params params{5, 5, 5, 5};
  // Evaluating "a" through CalcUV with parameters puts a into the shared calc's table, and the
  // formula function must still refuse it.
  ASSERT_TRUE(shared.CalcUV(text, 0, 0, &params, result));  // a is now in the table
  FormulaCurve f;
  f.yText = "a*u";
  std::vector<DotValue> curve;
  // The count stays 3 because failed points are kept as zero; the all-zero y values show that a
  // failed at every u.
  ASSERT_EQ(3, SampleFormulaCurve(BuildFormulaParams(f), curve, 2, calc));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), Ys(curve));
}

TEST(FormulaPolylines, AnythingButAnEvenFamilyIsOneLine) {
  const FuncParams family = BuildFormulaParams(Family("u", "v", 0, 1, 0.5));
  // No points give no lines. Seven points cannot be split into the family's 3 curves, so they form
  // one line. Six points split into 3 pairs. A vector of another method is always one line.
  EXPECT_TRUE(CurvePolylines(family, 0).empty());
  EXPECT_EQ((std::vector<std::pair<std::size_t, std::size_t>>{{0, 7}}), CurvePolylines(family, 7));
  EXPECT_EQ((std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 4}, {4, 6}}),
            CurvePolylines(family, 6));
  const FuncParams line{0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2};
  EXPECT_EQ((std::vector<std::pair<std::size_t, std::size_t>>{{0, 100}}), CurvePolylines(line, 100));
}

TEST(FormulaValidation, ReportsEachFailingTextWithItsName) {
  CFormulaCalc calc;
  // An empty string means every text passed. Otherwise a fixed header is followed by one line per
  // failing text, each tagged X(u) or Y(u), with x reported before y.
  EXPECT_EQ("", ValidateFormulaCurve(calc, "u", "sin(u)", 0, 1));
  EXPECT_EQ("Check strings, please. Possible errors are:\n\nDivision by Zero in X(u)",
            ValidateFormulaCurve(calc, "u/v", "u", 0, 1));
  EXPECT_EQ(
      "Check strings, please. Possible errors are:\n\nBad symbol 'q' in expression in X(u)"
      "\nBad symbol 'a' in expression in Y(u)",
      ValidateFormulaCurve(calc, "q", "a*u", 0, 1));
  // A text of 256 characters is over the limit and is reported by length alone.
  EXPECT_EQ(
      "Check strings, please. Possible errors are:\n\nFormula longer than 255 characters in Y(u)",
      ValidateFormulaCurve(calc, "u", std::string(256, '1'), 0, 1));
}

}  // namespace
}  // namespace tracemont
