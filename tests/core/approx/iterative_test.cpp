// The DFP minimiser, its progress text, the neural network and the
// non-linear formula fits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "approx/approx.h"
#include "approx/functions.h"
#include "approx/minimizer.h"
#include "approx/neural.h"
#include "approx/nonlinear.h"
#include "approx/progress.h"

namespace tracemont {
namespace {

// A quadratic with its minimum of 0 at (3, −1); the factor 10 gives the two axes different
// curvature.
class Bowl : public CMinimizer {
 public:
  double Objective(std::span<const double> p) override {
    return (p[0] - 3) * (p[0] - 3) + 10 * (p[1] + 1) * (p[1] + 1);
  }
};

TEST(Minimizer, ConvergesOnAQuadraticBowlWithinAFewIterations) {
  Bowl bowl;
  double p[2] = {0, 0};
  // iterations goes in as the limit and comes back as the number used.
  int iterations = 100;
  EXPECT_EQ(bowl.Minimize(p, 1e-4, iterations, 1e-4), CMinimizer::kConverged);
  EXPECT_LE(iterations, 5);
  EXPECT_NEAR(p[0], 3, 1e-3);  // off by the forward difference's h / 2 at most
  EXPECT_NEAR(p[1], -1, 1e-3);
}

TEST(Minimizer, ReportsEachIterationAndTheLimitPlusOne) {
  std::vector<std::string> shown;
  ScopedProgressSlot slot([&](const std::string& text) { shown.push_back(text); });
  Bowl bowl;
  double p[2] = {0, 0};
  int iterations = 2;
  // A negative tolerance can never be met.
  EXPECT_EQ(bowl.Minimize(p, -1, iterations, 1e-4), CMinimizer::kIterationLimit);
  // When the limit is reached, the count returned is the limit plus one, 2 + 1 = 3.
  EXPECT_EQ(iterations, 3);
  // One progress text per iteration, as done/limit, and none for the extra count.
  EXPECT_EQ(shown, (std::vector<std::string>{"1/2", "2/2"}));
}

TEST(Minimizer, WithoutASlotNothingIsShown) {
  std::vector<std::string> shown;
  {
    // The slot lives only inside this block, so the report after it finds no receiver.
    ScopedProgressSlot slot([&](const std::string& text) { shown.push_back(text); });
  }
  ReportProgress(1, 2);
  EXPECT_TRUE(shown.empty());
}

TEST(Minimizer, ConfigureAppliesDefaultsAndClamps) {
  struct Case {
    double step;
    double iterations;
    double expectedStep;
    int expectedIterations;
  };
  // settings[5] is the step and settings[6] the iteration limit. Zero, NaN and infinite values
  // give the defaults 0.0001 and 300. Steps are held between 0.00001 and 0.1, limits between 1 and
  // 1000, and 12.7 is cut to 12.
  for (const Case& c : {Case{0, 0, 0.0001, 300}, Case{0.05, 5000, 0.05, 1000},
                        Case{1e-9, -3, 0.00001, 1}, Case{1, 12.7, 0.1, 12},
                        Case{std::nan(""), HUGE_VAL, 0.0001, 300}}) {
    Bowl bowl;
    const double settings[10] = {0, 0, 0, 0, 0, c.step, c.iterations, 0, 0, 0};
    bowl.Configure(settings);
    EXPECT_DOUBLE_EQ(bowl.Step(), c.expectedStep) << c.step;
    EXPECT_EQ(bowl.MaxIterations(), c.expectedIterations) << c.iterations;
  }
  Bowl shortSettings;
  // An empty span also leaves the default limit of 300.
  shortSettings.Configure(std::span<const double>{});
  EXPECT_EQ(shortSettings.MaxIterations(), 300);
}

TEST(NeuralNetwork, ConfigureReadsNeuronsActivationAndA) {
  struct Case {
    double neurons, kind, a;
    int expectedNeurons, expectedKind;
    double expectedA;
  };
  // settings[0] is the neuron count, settings[3] the activation kind and settings[4] a. Zero gives
  // the defaults of 8 neurons and a = 4. In these cases counts are held between 2 and 100, kinds
  // to 0 or 1, and a between 1 and 5.
  for (const Case& c : {Case{0, 0, 0, 8, 0, 4.0}, Case{1, 2, 0.5, 2, 1, 1.0},
                        Case{500, -1, 9, 100, 0, 5.0}}) {
    CNeuroFit fit;
    const double settings[10] = {c.neurons, 0, 0, c.kind, c.a, 0, 0, 0, 0, 0};
    fit.Configure(settings);
    EXPECT_EQ(fit.hidden, c.expectedNeurons);
    EXPECT_EQ(fit.kind, c.expectedKind);
    EXPECT_EQ(fit.a, c.expectedA);
  }
}

TEST(NeuralNetwork, ActivationsFollowTheMethod) {
  // One hidden pair of weights per neuron: w = 1, g = 1, b = 0.25 for two neurons.
  const double params[6] = {1, 1, 1, 1, 0.25, 0.25};
  CNeuroFit fit;
  fit.hidden = 2;
  fit.a = 2;
  fit.kind = 0;
  // With a = 2, both expectations build on 0.75: kind 0 gives 1.5 / 2.75 ≈ 0.545, and kind 1 gives
  // 2 / (1 + e^−1.5) ≈ 1.635.
  EXPECT_DOUBLE_EQ(fit.Forward(params, 1.0), 2 * 0.75 / (0.75 + 2));
  fit.kind = 1;
  EXPECT_DOUBLE_EQ(fit.Forward(params, 1.0), 2 / (1 + std::exp(-2 * 0.75)));
}

// count points evenly spaced from 0 to 1 on a tanh step from about −0.89 to 4.89; count must be at
// least 2, since one point would divide 0 by 0.
std::vector<DotValue> Smooth(int count) {
  std::vector<DotValue> out;
  for (int i = 0; i < count; ++i) {
    const double x = i / (count - 1.0);
    out.emplace_back(x, 2 + 3 * std::tanh(4 * (x - 0.5)), 0.0);
  }
  return out;
}

TEST(NeuralNetwork, ATrainedNetworkStoresItsBlockAndEvaluatesLikeIt) {
  // Seeding makes the initial weights, and so the whole test, repeatable.
  SeedNeuralRandom(1);
  CApprox approx;
  approx.methodSettings = {0, 0, 1000};
  // Network family (id 70) asking for 25 neurons, with at most 1000 iterations.
  FuncParams p{70, 0, 25};
  approx.FitFunction(Smooth(11), p, {});
  ASSERT_EQ(p[0], 70) << "the network did not converge";
  EXPECT_EQ(p[13], 20);  // 25 neurons requested: 20
  // The block length n is 3 × 20 + 18 = 78.
  EXPECT_EQ(p[2], 3 * 20 + 18);
  EXPECT_EQ(p[25], 20);  // layer sizes 1, 20, 1
  EXPECT_GE(p[20], 1);   // iterations used
  EXPECT_LE(p[20], 1000);
  EXPECT_EQ(p[27 + 60], p[7]) << "the block's RMS is the fit's deviation";
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  // 22 counts every layer, 1 + 20 + 1.
  EXPECT_EQ(rows[0], "Neural network on 22 neurons");
  DescribeFunction(p, rows, 0);
  // The full text gives two rows for each entry from index 4 to n − 1, so 2 × 74 = 148.
  EXPECT_EQ(rows.size(), 2u * (78 - 4));
}

TEST(NeuralNetwork, TwoFitsInARowStartFromDifferentWeights) {
  // Each call builds a fresh CApprox, so the only state shared between fits is the random
  // generator seeded below.
  const auto fit = [] {
    CApprox approx;
    approx.methodSettings = {0, 0, 1000};
    FuncParams p{70, 0, 4};
    approx.FitFunction(Smooth(11), p, {});
    return p;
  };
  SeedNeuralRandom(3);
  const FuncParams first = fit();
  const FuncParams second = fit();
  ASSERT_EQ(first[0], 70);
  ASSERT_EQ(second[0], 70);
  // The generator moved on during the first fit, so p[27] differs; reseeding with 3 then repeats
  // the first result exactly.
  EXPECT_NE(first[27], second[27]);
  SeedNeuralRandom(3);
  EXPECT_EQ(fit(), first);
}

TEST(NeuralNetwork, MalformedBlocksEvaluateToZero) {
  // 36 entries with n = 24 pass the n + 11 size rule, but the neuron count of 50 asks for more
  // weights than 3 × 2 + 18 holds, so evaluation returns 0.
  FuncParams p(10 + 3 * 2 + 19 + 1, 0.0);
  p[0] = 70;
  p[2] = 3 * 2 + 18;
  p[10 + 15] = 50;  // more neurons than the block holds
  EXPECT_EQ(EvalFunction(p, 0.5), 0.0);
}

TEST(NonLinear, ALineFormulaConvergesToTheLineAndListsOnlyNonZeroParameters) {
  std::vector<DotValue> points;
  for (int i = 0; i < 10; ++i) points.emplace_back(i, 1 + 2 * i, 0.0);
  CApprox approx;
  approx.formula = "a+b*u";
  // Classic minimiser with iteration setting 0, which Configure turns into its default of 300.
  approx.methodSettings = {0, 0, 0};
  FuncParams p{90, 0, 1};
  approx.FitFunction(points, p, {});
  ASSERT_EQ(p[0], 90);
  ASSERT_EQ(p[2], 5 + 20);  // L = 5 characters
  // At u = 20 the line gives 1 + 2 × 20 = 41, within 1e-3 because a ends near 0.99996.
  EXPECT_NEAR(EvalFunction(p, 20), 41, 1e-3);
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].substr(0, 13), "y=a+b*u; a=0.");  // a converges to 0.99996
  EXPECT_NE(rows[0].find(", b=2.000000"), std::string::npos);
  EXPECT_EQ(rows[0].find("c="), std::string::npos);  // c and d stay 0
  EXPECT_EQ(rows[2], "u");
  EXPECT_EQ(rows[3], "a+b*u");
  EXPECT_EQ(rows[5], "  2.00");
  EXPECT_EQ(rows[6], "  0.00");

