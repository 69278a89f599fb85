// The objects bar: which objects it lists, what its selection names and the
// commands its context menu asks for.
#include "app/ui/list_bar.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "app/command_table.h"
#include "model/main_doc.h"

using namespace tracemont;

class ListBarTest : public QObject {
  Q_OBJECT

  static CPlotDot* AddSeries(CMainDoc& doc, double x) {
    // Two points at x and x + 1 make a complete series, so the bar lists it.
    return doc.NewSeriesFromValues({DotValue(x, x), DotValue(x + 1, x)}, {}, source::kRead,
                                   std::nullopt);
  }
  // Returns the bar's list widget, which is found as a child.
  static QListWidget* List(CListBar& bar) { return bar.findChild<QListWidget*>(); }

  // Opens the context menu on `row` and returns its entries (text, enabled);
  // `choose`, when not empty, is triggered.
  static QMap<QString, bool> ContextMenu(CListBar& bar, int row, const QString& choose = {}) {
    QListWidget* list = List(bar);
    QMap<QString, bool> entries;
    // The timer is queued before the emit because opening the menu blocks until it closes. The
    // lambda records every entry, closes the menu, and only then triggers the chosen entry, so the
    // command runs outside the menu.
    QTimer::singleShot(0, [&] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      QAction* chosen = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        entries[action->text()] = action->isEnabled();
        if (action->text() == choose) chosen = action;
      }
      menu->close();
      if (chosen) chosen->trigger();
    });
    // Emitting the signal directly runs the bar's handler as a right-click at the centre of the
    // row would.
    emit list->customContextMenuRequested(list->visualItemRect(list->item(row)).center());
    // By this point the timer has filled entries, because the emit returned only after the menu
    // closed.
    return entries;
  }

 private slots:
  void listsTheCompleteObjectsOfTheKindShown() {
    CMainDoc doc;
    AddSeries(doc, 1);
    AddSeries(doc, 2);
    // A rectangle area with no corners yet.
    doc.NewArea(cmd::kRedPoints, cmd::kRectArea);  // no outline yet: not complete
    CListBar bar(doc);
    QCOMPARE(List(bar)->count(), 2);
    // The only area is incomplete, so the Areas view lists nothing.
    bar.ShowKind(CListBar::Kind::Areas);
    QCOMPARE(List(bar)->count(), 0);
    // The series is added while areas are shown; switching back must list all three.
    AddSeries(doc, 3);  // the list follows the document's object list
    bar.ShowKind(CListBar::Kind::Series);
    QCOMPARE(List(bar)->count(), 3);
  }

  void theSelectionSurvivesRebuildsAndNamesObjectsInListOrder() {
    CMainDoc doc;
    CPlotDot* a = AddSeries(doc, 1);
    CPlotDot* b = AddSeries(doc, 2);
    CPlotDot* c = AddSeries(doc, 3);
    CListBar bar(doc);
    // Rows are selected in reverse order, yet SelectedObjects returns them in list order: a, then
    // c.
    List(bar)->item(2)->setSelected(true);
    List(bar)->item(0)->setSelected(true);
    QCOMPARE(bar.SelectedObjects(), (std::vector<CPlot*>{a, c}));
    // Removing b rebuilds the list, and the selection of a and c is kept.
    doc.RemoveObjects({b});
    QCOMPARE(List(bar)->count(), 2);
    QCOMPARE(bar.SelectedObjects(), (std::vector<CPlot*>{a, c}));
  }

  void theContextMenuAsksForRemoveAndCombine() {
    CMainDoc doc;
    AddSeries(doc, 1);
    AddSeries(doc, 2);
    CListBar bar(doc);
    QSignalSpy asked(&bar, &CListBar::CommandRequested);

    // One row: Combine is offered but has nothing to combine.
    QMap<QString, bool> entries = ContextMenu(bar, 0);
    // The default of true makes a missing Combine entry fail here, just as an enabled one would.
    QCOMPARE(entries.value("Combine", true), false);
    QVERIFY(entries.contains("Editor..."));

    List(bar)->selectAll();
    // With both rows selected, Combine is enabled and the single-object Editor entry is dropped.
    entries = ContextMenu(bar, 1, "Combine");
    QCOMPARE(entries.value("Combine"), true);
    QVERIFY(!entries.contains("Editor..."));
    // Each triggered entry emits CommandRequested once, with the command id as its first argument.
    ContextMenu(bar, 1, "Remove");
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0).at(0).toInt(), cmd::kCombinePoints);
    QCOMPARE(asked.at(1).at(0).toInt(), cmd::kRemoveSelectedObjects);

    // What the frame does with them: one step each.
    QCOMPARE(doc.CombineObjects(bar.SelectedObjects()), 1);
    // Combining the two series leaves one row; one Undo brings both back.
    QCOMPARE(List(bar)->count(), 1);
    QVERIFY(doc.Undo());
    QCOMPARE(List(bar)->count(), 2);
  }

  void areasOfferRemoveButNotCombine() {
    CMainDoc doc;
    CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kRectArea);
    area->SetCorner({100, -100});
    // After its two corners are set, the area is complete and appears in the Areas view.
    area->SetCorner({300, -300}, true);
    CListBar bar(doc);
    bar.ShowKind(CListBar::Kind::Areas);
    QCOMPARE(List(bar)->count(), 1);
    const QMap<QString, bool> entries = ContextMenu(bar, 0);
    QVERIFY(entries.contains("Remove"));
    QVERIFY(!entries.contains("Combine"));
  }
};

QTEST_MAIN(ListBarTest)
#include "list_bar_test.moc"
