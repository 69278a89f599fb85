/*
 * Checks the property panels of CInfoPanels while they are bound to objects of a CMainDoc. Each
 * test builds a document, adds objects, constructs CInfoPanels on it and calls Bind with an object
 * id before it drives the panel's widgets. The cases cover: clamping of the function line width
 * and its undo, copying an equation as LaTeX, replacing a function by a point series through a
 * wizard, area button states, removing series rows, the points editor taking the panel's place,
 * and binding by object class. Modal dialogs are driven from a zero-delay single-shot timer queued
 * before the blocking call that opens them.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWizard>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "acquire/object_panels.h"
#include "app/ui/info_panels.h"
#include "approx/functions.h"
#include "model/main_doc.h"

using namespace tracemont;

class InfoPanelsTest : public QObject {
  Q_OBJECT

 private slots:
  void functionWidthIsStoredClampedAndShownAsStored() {
    // Each case pairs the width typed into the spin box with the width the panel keeps.
    struct Case {
      int typed;
      int shown;
    };
    CMainDoc doc;
    // There are twelve zeroed parameters; only the first, which selects the method, is set.
    FuncParams p(12, 0.0);
    p[0] = method::kPolynomial;
    CPlotFunc* f = doc.NewFunction(p, {DotValue(0, 0), DotValue(0, 5), DotValue(10, 5), DotValue(10, 0)}, {});
    QVERIFY(f);
    // A fixed rectangle callback stands in for the view, so binding does not depend on a real
    // window.
    CInfoPanels panels(doc, [] { return Rect{0, 0, 500, -400}; }, nullptr);
    QVERIFY(panels.FunctionPanel().Bind(f->id, {100, 100}));
    // Typing 0 is raised to 1, 250 is cut to 100, and 30 is kept. The function stores
    // LineWidthToPlot of the kept value, while the field shows the kept value itself.
    for (const Case c : {Case{0, 1}, Case{250, 100}, Case{30, 30}}) {
      panels.FunctionPanel().WidthField()->setValue(c.typed);
      QCOMPARE(f->lineWidth, LineWidthToPlot(c.shown));
      QCOMPARE(panels.FunctionPanel().WidthField()->value(), c.shown);
    }
    // Every edit of one binding is one undo step.
    QVERIFY(doc.Undo());
    QCOMPARE(doc.Functions().front()->lineWidth, 1);
  }

  void copyAsOnTheFunctionPanelCopiesTheEquation() {
    CMainDoc doc;
    const FuncParams p{0, 0, 1, 0, 1, 10, 21, 0, 0, 0, 1, 2, 0};  // y = 1 + 2x
    CPlotFunc* f = doc.NewFunction(p, {DotValue(0, 1), DotValue(0, 21), DotValue(10, 21), DotValue(10, 1)}, {});
    QVERIFY(f);
    CInfoPanels panels(doc, [] { return Rect{0, 0, 500, -400}; }, nullptr);
    QVERIFY(panels.FunctionPanel().Bind(f->id, {100, 100}));
    auto* copyAs = panels.FunctionPanel().findChild<QPushButton*>("CopyEquationAs");
    QVERIFY(copyAs && copyAs->menu());
    // The LaTeX entry writes the equation to the clipboard, with \cdot for multiplication.
    copyAs->menu()->findChild<QAction*>("CopyAs_latex")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("y = 1 + 2 \\cdot x"));
    // A screenshot is written only when TM_GRAB_DIR is set; it does not affect the outcome.
    const QString dir = qEnvironmentVariable("TM_GRAB_DIR");
    if (!dir.isEmpty()) panels.FunctionPanel().grab().save(QDir(dir).filePath("function_panel.png"));
  }

  void transformOnTheFunctionPanelReplacesTheFunctionByTheSeriesOfItsCurve() {
    CMainDoc doc;
    FuncParams p(12, 0.0);
    p[0] = method::kPolynomial;
    CPlotFunc* f = doc.NewFunction(p, {DotValue(0, 0), DotValue(0, 5), DotValue(10, 5), DotValue(10, 0)}, {});
    QVERIFY(f);
    CInfoPanels panels(doc, [] { return Rect{0, 0, 500, -400}; }, nullptr);
    // This callback supplies the drawing defaults that the created series takes.
    panels.FunctionPanel().SetDrawingDefaults([] { return ReadDefaults{cmd::kRedPoints, 32844, 10}; });
    QVERIFY(panels.FunctionPanel().Bind(f->id, {100, 100}));
    // The wizard is modal: walk it to the end once it is up.
    bool walked = false;
    // The timer is queued before ConvertToSeries and fires inside the wizard's own event loop. Two
    // next() calls reach the last page and accept() finishes the wizard. If no wizard is up,
    // walked stays false and the test fails.
    QTimer::singleShot(0, [&] {
      auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
      if (!wizard) return;
      wizard->next();
      wizard->next();
      walked = true;
      wizard->accept();
    });
    // This call blocks until the wizard closes.
    panels.FunctionPanel().ConvertToSeries();
    QVERIFY(walked);
    // The function is gone and replaced by a single named series of more than two points. Its
    // panel hides because its object went away.
    QVERIFY(doc.Functions().empty());
    QCOMPARE(doc.Series().size(), std::size_t(1));
    QCOMPARE(doc.Series().front()->name, std::string("Convert function to series of points"));
    QVERIFY(doc.Series().front()->PointCount() > 2);
    QVERIFY(!panels.FunctionPanel().isVisible());
  }

  void anAreaOfThreePointsDisablesApplyAndFunction() {
    CMainDoc doc;
    CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kIrregularArea);
    area->spacingCheck = 0;
    for (const Point p : {Point{100, -100}, Point{300, -100}, Point{300, -300}}) area->AddPoint(p);
    area->FinishEdit();
    // No view-rectangle callback is given; the area panel is bound without one.
    CInfoPanels panels(doc, {}, nullptr);
    QVERIFY(panels.AreaPanel().Bind(area->id, {100, 100}));
    // Three corner points are not enough to apply the area or to make a function from it, so both
    // buttons start disabled.
    QVERIFY(!panels.AreaPanel().ApplyButton()->isEnabled());
    QVERIFY(!panels.AreaPanel().FunctionButton()->isEnabled());
  }

  void removingThreeSelectedRowsKeepsTheOtherPoints() {
    CMainDoc doc;
    std::vector<DotValue> records;
    // Each record is (i, i, i), so a point's x equals its original row.
    for (int i = 0; i < 5; ++i) records.emplace_back(i, i, i);
    CPlotDot* s = doc.NewSeriesFromValues(records, {}, source::kRead, std::nullopt);
    CInfoPanels panels(doc, {}, nullptr);
    CDotsInfo& panel = panels.SeriesPanel();
    QVERIFY(panel.Bind(s->id, {100, 100}));
    QCOMPARE(panel.ValueList()->topLevelItemCount(), 5);
    // Removing rows 0, 2 and 3 of five must leave the points with x 1 and x 4, in order.
    for (const int row : {0, 2, 3}) panel.ValueList()->topLevelItem(row)->setSelected(true);
    panel.RemoveSelectedRows(false);
    QCOMPARE(s->PointCount(), 2);
    QCOMPARE(s->Values()[0].x, 1.0);
    QCOMPARE(s->Values()[1].x, 4.0);
    QCOMPARE(panel.ValueList()->topLevelItemCount(), 2);
  }

  void thePointsEditorTakesThePanelsPlaceAndGivesItBack() {
    CMainDoc doc;
    CPlotDot* s = doc.NewSeriesFromValues({DotValue(1, 2, 3)}, {}, source::kRead, std::nullopt);
    CInfoPanels panels(doc, {}, nullptr);
    CDotsInfo& panel = panels.SeriesPanel();
    QVERIFY(panel.Bind(s->id, {300, 300}));
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // This placement overrides the position given to Bind, so the editor must copy the panel's
    // real geometry.
    panel.setGeometry(QRect(120, 140, 700, 600));
    const QRect place = panel.geometry();
    QPushButton* editor = nullptr;
    for (QPushButton* b : panel.findChildren<QPushButton*>())
      if (b->text() == "Editor...") editor = b;
    QVERIFY(editor);
    bool checked = false;
    // Inside the editor's loop, the check requires the panel to be hidden and the dialog to sit
    // exactly where the panel was. Moving the dialog by (30, 20) before rejecting it shows that
    // the panel comes back at the dialog's final place, even on cancel.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      checked = !panel.isVisible() && dialog->geometry() == place;
      dialog->move(dialog->pos() + QPoint(30, 20));
      dialog->reject();
    });
    editor->click();
    QVERIFY(checked);
    QVERIFY(panel.isVisible());
    QCOMPARE(panel.geometry(), place.translated(30, 20));
  }

  void aPanelBindsOnlyObjectsOfItsClassAndHidesWhenItsObjectGoes() {
    CMainDoc doc;
    CPlotClip* area = doc.NewArea(cmd::kRedPoints, cmd::kRectArea);
    CInfoPanels panels(doc, {}, nullptr);
    // The series panel refuses an area's id and stays hidden.
    QVERIFY(!panels.SeriesPanel().Bind(area->id, {0, 0}));
    QVERIFY(!panels.SeriesPanel().isVisible());
    QVERIFY(panels.AreaPanel().Bind(area->id, {0, 0}));
    QVERIFY(panels.AreaPanel().isVisible());
    // Removing the bound object hides the panel through the document's change notification.
    doc.RemoveObject(area);
    QVERIFY(!panels.AreaPanel().isVisible());
    // A screenshot of a dropped series is saved only when TM_PANEL_SHOT is set.
    if (const QByteArray out = qgetenv("TM_PANEL_SHOT"); !out.isEmpty()) {
      CPlotDot* s = doc.NewSeries({200, -200}, {}, source::kDropped, std::string("Series 1"), true);
      panels.SeriesPanel().Bind(s->id, {0, 0});
      panels.SeriesPanel().grab().save(QString::fromUtf8(out));
    }
  }
};

QTEST_MAIN(InfoPanelsTest)
#include "info_panels_test.moc"
