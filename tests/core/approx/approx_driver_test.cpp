// The fitting wizard's driver on a real document: fits of every kind,
// "Best", the preview life cycle, the coefficient table and its clipboard
// text, and the gathering of selected points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "approx/driver/approx_driver.h"
#include "approx/functions.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// Each point lies exactly on the line, so a degree-1 regression recovers 1.5 and 2 with no
// residual; Line(4) gives (0, 1.5), (1, 3.5), (2, 5.5), (3, 7.5), the values the gathering test
// reads back.
std::vector<DotValue> Line(int count) {  // y = 1.5 + 2x
  std::vector<DotValue> points;
  for (int i = 0; i < count; ++i) points.emplace_back(i, 1.5 + 2.0 * i);
  return points;
}

// Places count points at equal angles on the circle of radius 3 around (5, 5); the angle stops one
// step short of 2*pi, so the first point is not repeated at the end.
std::vector<DotValue> Circle(int count) {
  std::vector<DotValue> points;
  for (int i = 0; i < count; ++i) {
    const double t = 2 * M_PI * i / count;
    points.emplace_back(5 + 3 * std::cos(t), 5 + 3 * std::sin(t));
  }
  return points;
}

// Owns one document and at most one wizard on it; the wizard's message and clipboard hooks are
// routed into messages_ and clipboard_ so tests can check what the user would have been shown.
class ApproxDriver : public ::testing::Test {
 protected:
  CApproxDriver& Open(const std::vector<DotValue>& points) {
    // Assigning the new unique_ptr directly would construct the new driver on doc_ while the old
    // one still exists, and destroy the old one only afterwards.
    driver_.reset();  // one wizard at a time: the old one ends its edit first
    driver_ = std::make_unique<CApproxDriver>(&doc_, points, std::vector<DotValue>{}, 0,
                                              cmd::kBlackPoints);
    // The hooks are set after construction, so only what the driver reports from here on is
    // captured; messages_ accumulates every text while clipboard_ keeps just the latest.
    driver_->showMessage = [this](const std::string& text) { messages_.push_back(text); };
    driver_->putClipboard = [this](const std::string& text) { clipboard_ = text; };
    return *driver_;
  }
  // Walks the pages as the wizard does with the fields already chosen.
  void WalkToStatPage(CApproxDriver& d) {
    // Leaving the parameter page is enough on its own to fill formulaText (the descriptions test
    // relies on that), and the statistics page is entered last.
    d.LeaveKindPage();
    d.LeaveParameterPage();
    d.EnterStatPage();
  }

  CMainDoc doc_;
  std::unique_ptr<CApproxDriver> driver_;
  std::vector<std::string> messages_;
  std::string clipboard_;
};

