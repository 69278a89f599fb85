// The sheet "Build function on formula" as a user clicks it: its pages, the
// lower-casing edits and the insert buttons, "Range of Y", the "Formula"
// name, Apply and OK, and the way in from a formula function's panel and
// from the menu. Set TM_GRAB_DIR to keep a picture of every page.
#include "formula/ui/formula_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/command_table.h"
#include "app/ui/info_panels.h"
#include "app/ui/main_frame.h"
#include "formula/ui/formula_insert.h"
#include "modal_helpers.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"
#include "platform/app_settings.h"
#include "widgets/number_field.h"

using namespace tracemont;
using tracemont::testing::Click;
using tracemont::testing::OnNextModal;

class FormulaSheetTest : public QObject {
  Q_OBJECT

 private slots:
  // Drives one sheet on a fresh document through all three pages, then presses Apply and OK. It
  // checks that OK after Apply changes the function already added and does not add a second one.
  void pagesEditAndBuild() {
    CMainDoc doc;
    CFormulaSheet sheet(doc, 0, cmd::kRedPoints);
    // Any message the sheet tries to show fails the test right there, so every edit below must go
    // through without complaint.
    sheet.Driver().showMessage = [](const std::string& t) { QFAIL(t.c_str()); };
    sheet.show();
    QTabWidget* tabs = sheet.Tabs();
    QCOMPARE(sheet.windowTitle(), QString("Build function on formula"));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0) + tabs->tabText(1) + tabs->tabText(2),
             QString("FormulaParametersLine"));
    testing::GrabPages(sheet, *tabs, "formula_sheet");

    FormulaPair* formulas = sheet.FuncPage()->Formulas();
    QCOMPARE(formulas->XEdit()->text(), QString("u"));
    QComboBox* functions = formulas->InsertPanel()->FunctionList();
    QStringList entries;
    for (int i = 0; i < functions->count(); ++i) entries << functions->itemText(i);
    QStringList sorted = entries;
    sorted.sort();
    // The list is compared with a sorted copy of itself, so its entries must already be in
    // alphabetical order.
    QCOMPARE(entries, sorted);
    QCOMPARE(functions->currentText(), QString("abs(u)"));

    // The Y edit is the target until X is used; typed letters become lower case.
    Click(*sheet.FuncPage(), "sqr");
    // Y starts as "u", like X, so the inserted piece goes after that "u" and brings its own
    // trailing space.
    QCOMPARE(formulas->YEdit()->text(), QString("usqrt(u) "));
    formulas->YEdit()->setText("2*u");
    formulas->XEdit()->setFocus();
    formulas->XEdit()->end(false);
    // The letters are typed in upper case; the expected text shows the edit lowers them as they
    // arrive.
    QTest::keyClicks(formulas->XEdit(), "*SIN(U)");
    QCOMPARE(formulas->XEdit()->text(), QString("u*sin(u)"));
    // Once X has had focus, inserts go to X. "Add" inserts the list's current entry, abs(u).
    Click(*sheet.FuncPage(), "Add");
    QCOMPARE(formulas->XEdit()->text(), QString("u*sin(u)abs(u) "));
    formulas->XEdit()->setText("u*sin(u)");

    // More than 255 characters: refused with a message, the text unchanged.
    const QString long250(250, QChar('1'));
    // Adding "exp(u) " (7 characters) to these 250 would make 257, which is past the 255 limit, so
    // the insert is refused.
    formulas->XEdit()->setText(long250);
    QString refusal;
    // The handler has to be set before the click, because the modal box opens inside that click
    // and reads its text from there.
    OnNextModal([&](QWidget* w) { refusal = qobject_cast<QMessageBox*>(w)->text(); });
    Click(*sheet.FuncPage(), "exp");
    QCOMPARE(refusal, QString("Formula longer than 255 characters: \"exp(u)\" is not added."));
    QCOMPARE(formulas->XEdit()->text(), long250);
    formulas->XEdit()->setText("u*sin(u)");

    // "Range of Y" copies the ends of the document's Y axis into UMin and UMax.
    Click(*sheet.FuncPage(), "Range of Y");
    const auto [yStart, yEnd] = AxisEnds(doc.Data().axisY);
    QCOMPARE(sheet.FuncPage()->findChild<NumberField*>("UMax")->Value(), yEnd);
    QCOMPARE(sheet.FuncPage()->findChild<NumberField*>("UMin")->Value(), yStart);

    tabs->setCurrentWidget(sheet.ParaPage());
    QCOMPARE(sheet.ParaPage()->findChildren<QLineEdit*>().front()->text(), QString("u*sin(u)"));
    // The name is built from both edits in the form "x=<X>; y=<Y>;".
    Click(*sheet.LinePage(), "Formula");
    QCOMPARE(sheet.LinePage()->NameEdit()->text(), QString("x=u*sin(u); y=2*u;"));

    // Apply adds the function at once, which is why Cancel now reads Close.
    sheet.PressApply();
    QCOMPARE(doc.Functions().size(), std::size_t(1));
    QCOMPARE(sheet.CancelButton()->text(), QString("Close"));
    QCOMPARE(doc.Functions().front()->name, std::string("x=u*sin(u); y=2*u;"));
    // A width of 20 is set after Apply; OK then changes that same function, and the stored width
    // is TenthMmToPlot(20).
    sheet.LinePage()->findChild<QSpinBox*>("LineWidth")->setValue(20);
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(doc.Functions().size(), std::size_t(1));
    QCOMPARE(doc.Functions().front()->lineWidth, TenthMmToPlot(20));
  }

  // The driver refuses "u/v" on OK. The result is one message, the sheet still open, no function
  // added, and Cancel keeps its text because nothing was applied.
  void aRefusedFormulaKeepsTheSheetOpen() {
    CMainDoc doc;
    CFormulaSheet sheet(doc, 0, cmd::kRedPoints);
    std::vector<std::string> messages;
    sheet.Driver().showMessage = [&](const std::string& t) { messages.push_back(t); };
    sheet.show();
    sheet.FuncPage()->Formulas()->XEdit()->setText("u/v");
    sheet.accept();
    QVERIFY(sheet.isVisible());
    QCOMPARE(messages.size(), std::size_t(1));
    QVERIFY(doc.Functions().empty());
    QCOMPARE(sheet.CancelButton()->text(), QString("Cancel"));
  }

  void aFormulaFunctionsPanelOpensTheSheetOnIt() {
    CMainDoc doc;
    FormulaCurve curve;
    curve.yText = "u^2";
    curve.uMin = 0.123;
    curve.uMax = 4.567;
    const std::vector<DotValue> range{{0, 0}, {0, 5}, {5, 5}, {5, 0}};
    // This is the only function built from formula parameters; the one below is not, and its panel
    // hides the properties button.
    CPlotFunc* f = doc.NewFunction(BuildFormulaParams(curve), range, FunctionStyle{});
    FuncParams line(12, 0.0);
    CPlotFunc* fitted = doc.NewFunction(line, range, FunctionStyle{});
    CInfoPanels panels(
        doc,
        [] {
          return Rect{0, 0, 500, -400};
        },
        nullptr);
    CFuncInfo& panel = panels.FunctionPanel();
    QVERIFY(panel.Bind(fitted->id, {100, 100}));
    QVERIFY(panel.PropertiesButton()->isHidden());
    QVERIFY(panel.Bind(f->id, {100, 100}));
    QVERIFY(!panel.PropertiesButton()->isHidden());

    bool edited = false;
    // The handler is set before the click because the sheet opens modally inside it. It checks the
    // curve's values were loaded, edits Y and accepts.
    OnNextModal([&](QWidget* w) {
      auto* sheet = qobject_cast<CFormulaSheet*>(w);
      QVERIFY(sheet);
      QCOMPARE(sheet->FuncPage()->Formulas()->YEdit()->text(), QString("u^2"));
      QCOMPARE(sheet->FuncPage()->findChild<NumberField*>("UMin")->Value(), 0.123);
      sheet->FuncPage()->Formulas()->YEdit()->setText("u^3");
      sheet->accept();
      edited = true;
    });
    panel.PropertiesButton()->click();
    QVERIFY(edited);
    // Still two functions: editing the formula function does not add a third one.
    QCOMPARE(doc.Functions().size(), std::size_t(2));
    const CPlotFunc* made = panel.Function();
    QVERIFY(made);
    QCOMPARE(ReadFormulaParams(made->params)->yText, std::string("u^3"));
    // uMax was not touched in the sheet, so it keeps the curve's 4.567.
    QCOMPARE(ReadFormulaParams(made->params)->uMax, 4.567);
  }

  // The menu command is enabled on an empty document. It opens a sheet for a new function
  // (EditedId 0), and accepting it with its defaults adds one function that a single Undo removes.
  void theFormulaCommandIsEnabledAndOpensANewSheet() {
    QTemporaryDir dir;
    AppSettings settings(dir.filePath("settings.ini"));
    CMainDoc doc;
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath());
    QVERIFY(frame.Action(cmd::kFormula)->isEnabled());
    bool opened = false;
    OnNextModal([&](QWidget* w) {
      auto* sheet = qobject_cast<CFormulaSheet*>(w);
      opened = sheet && sheet->Driver().EditedId() == 0;
      if (sheet) sheet->accept();
    });
    frame.Action(cmd::kFormula)->trigger();
    QVERIFY(opened);
    QCOMPARE(doc.Functions().size(), std::size_t(1));
    QVERIFY(doc.Undo());
    QVERIFY(doc.Functions().empty());
  }
};

QTEST_MAIN(FormulaSheetTest)
#include "formula_sheet_test.moc"
