// The transformation of points on a real document: the defaults, the
// parameter sources, the limits, failing points, the replacement of the
// previous Apply's series, undo, the commands' gathering and bad input.
#include "formula/driver/transform_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/command_table.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

// y = a0 + a1 * w as a stored polynomial of the direction (w = x for 0,
// w = y for 1).
FuncParams Line(double a0, double a1, int direction) {
  // The header is all zeros apart from the method, the direction and n = 1. Two coefficients
  // follow, which keeps the size at n + 11 = 12.
  FuncParams p(kFuncHeaderSize, 0.0);
  p[0] = method::kPolynomial;
  p[1] = direction;
  p[2] = 1;
  p.insert(p.end(), {a0, a1});
  return p;
}

class Transform : public ::testing::Test {
 protected:
  // The points (0, 10, 100), (1, 20, 101), (2, 30, 102), (3, 40, 103).
  std::vector<DotValue> Points() const {
    std::vector<DotValue> points;
    for (int i = 0; i < 4; ++i) points.emplace_back(i, 10.0 * (i + 1), 100 + i);
    return points;
  }
  // The previous driver is destroyed before the next is made, so its end-of-sheet behaviour, such
  // as the undo step, happens first. Messages are recorded for comparison.
  TransformDriver& Open(std::vector<DotValue> points) {
    driver_.reset();
    driver_ = std::make_unique<TransformDriver>(&doc_);
    driver_->showMessage = [this](const std::string& text) { messages_.push_back(text); };
    driver_->InitPoints(std::move(points));
    return *driver_;
  }
  TransformDriver& Open() { return Open(Points()); }
  // Looks up the series built by the driver's latest Apply by its id.
  const CPlotDot* Last() const { return doc_.FindById(doc_.Series(), driver_->LastSeriesId()); }
  CPlotFunc* AddFunction(const FuncParams& p) {
    // The range is four corners spanning 0..5 in x and 0..50 in y; it is only needed for
    // NewFunction to accept the function.
    const std::vector<DotValue> range{{0, 0}, {0, 50}, {5, 50}, {5, 0}};
    return doc_.NewFunction(p, range, FunctionStyle{});
  }
  std::vector<std::array<double, 3>> Values(const CPlotDot& s) const {
    std::vector<std::array<double, 3>> v;
    for (const DotValue& d : s.Values()) v.push_back({d.x, d.y, d.z});
    return v;
  }

  CMainDoc doc_;
  std::unique_ptr<TransformDriver> driver_;
  std::vector<std::string> messages_;
};

TEST_F(Transform, DefaultsReproduceThePointsWithTheirZ) {
  TransformDriver& d = Open();
  EXPECT_EQ(d.fields.xText, "u");
  EXPECT_EQ(d.fields.yText, "v");
  // u and v limits from the points, x and y from the axes, all off.
  EXPECT_EQ(d.fields.u.min, 0);
  EXPECT_EQ(d.fields.u.max, 3);
  EXPECT_EQ(d.fields.v.min, 10);
  EXPECT_EQ(d.fields.v.max, 40);
  EXPECT_EQ(d.fields.x.min, doc_.Data().axisX.scale.b);
  EXPECT_FALSE(d.fields.u.on || d.fields.v.on || d.fields.x.on || d.fields.y.on);
  ASSERT_TRUE(d.Apply());
  const CPlotDot* s = Last();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "Transform");
  EXPECT_EQ(s->source, source::kTransformed);
  const std::vector<std::array<double, 3>> expected{
      {0, 10, 100}, {1, 20, 101}, {2, 30, 102}, {3, 40, 103}};
  // x = u and y = v give back each point, and z (100..103) is carried through unchanged.
  EXPECT_EQ(Values(*s), expected);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Transform, MeanXCoversThePointsInsideTheULimits) {
  TransformDriver& d = Open();
  d.fields.xText = "u + a";
  d.fields.sources[0] = ParameterSources(doc_)[param_source::kMeanX];
  ASSERT_TRUE(d.Apply());
  // a is the mean of the point x values, (0 + 1 + 2 + 3) / 4 = 1.5, so x = u + a runs from 1.5 to
  // 4.5.
  EXPECT_EQ(d.MeanX(), 1.5);
  EXPECT_EQ(Last()->Values().front().x, 1.5);
  EXPECT_EQ(Last()->Values().back().x, 4.5);

  // Only u in [1, 2]: the mean and the transformed points both.
  d.fields.u = {true, 1, 2};
  // Only u = 1 and u = 2 pass the limits, so the mean is (1 + 2) / 2 = 1.5 and just those two
  // points are transformed: 1 + 1.5 = 2.5 and 2 + 1.5 = 3.5.
  ASSERT_TRUE(d.Apply());
  EXPECT_EQ(d.MeanX(), 1.5);
  const std::vector<std::array<double, 3>> expected{{2.5, 20, 101}, {3.5, 30, 102}};
  EXPECT_EQ(Values(*Last()), expected);
  d.fields.u = {true, 2, 3};
  d.fields.yText = "b";
  d.fields.sources[1] = ParameterSources(doc_)[param_source::kMeanY];
  // With u in [2, 3], the mean x is 2.5 and b, the mean y of the points 30 and 40, is 35.
  ASSERT_TRUE(d.Apply());
  EXPECT_EQ(d.MeanX(), 2.5);
  EXPECT_EQ(Last()->Values().front().y, 35);
}