TEST_F(ApproxDriver, EveryKindMakesAPreviewOfItsMethod) {
  struct Case {
    int kind;
    int expectedMethod;
    std::vector<DotValue> points;
  };
  // Each kind pairs with the method its preview vector must carry; the closed spline is fed the
  // circle and sections get 40 points, the others the 12-point line.
  const std::vector<Case> cases{
      {fit_kind::kRegression, method::kPolynomial, Line(12)},
      {fit_kind::kPieceLinear, method::kPieceLinear, Line(12)},
      {fit_kind::kLogistic, method::kLogistic1, Line(12)},
      {fit_kind::kFourier, method::kFourier, Line(12)},
      {fit_kind::kNonLinear, method::kNonLinear, Line(12)},
      {fit_kind::kClosedSpline, method::kClosedSpline, Circle(40)},
      {fit_kind::kSections, method::kSections, Line(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CApproxDriver& d = Open(c.points);
    d.fields.kind = c.kind;
    WalkToStatPage(d);
    d.Recalc();
    ASSERT_NE(d.PreviewFunction(), nullptr);
    EXPECT_EQ(MethodOf(d.PreviewFunction()->params), c.expectedMethod);
    EXPECT_TRUE(d.Computed());
    EXPECT_TRUE(messages_.empty());
    d.Cancel();
  }
}

TEST_F(ApproxDriver, StraightLineGivesItsCoefficientsAndClipboardText) {
  CApproxDriver& d = Open(Line(12));
  WalkToStatPage(d);
  d.Recalc();
  // Recalc alone fills the clipboard: cells joined by tabs, rows ended by CRLF, and the decimal
  // written with a comma (1,5) though table rows use a point (1.5); the untouched fields give the
  // straight line, so row 0 is 1.5 and row 1 is 2.
  EXPECT_EQ(clipboard_, "n\tAn\r\n0\t 1,5\r\n1\t   2\r\n");
  EXPECT_EQ(d.Table().columns, (std::vector<std::string>{"n", "An"}));
}

TEST_F(ApproxDriver, NarrowedRangeOfStepOneLeavesOutsidePointsOutOfTheRegression) {
  std::vector<DotValue> points = Line(12);
  for (int x : {20, 21, 22}) points.emplace_back(x, 100.0);
  CApproxDriver& d = Open(points);
  // Open sets the range from all points, so xMax starts at the outliers' largest X, 22.
  EXPECT_EQ(d.fields.xMax, 22.0);
  d.fields.xMax = 11.0;
  // 11 and 1.5 + 2*11 = 23.5 are the last line point, so the narrowed box holds exactly the 12
  // line points and drops the three at y = 100; the fit stays exactly 1.5 and 2.
  d.fields.yMax = 23.5;
  WalkToStatPage(d);
  d.Recalc();
  ASSERT_EQ(d.Table().rows.size(), 2u);
  EXPECT_EQ(d.Table().rows[0][1], " 1.5");
  EXPECT_EQ(d.Table().rows[1][1], "   2");
}

TEST_F(ApproxDriver, BestChoosesTheFormWithTheSmallestDeviation) {
  std::vector<DotValue> points;
  // y = exp(0.3 x) for x = 1..10: the exponential form fits it exactly, so its deviation is the
  // smallest.
  for (int i = 1; i <= 10; ++i) points.emplace_back(i, std::exp(0.3 * i));
  CApproxDriver& d = Open(points);
  d.fields.regressionForm = kBestForm;
  FuncParams params;
  std::vector<DotValue> range;
  EXPECT_EQ(d.ChooseBestForm(params, range), method::kExponential);
  ASSERT_TRUE(d.ComputeFunction(params, range));
  EXPECT_EQ(MethodOf(params), method::kExponential);
}

TEST_F(ApproxDriver, BestNeverChoosesASingularFit) {
  // Two distinct arguments and degree 2: the polynomial's deviation is NaN.
  CApproxDriver& d = Open({{0, 1, 0}, {0, 2, 0}, {1, 3, 0}, {1, 5, 0}});
  d.fields.regressionForm = kBestForm;
  d.fields.degree = 2;
  FuncParams params;
  std::vector<DotValue> range;
  EXPECT_NE(d.ChooseBestForm(params, range), method::kPolynomial);
  ASSERT_TRUE(d.ComputeFunction(params, range));
  // Entry 7 holds the fit's deviation (sqrt(3.5) for the constant fit in fit_function_test), so a
  // finite value shows the singular polynomial was not chosen.
  EXPECT_TRUE(std::isfinite(params[7]));
}

TEST_F(ApproxDriver, BestKeepsTheEarlierFormOnEqualDeviation) {
  // A constant: every form fits it exactly (deviation 0).
  std::vector<DotValue> points;
  for (int i = 1; i <= 6; ++i) points.emplace_back(i, 2.0);
  CApproxDriver& d = Open(points);
  FuncParams params;
  std::vector<DotValue> range;
  // With every deviation equal at 0 the expected winner is the polynomial, the first form; a later
  // form must do strictly better to replace an earlier one.
  EXPECT_EQ(d.ChooseBestForm(params, range), method::kPolynomial);
}

TEST_F(ApproxDriver, DirectionXOfYTurnsTextsAndColumns) {
  EXPECT_EQ(ChooseFunctionTitle(0), "Choose function Y = f( X ) :");
  EXPECT_EQ(ChooseFunctionTitle(1), "Choose function X = f( Y ) :");
  CApproxDriver& d = Open(Line(12));
  d.fields.direction = 1;
  WalkToStatPage(d);
  // Direction 1 means X = f(Y): the formula text names X(Y) and powers of Y.
  EXPECT_EQ(d.fields.formulaText, "Polynomial      X(Y) = a0 + a1*Y + a2*Y^2 + ...");

  d.fields.kind = fit_kind::kPieceLinear;
  WalkToStatPage(d);
  EXPECT_EQ(d.fields.formulaText, "Piece linear");
  d.Recalc();
  EXPECT_EQ(d.Table().columns, (std::vector<std::string>{"Y from", "Y to", "X"}));
  d.fields.direction = 0;
  // Only Recalc runs after the direction changes back, yet the column labels follow it, so Recalc
  // reads the direction itself.
  d.Recalc();
  EXPECT_EQ(d.Table().columns, (std::vector<std::string>{"X from", "X to", "Y"}));
}

TEST_F(ApproxDriver, DescriptionsReplaceTheLetters) {
  CApproxDriver& d = Open(Line(12));
  d.fields.kind = fit_kind::kLogistic;
  d.LeaveParameterPage();
  EXPECT_EQ(d.fields.formulaText, "f(X) = Ymin + (Ymax-Ymin) / (1 + exp(a0 + a1*X))");
  d.fields.kind = fit_kind::kNonLinear;
  d.LeaveParameterPage();
  EXPECT_EQ(d.fields.formulaText, "Y = a+b*u");
}

TEST_F(ApproxDriver, MethodNClampsPerMethod) {
  struct Case {
    int kind;
    int WizardFields::*field;
    int value;
    int n;
  };
  // MethodN derives n from one field per kind: 20 steps on 12 points drop to 12, zero and negative
  // steps give 0, 25 neurons give 20 and 1 gives 2, and 9 harmonics or logistic degree 9 both give
  // 6.
  const std::vector<Case> cases{
      {fit_kind::kPieceLinear, &WizardFields::steps, 20, 12},  // no more steps than points
      {fit_kind::kPieceLinear, &WizardFields::steps, 0, 0},
      {fit_kind::kPieceLinear, &WizardFields::steps, -3, 0},
      {fit_kind::kClosedSpline, &WizardFields::splineGrid, 2, 16},
      {fit_kind::kClosedSpline, &WizardFields::splineGrid, 8, 100},
      {fit_kind::kSections, &WizardFields::nodes, 5, 10},
      {fit_kind::kFourier, &WizardFields::harmonics, 9, 6},
      {fit_kind::kNeural, &WizardFields::neurons, 25, 20},
      {fit_kind::kNeural, &WizardFields::neurons, 1, 2},
      {fit_kind::kLogistic, &WizardFields::degree, 9, 6},
  };
  CApproxDriver& d = Open(Line(12));
  EXPECT_EQ(d.fields.splineGrid, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The whole field set is saved and restored around each case, so a field set through the
    // pointer-to-member never leaks into the next case.
    WizardFields f = d.fields;
    d.fields.kind = c.kind;
    d.fields.*c.field = c.value;
    EXPECT_EQ(d.MethodN(), c.n);
    d.fields = f;
  }
}

TEST_F(ApproxDriver, PieceLinearStepsZeroGivesTheConstantFit) {
  CApproxDriver& d = Open(Line(12));
  d.fields.kind = fit_kind::kPieceLinear;
  d.fields.steps = 0;
  WalkToStatPage(d);
  d.Recalc();
  ASSERT_NE(d.PreviewFunction(), nullptr);
  // Zero steps falls back to the constant fit, and that vector carries the polynomial method
  // rather than the piece-linear one.
  EXPECT_EQ(MethodOf(d.PreviewFunction()->params), method::kPolynomial);
}

TEST_F(ApproxDriver, FinishAfterRecalcUsesTheRecalcVector) {
  CApproxDriver& d = Open(Line(12));
  WalkToStatPage(d);
  d.Recalc();
  d.fields.degree = 3;  // changed without a new Recalc
  d.EnterLinePage();
  ASSERT_TRUE(d.Finish());
  ASSERT_EQ(doc_.Functions().size(), 1u);
  // Entry 2 of the stored vector is the degree Recalc used (1), not the 3 set afterwards, so
  // Finish takes the vector Recalc made; the function is named after formulaText.
  EXPECT_EQ(StoredInt(doc_.Functions().front()->params[2]), 1);
  EXPECT_EQ(doc_.Functions().front()->name, d.fields.formulaText);
}

TEST_F(ApproxDriver, FinishWithoutRecalcComputesAndIsOneUndoableObject) {
  CApproxDriver& d = Open(Line(12));
  WalkToStatPage(d);
  d.EnterLinePage();
  ASSERT_TRUE(d.Finish());
  EXPECT_EQ(doc_.Functions().size(), 1u);
  EXPECT_EQ(d.PreviewFunction(), nullptr);  // no longer the wizard's
  ASSERT_TRUE(doc_.Undo());
  EXPECT_TRUE(doc_.Functions().empty());
}

TEST_F(ApproxDriver, CancelAfterSeveralRecalcsLeavesNothingNotEvenAnUndoStep) {
  CApproxDriver& d = Open(Line(12));
  const std::size_t steps = doc_.History().UndoCount();
  WalkToStatPage(d);
  for (int degree : {1, 2, 3}) {
    d.fields.degree = degree;
    d.Recalc();
    EXPECT_EQ(doc_.Functions().size(), 1u);  // each preview replaces the last
  }
  d.Cancel();
  EXPECT_TRUE(doc_.Functions().empty());
  // Previews leave no mark: the document is unmodified and the undo count equals the one taken
  // before any Recalc.
  EXPECT_FALSE(doc_.IsModified());
  EXPECT_EQ(doc_.History().UndoCount(), steps);
}

TEST_F(ApproxDriver, FinishAfterSeveralPreviewsIsOneUndoStep) {
  CApproxDriver& d = Open(Line(12));
  const std::size_t steps = doc_.History().UndoCount();
  WalkToStatPage(d);
  for (int degree : {1, 2}) {
    d.fields.degree = degree;
    d.Recalc();
  }
  d.EnterLinePage();
  ASSERT_TRUE(d.Finish());
  // Two previews and a Finish add exactly one undo step, and undoing it restores both the empty
  // function list and the earlier count.
  EXPECT_EQ(doc_.History().UndoCount(), steps + 1);
  ASSERT_TRUE(doc_.Undo());
  EXPECT_TRUE(doc_.Functions().empty());
  EXPECT_EQ(doc_.History().UndoCount(), steps);
}

TEST_F(ApproxDriver, NonLinearRecalcRoundsParametersAndPreviewDrawsTypedOnes) {
  CApproxDriver& d = Open(Line(12));
  d.fields.kind = fit_kind::kNonLinear;
  // Start values a = 1, b = 1 for the default formula a+b*u; the exact line is a = 1.5, b = 2.
  d.fields.formulaParams = {1, 1, 0, 0};
  WalkToStatPage(d);
  EXPECT_EQ(d.fields.iterationParams[0], 1.0);  // copied when step 3 was left
  d.Recalc();
  // Recalc writes the fitted values back into iterationParams rounded, within 0.011 of 1.5 and 2,
  // then copies them to formulaParams and puts formulaText on the clipboard.
  EXPECT_NEAR(d.fields.iterationParams[0], 1.5, 0.011);
  EXPECT_NEAR(d.fields.iterationParams[1], 2.0, 0.011);
  EXPECT_EQ(d.fields.formulaParams, d.fields.iterationParams);
  EXPECT_EQ(clipboard_, d.fields.formulaText);

  const std::string formulaText = d.fields.formulaText;
  d.fields.formulaParams = {7, 0, 0, 0};
  // Preview draws the typed a = 7, b = 0 without fitting: the drawn function is 7 at x = 3, and
  // neither formulaText nor formulaParams is overwritten.
  d.Preview();
  ASSERT_NE(d.PreviewFunction(), nullptr);
  EXPECT_NEAR(EvalFunction(d.PreviewFunction()->params, 3.0), 7.0, 1e-9);
  EXPECT_EQ(d.fields.formulaText, formulaText);
  EXPECT_EQ(d.fields.formulaParams[0], 7.0);
}

TEST_F(ApproxDriver, NonLinearFitsWithTheChosenMinimiserAndAStoredFunctionKeepsItsOwn) {
  CApproxDriver& d = Open(Line(12));
  EXPECT_EQ(d.fields.minimizer, minimizer::kLevenbergMarquardt);  // new fits
  d.fields.kind = fit_kind::kNonLinear;
  d.fields.formulaParams = {1, 1, 0, 0};
  WalkToStatPage(d);
  FuncParams made;
  // MakeFunction writes the selected minimiser into the vector, so changing the field changes what
  // the next vector stores.
  ASSERT_TRUE(d.MakeFunction(made, 0));
  EXPECT_EQ(StoredMinimizer(made), minimizer::kLevenbergMarquardt);
  d.fields.minimizer = minimizer::kClassic;
  FuncParams classic;
  ASSERT_TRUE(d.MakeFunction(classic, 0));
  ASSERT_EQ(MethodOf(classic), method::kNonLinear);
  EXPECT_EQ(StoredMinimizer(classic), minimizer::kClassic);

  // A fresh wizard given the classic function takes its settings.
  CApproxDriver& again = Open(Line(12));
  // AdoptFunction reads kind, minimiser, formula, iteration count and fitted parameters back from
  // the vector; it returns false for the straight-line vector below.
  ASSERT_TRUE(again.AdoptFunction(classic));
  EXPECT_EQ(again.fields.kind, fit_kind::kNonLinear);
  EXPECT_EQ(again.fields.minimizer, minimizer::kClassic);
  EXPECT_EQ(again.fields.formula, "a+b*u");
  EXPECT_EQ(again.fields.iterationIterations, 500);
  EXPECT_NEAR(again.fields.iterationParams[1], 2.0, 1e-3);
  EXPECT_FALSE(again.AdoptFunction(FuncParams{0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 2}));
}

TEST_F(ApproxDriver, FailuresShowTheirMessageAndKeepThePreview) {
  struct Case {
    const char* why;
    std::function<void(WizardFields&)> set;
    std::string messageStart;
    bool showsConstantFit;  // else no vector was made and the texts stay
  };
  const std::vector<Case> cases{
      {"bad formula", [](WizardFields& f) { f.kind = fit_kind::kNonLinear; f.formula = "a+*"; },
       "Check strings, please. Possible errors are:\n", false},
      {"no plug-in", [](WizardFields& f) { f.kind = fit_kind::kUserDefined; },
       "User defined function is absent.", false},
      {"network", [](WizardFields& f) { f.kind = fit_kind::kNeural; f.trainingIterations = 1; },
       "The number of iterations had appeared poor", true},
      {"non-linear cut short",
       [](WizardFields& f) {
         f.kind = fit_kind::kNonLinear;
         f.formula = "a+b*exp(c*u)";
         f.iterationIterations = 1;
       },
       "The iterations did not converge", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case first makes a good preview with the default fit and remembers its id and text,
    // then breaks the fields and recalculates.
    CApproxDriver& d = Open(Line(12));
    WalkToStatPage(d);
    d.Recalc();
    const std::uint32_t first = d.PreviewFunction()->id;
    messages_.clear();
    const std::string firstText = d.fields.formulaText;
    c.set(d.fields);
    d.EnterStatPage();
    d.Recalc();
    EXPECT_TRUE(d.Computed());  // a failed Recalc still counts as made
    EXPECT_EQ(d.fields.formulaText != firstText, c.showsConstantFit) << d.fields.formulaText;
    ASSERT_EQ(messages_.size(), 1u);
    // rfind from position 0 only matches at the start, so this checks that the message begins with
    // the expected prefix.
    EXPECT_EQ(messages_[0].rfind(c.messageStart, 0), 0u) << messages_[0];
    ASSERT_NE(d.PreviewFunction(), nullptr);
    // Same id: a failed Recalc keeps the earlier preview object instead of replacing it.
    EXPECT_EQ(d.PreviewFunction()->id, first);
    // Finish that fails leaves no function behind.
    EXPECT_FALSE(d.Finish());
    // A failed Finish also removes the preview, so the document ends with no function at all.
    EXPECT_TRUE(doc_.Functions().empty());
  }
}

TEST_F(ApproxDriver, UserDefinedFitsThroughTheGradusPlugin) {
  const auto appr = std::filesystem::path(TM_APPR_DIR);
  InstallPluginHost(appr.parent_path().string());
  CApproxDriver& d = Open(Line(12));
  d.fields.kind = fit_kind::kUserDefined;
  d.fields.plugins = DiscoverPlugins();
  ASSERT_FALSE(d.fields.plugins.names.empty());
  SelectPlugin(d.fields.plugins.names[0], d.fields.pluginParameters);
  WalkToStatPage(d);
  d.Recalc();
  // Resetting the host before the assertions means a failing ASSERT cannot leave it installed for
  // later tests.
  InstallPluginHost("");
  EXPECT_TRUE(messages_.empty());
  ASSERT_NE(d.PreviewFunction(), nullptr);
  EXPECT_EQ(MethodOf(d.PreviewFunction()->params), method::kPlugin);
}

TEST_F(ApproxDriver, GatheringCountsDoubleSelectionsAndFiltersColours) {
  SeriesStyle red;
  red.colourCommand = cmd::kRedPoints;
  SeriesStyle blue;
  blue.colourCommand = cmd::kBluePoints;
  CPlotDot* a = doc_.NewSeriesFromValues(Line(4), red, 2, std::nullopt);
  CPlotDot* b = doc_.NewSeriesFromValues(Line(4), blue, 2, std::nullopt);
  a->SelectPoint(1);
  a->SelectPoint(1);  // inside two selected areas
  b->SelectPoint(3);
  // Colour 0 takes every colour: red point 1 counted twice plus blue point 3 gives 3.
  EXPECT_EQ(GatherSelectedPoints(doc_, 0).size(), 3u);
  const auto reds = GatherSelectedPoints(doc_, cmd::kRedPoints);
  ASSERT_EQ(reds.size(), 2u);
  EXPECT_EQ(reds[0].y, 3.5);
  b->visible = 0;
  // A hidden series contributes nothing, leaving the two red entries.
  EXPECT_EQ(GatherSelectedPoints(doc_, 0).size(), 2u);

  // Corners 1 and 3 are (xmin, ymax) = (0, 7.5) and (xmax, ymin) = (3, 1.5), the order of the
  // Range helper in fit_function_test.
  const auto range = RangeOfPoints(Line(4));
  ASSERT_EQ(range.size(), 4u);
  EXPECT_EQ(range[1].x, 0.0);
  EXPECT_EQ(range[1].y, 7.5);
  EXPECT_EQ(range[3].x, 3.0);
  EXPECT_EQ(range[3].y, 1.5);
}

}  // namespace
}  // namespace tracemont
