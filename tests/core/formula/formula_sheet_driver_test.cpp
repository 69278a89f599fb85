// The sheet "Build function on formula" on a real document: a new function
// over the X axis, the check of the texts, editing a function with its exact
// range, Apply replacing the function it built, and one undo step.
#include "formula/driver/formula_sheet_driver.h"

#include <gtest/gtest.h>

#include "formula/formula_edit.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

class FormulaSheet : public ::testing::Test {
 protected:
  // The old driver is destroyed before the new one is made, so only one sheet works on the
  // document at a time. showMessage records messages instead of showing them, so tests can compare
  // their exact text.
  FormulaSheetDriver& Open(std::uint32_t functionId = 0) {
    driver_.reset();
    driver_ = std::make_unique<FormulaSheetDriver>(&doc_, functionId, cmd::kBluePoints);
    driver_->showMessage = [this](const std::string& text) { messages_.push_back(text); };
    return *driver_;
  }
  CMainDoc doc_;
  std::unique_ptr<FormulaSheetDriver> driver_;
  std::vector<std::string> messages_;
};

TEST_F(FormulaSheet, ANewFunctionDrawsTheDiagonalOverTheXAxis) {
  FormulaSheetDriver& d = Open();
  // A new function's u range is the X axis from one end to the other; UseAxisRange(1) switches to
  // the Y axis and UseAxisRange(0) switches back.
  const auto [start, end] = AxisEnds(doc_.Data().axisX);
  EXPECT_EQ(d.fields.curve.uMin, start);
  EXPECT_EQ(d.fields.curve.uMax, end);
  EXPECT_EQ(d.fields.line.colour, LineColourOfCommand(cmd::kBluePoints));
  EXPECT_EQ(d.fields.line.width, 2);
  EXPECT_EQ(d.fields.line.name, "Formula");
  d.UseAxisRange(1);
  EXPECT_EQ(d.fields.curve.uMax, AxisEnds(doc_.Data().axisY).second);
  d.UseAxisRange(0);
  // Apply adds exactly one function. It has the formula method, the sheet's default name and
  // colour, and its curve starts at the axis start with x = y at every sample.
  ASSERT_TRUE(d.Apply());
  ASSERT_EQ(doc_.Functions().size(), 1u);
  const CPlotFunc& f = *doc_.Functions().front();
  EXPECT_EQ(f.id, d.EditedId());
  EXPECT_EQ(MethodOf(f.params), method::kFormula);
  EXPECT_EQ(f.name, "Formula");
  EXPECT_EQ(f.ColourCommand(), cmd::kBluePoints);
  ASSERT_FALSE(f.curve.empty());
  for (const DotValue& p : f.curve) EXPECT_DOUBLE_EQ(p.x, p.y);
  EXPECT_DOUBLE_EQ(f.curve.front().x, start);
}

TEST_F(FormulaSheet, RefusedTextsBuildNothing) {
  FormulaSheetDriver& d = Open();
  // Both errors come back joined in one message, x before y, and no function is created.
  d.fields.curve.xText = "u/v";  // checked at v = 0
  d.fields.curve.yText = std::string(10000, 'u');
  EXPECT_FALSE(d.Apply());
  EXPECT_EQ(messages_, std::vector<std::string>{
                           "Check strings, please. Possible errors are:\n\nDivision by Zero in "
                           "X(u)\nFormula longer than 255 characters in Y(u)"});
  EXPECT_TRUE(doc_.Functions().empty());
  d.fields.curve.xText = "u";
  d.fields.curve.yText = "u";
  // NameFromFormulas builds the name with FormulaTitle, which puts a semicolon after each of the
  // two parts.
  d.NameFromFormulas();
  EXPECT_EQ(d.fields.line.name, "x=u; y=u;");
  EXPECT_EQ(FormulaTitle("u*2", "v"), "x=u*2; y=v;");
}

TEST_F(FormulaSheet, EditingKeepsTheExactRangeAndReplacesTheFunction) {
  {
    FormulaSheetDriver& d = Open();
    // The values are, in order: texts, u range, useV, then v min, max and step. The line values
    // are colour command, colour, width, name and visible.
    d.fields.curve = {"2*cos(u)", "2*sin(u)", 0.123, 4.567, true, 1, 3, 1};
    d.fields.line = {cmd::kRedPoints, 0x123456, 10, "circle", false};
    ASSERT_TRUE(d.Apply());
  }
  const std::uint32_t original = doc_.Functions().front()->id;
  const std::size_t undoBefore = doc_.History().UndoCount();
  {
    // Opening with an id loads that function's exact u range, texts and line style back into the
    // fields.
    FormulaSheetDriver& d = Open(original);
    EXPECT_EQ(d.EditedId(), original);
    EXPECT_EQ(d.fields.curve.xText, "2*cos(u)");
    EXPECT_EQ(d.fields.curve.uMin, 0.123);
    EXPECT_EQ(d.fields.curve.uMax, 4.567);
    EXPECT_TRUE(d.fields.curve.useV);
    EXPECT_EQ(d.fields.curve.vMax, 3);
    EXPECT_EQ(d.fields.line.colour, 0x123456u);  // a colour of none of the six stays
    EXPECT_EQ(d.fields.line.name, "circle");
    EXPECT_FALSE(d.fields.line.visible);
    EXPECT_EQ(d.fields.line.width, 10);
    // Two Applies in one sheet leave one function. The second replaces the first with a new id,
    // and the original id is gone until undo.
    ASSERT_TRUE(d.Apply());
    d.fields.curve.yText = "3*sin(u)";
    ASSERT_TRUE(d.Apply());  // replaces the function of the first Apply
    ASSERT_EQ(doc_.Functions().size(), 1u);
    const CPlotFunc& f = *doc_.Functions().front();
    EXPECT_EQ(f.id, d.EditedId());
    EXPECT_NE(f.id, original);
    EXPECT_EQ(ReadFormulaParams(f.params)->uMin, 0.123);
    EXPECT_EQ(f.colour, 0x123456u);
    EXPECT_EQ(f.visible, 0);
    // The undo count is read only after the sheet is closed. Both Applies together then count as
    // one step, and undoing it brings back the original function.
    driver_.reset();
  }
  EXPECT_EQ(doc_.History().UndoCount(), undoBefore + 1);
  ASSERT_TRUE(doc_.Undo());
  ASSERT_EQ(doc_.Functions().size(), 1u);
  EXPECT_EQ(doc_.Functions().front()->id, original);
}

TEST_F(FormulaSheet, AFunctionOfAnotherMethodOpensANewOne) {
  // Entry 0 stays 0, so this is not a formula function. n = 1 with two values keeps the size at n
  // + 11.
  FuncParams line(kFuncHeaderSize, 0.0);
  line[2] = 1;
  line.insert(line.end(), {1.0, 2.0});
  const std::vector<DotValue> range{{0, 0}, {0, 5}, {5, 5}, {5, 0}};
  const std::uint32_t id = doc_.NewFunction(line, range, FunctionStyle{})->id;
  FormulaSheetDriver& d = Open(id);
  // An edited id of 0 and the default text show that the sheet starts a new function; Apply then
  // adds a second one instead of replacing the line.
  EXPECT_EQ(d.EditedId(), 0u);
  EXPECT_EQ(d.fields.curve.xText, "u");
  ASSERT_TRUE(d.Apply());
  EXPECT_EQ(doc_.Functions().size(), 2u);
}

}  // namespace
}  // namespace tracemont