  std::vector<DotValue> curve;
  // The curve spans 0 to 9, the x range of the fitted points, although −100 to 100 was passed, and
  // the call returns 10.
  EXPECT_EQ(SampleCurve(p, DotValue(-100, 0), DotValue(100, 0), curve, 9, true, 0, 0), 10);
  EXPECT_DOUBLE_EQ(curve.front().x, 0);  // the record's range, not the corners
  EXPECT_DOUBLE_EQ(curve.back().x, 9);
}

TEST(NonLinear, KeptParametersAreStoredWithoutIterating) {
  std::vector<DotValue> points;
  for (int i = 0; i < 5; ++i) points.emplace_back(i, i * i, 0.0);
  CApprox approx;
  approx.formula = "a*u*u+b";
  approx.startValues = {0, 2, 0, 0};
  // keepParameters = 1 stores the start values as the result, so a = 0, b = 2 and the iteration
  // count is 0.
  approx.keepParameters = 1;
  FuncParams p{90, 0, 1};
  approx.FitFunction(points, p, {});
  ASSERT_EQ(p[0], 90);
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 1);
  // b is listed after ", " although a before it was left out.
  EXPECT_EQ(rows[0], "y=a*u*u+b; , b=2.000000");
  DescribeFunction(p, rows, 0);
  ASSERT_EQ(rows.size(), 34u);
  EXPECT_EQ(rows[0], "4");
  EXPECT_EQ(rows[1], "   5");     // N
  EXPECT_EQ(rows[13], "   0");    // iterations used
  EXPECT_EQ(rows[32], "20");
  // With a = 0 the formula gives 0 × 9 + 2 = 2 exactly at u = 3.
  EXPECT_EQ(EvalFunction(p, 3), 2.0);
}

