/*
 * Tests the panel helpers that read and change a document's series, areas and functions. They
 * cover the clamping of typed widths, the removal of series rows, and area summaries with their
 * button states and correlation. They also cover which checks each fitting method turns on and how
 * a function's argument range is changed. Each test builds its own CMainDoc, so the checks of
 * IsModified and Undo see only that test's edits.
 */
#include "acquire/object_panels.h"

#include <gtest/gtest.h>

#include "approx/functions.h"
#include "base/text.h"
#include "model/main_doc.h"

namespace tracemont {
namespace {

// Record i has x = i and y = 10i, so rows can be identified by their x value after removal.
CPlotDot* SeriesOf(CMainDoc& doc, int n) {
  std::vector<DotValue> records;
  for (int i = 0; i < n; ++i) records.emplace_back(i, 10.0 * i, i);
  return doc.NewSeriesFromValues(records, {}, source::kRead, std::string("S"));
}

// Typed connect widths are clamped to 1..100 tenths of a millimetre: 0 and -5 become 1, and 250
// becomes 100. The stored width is the clamped value in plot units, and never less than 1.
TEST(PanelWidths, TypedWidthsAreClampedBeforeTheyBecomePlotUnits) {
  struct Case {
    int typed;
    int stored;  // 0.1 mm
  };
  for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{50, 50}, Case{100, 100}, Case{250, 100}}) {
    CMainDoc doc;
    CPlotDot* s = SeriesOf(doc, 2);
    SeriesFields f = ReadSeriesFields(*s);
    f.connectWidth = c.typed;
    WriteSeriesFields(doc, *s, f);
    EXPECT_EQ(s->connectWidth, std::max(1, TenthMmToPlot(c.stored))) << c.typed;
    EXPECT_TRUE(doc.IsModified());
  }
}

TEST(SeriesPanel, RemovingThreeSelectedRowsKeepsTheOthersInOrder) {
  CMainDoc doc;
  CPlotDot* s = SeriesOf(doc, 6);
  // The duplicate 2 and the out-of-range 99 and -1 are ignored, so only rows 1, 2 and 4 go,
  // leaving x values 0, 3 and 5. Undo brings all six back in one step.
  EXPECT_EQ(RemoveSeriesRows(doc, *s, {4, 1, 2, 2, 99, -1}), 3);
  ASSERT_EQ(s->PointCount(), 3);
  EXPECT_EQ(s->Values()[0].x, 0.0);
  EXPECT_EQ(s->Values()[1].x, 3.0);
  EXPECT_EQ(s->Values()[2].x, 5.0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Series().front()->PointCount(), 6);
}

// One point lies at (200, -200). The triangle contains it, but with three vertices it leaves Apply
// off. The inner square both contains it and has four vertices, so every button is on. The far
// square has four vertices but no points inside, so only Apply is on.
TEST(AreaPanel, ButtonsNeedEnoughVerticesAndPointsInside) {
  struct Case {
    std::vector<Point> outline;
    bool apply;
    bool function;
    bool copy;
  };
  const Case cases[] = {
      {{{100, -150}, {300, -150}, {300, -350}}, false, false, true},
      {{{150, -150}, {250, -150}, {250, -250}, {150, -250}}, true, true, true},
      {{{400, -100}, {500, -100}, {500, -200}, {400, -200}}, true, false, false},
  };
  for (const Case& c : cases) {
    CMainDoc doc;
    ASSERT_NE(doc.NewSeries({200, -200}, {}, source::kDropped, std::nullopt, true), nullptr);
    CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kIrregularArea);
    area->spacingCheck = 0;
    for (Point p : c.outline) area->AddPoint(p);
    area->FinishEdit();
    const AreaSummary summary = SummariseArea(doc, *area);
    EXPECT_EQ(summary.applyEnabled, c.apply) << c.outline.size();
    EXPECT_EQ(summary.functionEnabled, c.function) << c.outline.size();
    EXPECT_EQ(summary.copyEnabled, c.copy) << c.outline.size();
    EXPECT_EQ(summary.rows.size(), 6u);
  }
}

// The three points inside lie on y = -3x, which gives a correlation of -1. The point at x 5 lies
// outside 0.5..3.5 and is left out. The summary also shows in the area's own value text row 6.
TEST(AreaPanel, CorrelationIsThatOfThePointsInsideAndReachesTheAreasOwnRow) {
  CMainDoc doc;
  // Inside: exactly on a falling line (correlation -1); the fourth point,
  // outside, would spoil that.
  doc.NewSeriesFromValues({{1, -3, 0}, {2, -6, 0}, {3, -9, 0}, {5, 40, 0}}, {}, source::kRead,
                          std::string("S"));
  CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kRectArea);
  area->spacingCheck = 0;
  for (const DotValue& corner : {DotValue(0.5, 0), DotValue(3.5, 0), DotValue(3.5, -10), DotValue(0.5, -10)})
    area->AddValue(corner);
  area->FinishEdit();

  const AreaSummary summary = SummariseArea(doc, *area);
  EXPECT_EQ(summary.pointsInside, 3);
  EXPECT_NEAR(summary.correlation, -1.0, 1e-12);
  std::array<std::string, 4> row;
  ASSERT_TRUE(area->GetValueTexts(6, row));
  EXPECT_EQ(row[0], "Correlation");
  EXPECT_EQ(row[1], FormatG(-1.0));
}

// Fourier turns on neither check, piecewise linear turns on both, and polynomial and exponential
// turn on only the corridor.
TEST(FunctionPanel, ChecksFollowTheMethod) {
  struct Case {
    int method;
    bool corridor;
    bool centres;
  };
  for (const Case c : {Case{method::kFourier, false, false}, Case{method::kPieceLinear, true, true},
                       Case{method::kPolynomial, true, false}, Case{method::kExponential, true, false}}) {
    const FunctionChecks checks = ChecksForMethod(c.method);
    EXPECT_EQ(checks.corridor, c.corridor) << c.method;
    EXPECT_EQ(checks.centres, c.centres) << c.method;
  }
}

// The twelve parameters are all zero except the method in slot 0.
TEST(FunctionPanel, ApplyingARangeReplacesOnlyTheArgumentAndIsUndoable) {
  CMainDoc doc;
  FuncParams p(12, 0.0);  // constant 0 along X, degree 0
  p[0] = method::kPolynomial;
  const std::vector<DotValue> range{DotValue(0, 0), DotValue(0, 5), DotValue(10, 5), DotValue(10, 0)};
  CPlotFunc* f = doc.NewFunction(p, range, {});
  ASSERT_NE(f, nullptr);
  // A NaN limit is refused.
  EXPECT_FALSE(ApplyArgumentRange(doc, *f, 1.0, std::nan("")));
  // The limits are given in reverse order and are stored as min 2 and max 8. The range's Y extent,
  // 5, is left as it was.
  ASSERT_TRUE(ApplyArgumentRange(doc, *f, 8.0, 2.0));
  const ArgumentRange r = ArgumentRangeOf(*f);
  EXPECT_EQ(r.name, "X");
  EXPECT_EQ(r.min, 2.0);
  EXPECT_EQ(r.max, 8.0);
  EXPECT_EQ(f->rangeCorners[2].y, 5.0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(ArgumentRangeOf(*doc.Functions().front()).max, 10.0);
}

}  // namespace
}  // namespace tracemont