TEST_F(Transform, FunctionParametersAreEvaluatedAlongTheirDirection) {
  const std::uint32_t ofX = AddFunction(Line(1, 2, 0))->id;    // 1 + 2x
  const std::uint32_t ofY = AddFunction(Line(0, 0.5, 1))->id;  // x = 0.5 y
  const std::vector<ParameterSource> sources = ParameterSources(doc_);
  // Five sources: the three fixed ones first, then one per function in the order the functions
  // were added.
  ASSERT_EQ(sources.size(), 5u);
  EXPECT_EQ(sources[3].functionId, ofX);
  EXPECT_EQ(sources[4].functionId, ofY);
  TransformDriver& d = Open();
  d.fields.sources[0] = sources[3];
  d.fields.sources[1] = sources[4];
  d.fields.xText = "a";
  d.fields.yText = "b";
  ASSERT_EQ(d.GatherParameters(), 4);
  // Parameter 0 uses the function of x at u = 3, giving 1 + 2·3 = 7. Parameter 1 uses the function
  // of y at v = 40, giving 0.5·40 = 20.
  EXPECT_EQ(d.ParameterValue(0, 3, 40), 7);   // at u
  EXPECT_EQ(d.ParameterValue(1, 3, 40), 20);  // at v
  ASSERT_TRUE(d.Apply());
  // x = a(u) = 1 + 2u gives 1, 3, 5, 7, and y = b(v) = 0.5v gives 5, 10, 15, 20; z is kept.
  const std::vector<std::array<double, 3>> expected{
      {1, 5, 100}, {3, 10, 101}, {5, 15, 102}, {7, 20, 103}};
  EXPECT_EQ(Values(*Last()), expected);
}