TEST(NonLinear, AFormulaThatCannotBeEvaluatedFitsNothingAndEvaluatesToZero) {
  std::vector<DotValue> points;
  for (int i = 0; i < 5; ++i) points.emplace_back(i, 3.0, 0.0);
  CApprox approx;
  approx.formula = "a+q";
  approx.keepParameters = 1;
  approx.startValues = {1, 0, 0, 0};
  FuncParams p{90, 0, 1};
  approx.FitFunction(points, p, {});
  ASSERT_EQ(p[0], 90);
  EXPECT_EQ(EvalFunction(p, 1), 0.0);
  // Every value is 3 and every f is 0, so each residual is 3 and the stored deviation is 3.
  EXPECT_DOUBLE_EQ(p[7], 3.0);  // every point counted with f = 0
  // A truncated block is refused rather than read past its end.
  FuncParams shortBlock(p.begin(), p.begin() + 20);
  // 20 entries with n = 9 still pass the n + 11 rule, so only the evaluator's own check refuses
  // this block.
  shortBlock[2] = 9;
  EXPECT_EQ(EvalFunction(shortBlock, 1), 0.0);
}

// What each minimiser stores when a fit cannot succeed: the classic one's
// results as its rules give them, and Levenberg-Marquardt's the same
// (never a hang, never a non-converged fit passed off as converged).
TEST(NonLinear, BothMinimisersEndTheirFailuresAlike) {
  std::vector<DotValue> line;
  for (int i = 0; i <= 10; ++i) line.emplace_back(i, 1 + 2 * i, 0.0);
  std::vector<DotValue> rising;  // a saturating rise, 5 (1 - exp(-0.3 u))
  for (int i = 0; i <= 10; ++i) rising.emplace_back(i, 5 * (1 - std::exp(-0.3 * i)), 0.0);
  struct Case {
    const char* why;
    std::string formula;
    std::array<double, 4> start;
    std::vector<DotValue> points;
    double iterations;
    int expectedMethod;  // 90 fitted, 0 the constant fit
  };
  // A formula that does not parse keeps family 90 with nothing moved. NaN values (sqrt(u − 5) for
  // u < 5), an empty point set and a single iteration each fall back to the constant fit, 0.
  const std::vector<Case> cases{
      {"a bad formula counts every point as 0: nothing moves", "a+*u", {1, 2, 0, 0}, line, 0, 90},
      {"NaN on part of the range", "sqrt(u-a)*b", {5, 1, 0, 0}, line, 0, 0},
      {"no points", "a+b*u", {0, 0, 0, 0}, {}, 0, 0},
      {"the iteration limit", "a*(1-exp(-b*u))", {1, 1, 0, 0}, rising, 1, 0},
  };
  for (const Case& c : cases) {
    // Every case runs under both minimisers, 0 for the classic search and 1 for
    // Levenberg-Marquardt, and must end in the same family.
    for (const double minimiser : {0.0, 1.0}) {
      SCOPED_TRACE(std::string(c.why) + (minimiser == 1 ? ", Levenberg-Marquardt" : ", classic"));
      CApprox approx;
      approx.formula = c.formula;
      approx.startValues = c.start;
      approx.methodSettings = {minimiser, 0, c.iterations};
      FuncParams p{90, 0, 1};
      approx.FitFunction(c.points, p, {});
      EXPECT_EQ(MethodOf(p), c.expectedMethod);
    }
  }
}

