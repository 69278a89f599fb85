// Operations that must leave exactly one undo step (or none): combining
// objects, scoped edits, the editor toggles.
#include <gtest/gtest.h>

#include "model/main_doc.h"

namespace tracemont {
namespace {

// Each call makes one series from the given values with empty style settings, source::kRead and no
// name, and returns it.
CPlotDot* Series(CMainDoc& doc, std::vector<DotValue> values) {
  return doc.NewSeriesFromValues(std::move(values), {}, source::kRead, std::nullopt);
}

// Observes what a document announces.
struct Announcements : DocObserver {
  int changed = 0;
  int repaints = 0;
  void DocumentChanged() override { ++changed; }
  void RepaintAll() override { ++repaints; }
};

TEST(Combine, PointsOfLaterSeriesJoinTheFirstInOneUndoStep) {
  CMainDoc doc;
  CPlotDot* first = Series(doc, {{1, 1, 0}, {2, 2, 0}});
  CPlotDot* second = Series(doc, {{3, 3, 0}});
  CPlotDot* third = Series(doc, {{4, 4, 0}, {5, 5, 0}});
  // Steps are counted after the three creations, so the checks below measure only the combine.
  const std::size_t steps = doc.History().UndoCount();

  // The result is the number of objects merged away: the second and third series join the first,
  // giving 2 + 1 + 2 = 5 points, the last with x 5.
  EXPECT_EQ(doc.CombineObjects({first, second, third}), 2);
  ASSERT_EQ(doc.Series().size(), 1u);
  EXPECT_EQ(doc.Series().front()->PointCount(), 5);
  EXPECT_EQ(doc.Series().front()->Values()[4].x, 5.0);
  EXPECT_EQ(doc.History().UndoCount(), steps + 1);
  EXPECT_TRUE(doc.IsModified());

  // A single undo restores all three series, so the combine was recorded as one step.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Series().size(), 3u);
  EXPECT_EQ(doc.Series().front()->PointCount(), 2);
}

TEST(Combine, CommentariesTakeTheFirstOnesStyle) {
  CMainDoc doc;
  CPlotText* first = doc.NewCommentary({100, -100}, Rgb(255, 0, 0));
  CPlotText* second = doc.NewCommentary({300, -300}, Rgb(0, 0, 255));
  // One commentary is merged. Two commentaries remain, and the one at index 1 carries the first's
  // red text colour.
  EXPECT_EQ(doc.CombineObjects({first, second}), 1);
  EXPECT_EQ(doc.Commentaries().size(), 2u);
  EXPECT_EQ(doc.Commentaries()[1]->textColour, Rgb(255, 0, 0));
}

TEST(Combine, NothingToCombineLeavesNoUndoStep) {
  struct Case {
    const char* what;
    bool twoSeries;
  };
  // Neither case can combine anything: one object alone, or a series together with an area of
  // another kind.
  for (const Case c : {Case{"one object", false}, Case{"a series and an area", true}}) {
    CMainDoc doc;
    CPlotDot* series = Series(doc, {{1, 1, 0}});
    CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kRectArea);
    // The flag is cleared so that the checks below can show a refused combine leaves the document
    // unmarked.
    doc.SetModified(false);
    const std::size_t steps = doc.History().UndoCount();
    const std::vector<CPlot*> objects =
        c.twoSeries ? std::vector<CPlot*>{series, area} : std::vector<CPlot*>{series};
    EXPECT_EQ(doc.CombineObjects(objects), 0) << c.what;
    EXPECT_EQ(doc.History().UndoCount(), steps) << c.what;
    EXPECT_FALSE(doc.IsModified()) << c.what;
    EXPECT_EQ(doc.Series().size(), 1u) << c.what;
    EXPECT_EQ(doc.Areas().size(), 1u) << c.what;
  }
}

TEST(UndoableEdit, ManySnapshotRequestsMakeOneStep) {
  CMainDoc doc;
  const std::size_t steps = doc.History().UndoCount();
  {
    // While edit is alive, the checkpoints asked for by the two creations and the removal are
    // gathered. Commit turns them into a single undo step.
    UndoableEdit edit(doc);
    Series(doc, {{1, 1, 0}});  // each creation asks for its own checkpoint
    Series(doc, {{2, 2, 0}});
    doc.RemoveObjects({doc.Series().front().get()});
    edit.Commit();
  }
  EXPECT_EQ(doc.History().UndoCount(), steps + 1);
  // Undoing that one step goes back to before both creations.
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(doc.Series().empty());
}

TEST(UndoableEdit, AnEditLeftUncommittedIsRolledBack) {
  CMainDoc doc;
  Series(doc, {{1, 1, 0}});
  doc.SetModified(false);
  const std::size_t steps = doc.History().UndoCount();
  {
    UndoableEdit edit(doc);
    // Touch is expected to succeed before the document is changed.
    ASSERT_TRUE(edit.Touch());
    doc.Series().front()->AddValue({7, 7, 0}, true);
    Series(doc, {{3, 3, 0}});
  }
  // Leaving the scope without Commit rolls everything back: the added point and the new series are
  // gone, no step is added, and the modified flag is false again.
  EXPECT_EQ(doc.History().UndoCount(), steps);
  ASSERT_EQ(doc.Series().size(), 1u);
  EXPECT_EQ(doc.Series().front()->PointCount(), 1);
  EXPECT_FALSE(doc.IsModified());
}

TEST(UndoableEdit, AnEditThatTouchedNothingLeavesNoStep) {
  CMainDoc doc;
  const std::size_t steps = doc.History().UndoCount();
  {
    UndoableEdit edit(doc);
    // Nothing has changed yet, so the edit reports untouched and Commit records no step.
    EXPECT_FALSE(edit.Touched());
    edit.Commit();
  }
  EXPECT_EQ(doc.History().UndoCount(), steps);
  EXPECT_TRUE(doc.Checkpoint());  // outside an edit every checkpoint is a step again
  EXPECT_TRUE(doc.Checkpoint());
  EXPECT_EQ(doc.History().UndoCount(), steps + 2);
}

TEST(EditorToggles, EveryToggleMarksTheDocumentAndTellsTheContainers) {
  struct Case {
    EditorFlag flag;
    // The member pointer lets one loop read each flag's field from doc.Data().editor.
    std::int32_t CPlotEdit::*field;
    bool repaints;  // the setting changes what is drawn
  };
  const Case cases[] = {
      {EditorFlag::ConnectDefault, &CPlotEdit::connectDefault, false},
      {EditorFlag::FillDefault, &CPlotEdit::fillDefault, false},
      {EditorFlag::AreasMarks, &CPlotEdit::areasMarks, true},
      {EditorFlag::PictureShown, &CPlotEdit::pictureShown, true},
  };
  for (const Case& c : cases) {
    CMainDoc doc;
    Announcements heard;
    doc.AddObserver(heard);
    const std::int32_t before = doc.Data().editor.*c.field;
    doc.ToggleEditorFlag(c.flag);
    // Whatever its starting value, the field must flip between 0 and 1.
    EXPECT_EQ(doc.Data().editor.*c.field, before ? 0 : 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(heard.changed, 1);
    // Only the flags marked repaints may call RepaintAll; the others must not call it at all.
    EXPECT_EQ(heard.repaints > 0, c.repaints);
    doc.ToggleEditorFlag(c.flag);
    // A second toggle must restore the original value.
    EXPECT_EQ(doc.Data().editor.*c.field, before);
    doc.RemoveObserver(heard);
  }
}

}  // namespace
}  // namespace tracemont