TEST_F(Transform, PointsThatFailOrFallOutsideAreLeftOut) {
  // The point at u = 0 comes first: 1/u fails there and nowhere else.
  TransformDriver& d = Open();
  d.fields.xText = "1/u";
  // A failure at some points is not an error: Apply succeeds, no message is shown, and the three
  // points left start at 1/1 = 1.
  ASSERT_TRUE(d.Apply()) << (messages_.empty() ? "" : messages_.front());
  EXPECT_EQ(Last()->Values().size(), 3u);
  EXPECT_EQ(Last()->Values().front().x, 1.0);

  // Results outside the y limits, and results that are not finite numbers.
  d.fields.xText = "u";
  d.fields.yText = "sqrt(25 - v)";
  ASSERT_TRUE(d.Apply());
  // √(25 − 10) and √(25 − 20) are finite, so two points remain.
  EXPECT_EQ(Last()->Values().size(), 2u);  // v = 30 and 40 give NaN
  d.fields.yText = "v";
  d.fields.y = {true, 15, 35};
  // With y = v, only 20 and 30 lie inside 15..35, so two points remain.
  ASSERT_TRUE(d.Apply());
  EXPECT_EQ(Last()->Values().size(), 2u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Transform, ApplyTwiceLeavesOneSeriesAndUndoGoesBackBeforeTheSheet) {
  // The source series is added before the undo count is taken, so that count does not include it.
  doc_.NewSeriesFromValues(Points(), SeriesStyle{}, source::kRead, std::string("source"));
  const std::size_t undoBefore = doc_.History().UndoCount();
  {
    TransformDriver& d = Open();
    ASSERT_TRUE(d.Apply());
    const std::uint32_t first = d.LastSeriesId();
    d.fields.xText = "u*2";
    d.fields.title = "second";
    d.fields.visible = false;
    // The second Apply removes the first Apply's series and builds a new one with a new id. The
    // title and visibility come from the fields, and two series remain: the source and the result.
    ASSERT_TRUE(d.Apply());
    EXPECT_NE(d.LastSeriesId(), first);
    ASSERT_EQ(doc_.Series().size(), 2u);
    EXPECT_EQ(doc_.Series().back()->name, "second");
    EXPECT_EQ(doc_.Series().back()->visible, 0);
    driver_.reset();  // the sheet closes (Cancel keeps what Apply built)
  }
  EXPECT_EQ(doc_.Series().size(), 2u);
  EXPECT_EQ(doc_.History().UndoCount(), undoBefore + 1);
  // Closing the sheet leaves one undo step for both Applies. Undoing it removes the transformed
  // series and leaves only the source.
  ASSERT_TRUE(doc_.Undo());
  ASSERT_EQ(doc_.Series().size(), 1u);
  EXPECT_EQ(doc_.Series().front()->name, "source");

  // A sheet that built nothing leaves no undo step.
  Open();
  driver_.reset();
  EXPECT_EQ(doc_.History().UndoCount(), undoBefore);
}

TEST_F(Transform, SeriesPageLookAndAspectClamps) {
  struct Case {
    const char* text;
    double aspect;
  };
  for (const Case c :
       {Case{"25", 10.0}, Case{"0", 0.1}, Case{"abc", 0.1}, Case{"2.5x", 2.5}, Case{"nan", 0.1}}) {
    SCOPED_TRACE(c.text);
    // The aspect is clamped to 0.1..10: "25" gives 10 and "0" gives 0.1. "abc" and "nan" fall to
    // 0.1, and "2.5x" reads its leading 2.5.
    EXPECT_EQ(TransformAspect(c.text), c.aspect);
  }
  TransformDriver& d = Open();
  d.fields.colourCommand = cmd::kRedPoints;
  d.fields.shapeCommand = cmd::kTrianglePoints;
  d.fields.radius = 25;
  d.fields.aspectText = "25";
  ASSERT_TRUE(d.Apply());
  EXPECT_EQ(Last()->ColourCommand(), cmd::kRedPoints);
  EXPECT_EQ(Last()->ShapeCommand(), cmd::kTrianglePoints);
  EXPECT_EQ(Last()->size, 25);
  // The page's colour, shape, radius and clamped aspect all reach the built series.
  EXPECT_EQ(Last()->aspect, 10.0);
  // ConstantText turns unreadable text and negative zero into "0" and returns "1.5e" unchanged.
  EXPECT_EQ(ConstantText("abc"), "0");
  EXPECT_EQ(ConstantText("-0.0"), "0");
  EXPECT_EQ(ConstantText("1.5e"), "1.5e");
}

TEST_F(Transform, CommandsGatherBySelectionAndColour) {
  CPlotDot* red =
      doc_.NewSeriesFromValues(Points(), SeriesStyle{cmd::kRedPoints}, source::kRead, std::nullopt);
  // Points 1 and 3 of the red series are selected.
  red->SelectPoint(1);
  red->SelectPoint(3);
  // 32797 takes the editor's colour only: blue finds nothing.
  EXPECT_TRUE(GatherTransformPoints(doc_, cmd::kTransformAll, cmd::kBluePoints).empty());
  const std::vector<DotValue> points =
      GatherTransformPoints(doc_, cmd::kTransformAll, cmd::kRedPoints);
  // Two points come back with the red colour, the second with z = 103, so only the selected points
  // of the red series are gathered.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].z, 103);
  // 32796 without a selected area keeps the selection, of every colour.
  EXPECT_EQ(GatherTransformPoints(doc_, cmd::kTransformSelected, cmd::kBluePoints).size(), 2u);
  red->visible = 0;
  // Hiding the only series leaves no visible points to gather.
  EXPECT_TRUE(AllVisiblePoints(doc_).empty());
}

TEST_F(Transform, BadInputGivesAMessageAndBuildsNothing) {
  struct Case {
    const char* name;
    std::function<void(TransformDriver&)> set;
    std::string message;  // the start of the message
  };
  const std::string check = "Check strings, please. Possible errors are:\n\n";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Over-long and failing texts give the text check's message. Limits that are NaN or exclude
  // every point give "There are no points to calculate." x limits with a NaN give
  // kMsgNothingTransformed.
  const std::vector<Case> cases{
      {"10,000 characters", [](TransformDriver& d) { d.fields.xText = std::string(10000, '1'); },
       check + "Formula longer than 255 characters in X(u)"},
      {"fails at every point", [](TransformDriver& d) { d.fields.yText = "u/(v-v)"; },
       check + "Division by Zero in Y(u)"},
      {"syntax in both",
       [](TransformDriver& d) {
         d.fields.xText = "sin(";
         d.fields.yText = "q";
       },
       check + "Brackets disballance in X(u)\nBad symbol 'q' in expression in Y(u)"},
      {"NaN u limits",
       [nan](TransformDriver& d) {
         d.fields.u = {true, nan, 5};
       },
       "There are no points to calculate."},
      {"no point inside v",
       [](TransformDriver& d) {
         d.fields.v = {true, 50, 60};
       },
       "There are no points to calculate."},
      {"NaN x limits",
       [nan](TransformDriver& d) {
         d.fields.x = {true, 0, nan};
       },
       kMsgNothingTransformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages are cleared and a fresh driver is opened for each case, so each case must
    // produce exactly one message of its own.
    messages_.clear();
    TransformDriver& d = Open();
    c.set(d);
    EXPECT_FALSE(d.Apply());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front(), c.message);
    EXPECT_TRUE(doc_.Series().empty());
  }
  messages_.clear();
  // With no points at all, Apply fails with the same message as limits that exclude every point.
  TransformDriver& empty = Open({});
  EXPECT_FALSE(empty.Apply());
  EXPECT_EQ(messages_, std::vector<std::string>{"There are no points to calculate."});
}

TEST_F(Transform, AFunctionRemovedMeanwhileIsReportedNotUsed) {
  CPlotFunc* f = AddFunction(Line(1, 2, 0));
  TransformDriver& d = Open();
  d.fields.sources[2] = ParameterSources(doc_).back();
  d.fields.yText = "v - c";
  // The check passes while function c still exists; the function is then removed before Apply.
  ASSERT_TRUE(d.CheckTransform());
  doc_.RemoveObject(f);
  EXPECT_FALSE(d.Apply());
  ASSERT_EQ(messages_.size(), 1u);
  // The message names the parameter that lost its function, and neither Apply nor TransformPoints
  // produces points.
  EXPECT_NE(messages_.front().find("parameter c"), std::string::npos);
  std::vector<DotValue> out;
  EXPECT_EQ(d.TransformPoints(out), 0);
  EXPECT_TRUE(doc_.Series().empty());

  std::string error;
  // FunctionSource reports the id that was asked for and the number of functions the document has.
  EXPECT_FALSE(FunctionSource(doc_, 1, error));
  EXPECT_EQ(error, "there is no function 1: the document has 0");
}

}  // namespace
}  // namespace tracemont