TEST(NonLinear, LevenbergMarquardtFitsWhatTheClassicSearchCannot) {
  // A saturating rise started at b = 1, four times its value: found to the
  // last digits, and the parameter the formula does not use is left alone.
  std::vector<DotValue> points;
  // 21 points of 200(1 − e^−0.25u) for u = 0 to 20.
  for (int i = 0; i <= 20; ++i) points.emplace_back(i, 200 * (1 - std::exp(-0.25 * i)), 0.0);
  CApprox approx;
  approx.formula = "a*(1-exp(-b*u))";
  approx.startValues = {1, 1, 0, 0};
  approx.methodSettings = {1, 0, 0};
  FuncParams p{90, 0, 1};
  approx.FitFunction(points, p, {});
  ASSERT_EQ(MethodOf(p), 90);
  const auto record = ReadNonLinear(p);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->minimizer, minimizer::kLevenbergMarquardt);
  EXPECT_NEAR(record->params[0], 200, 1e-6);
  EXPECT_NEAR(record->params[1], 0.25, 1e-9);
  EXPECT_EQ(record->params[2], 0.0);  // not in the formula: untouched
  EXPECT_GE(record->iterationsUsed, 1);
  // The iteration setting of 0 is stored as the default limit of 300.
  EXPECT_EQ(record->maxIterations, 300);
}

}  // namespace
}  // namespace tracemont
