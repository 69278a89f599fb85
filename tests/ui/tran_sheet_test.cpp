// The sheet "Transform selected points to new series" as a user clicks it:
// its pages and their defaults, the source lists and what the Parameters
// page shows for them, the "Formula" title, Apply, OK and Cancel, and the
// ways in: the commands with the view's selection and the panels'
// "Transform...". Set TM_GRAB_DIR to keep a picture of every page.
#include "formula/ui/tran_sheet.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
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

using namespace tracemont;
using tracemont::testing::Click;
using tracemont::testing::OnNextModal;

namespace {

std::vector<DotValue> Points() {
  std::vector<DotValue> points;
  for (int i = 0; i < 4; ++i) points.emplace_back(i, 10.0 * (i + 1), 100 + i);
  return points;
}

}  // namespace

class TranSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesShowTheirFieldsAndApplyReplacesItsSeries() {
    CMainDoc doc;
    FuncParams line(12, 0.0);
    line[11] = 2.0;  // y = 2x
    CPlotFunc* f = doc.NewFunction(line, {{0, 0}, {0, 5}, {5, 5}, {5, 0}}, FunctionStyle{});
    f->name = "twice";
    CTranSheet sheet(doc, Points(), {cmd::kRedPoints, cmd::kTrianglePoints, 20});
    std::vector<std::string> messages;
    sheet.Driver().showMessage = [&](const std::string& t) { messages.push_back(t); };
    sheet.show();
    QTabWidget* tabs = sheet.Tabs();
    QCOMPARE(sheet.windowTitle(), QString("Transform selected points to new series"));
    QCOMPARE(tabs->tabText(0) + tabs->tabText(1) + tabs->tabText(2),
             QString("FormulaParametersSeries"));
    testing::GrabPages(sheet, *tabs, "tran_sheet");

    // Formula page: the defaults, the sources, the parameter buttons.
    FormulaPair* formulas = sheet.FuncPage()->Formulas();
    QCOMPARE(formulas->XEdit()->text(), QString("u"));
    QCOMPARE(formulas->YEdit()->text(), QString("v"));
    QComboBox* a = sheet.FuncPage()->SourceList(0);
    QCOMPARE(a->count(), 4);
    QCOMPARE(a->currentText(), QString("Const"));
    QCOMPARE(a->itemText(3), QString("twice"));
    Click(*sheet.FuncPage(), "b");
    QCOMPARE(formulas->YEdit()->text(), QString("v b "));
    formulas->YEdit()->setText("v+b");
    sheet.FuncPage()->SourceList(1)->setCurrentIndex(1);  // Medium X
    sheet.FuncPage()->SourceList(2)->setCurrentIndex(3);  // the function

    // Parameters page: a constant that is no number reads "0" the next
    // time; a source shows its name, read-only.
    tabs->setCurrentWidget(sheet.ParaPage());
    QLineEdit* constantA = sheet.ParaPage()->ConstantEdit(0);
    QVERIFY(!constantA->isReadOnly());
    QCOMPARE(sheet.ParaPage()->ConstantEdit(1)->text(), QString("Medium X"));
    QVERIFY(sheet.ParaPage()->ConstantEdit(1)->isReadOnly());
    QCOMPARE(sheet.ParaPage()->ConstantEdit(2)->text(), QString("twice"));
    constantA->setFocus();
    QTest::keyClicks(constantA, "abc");
    tabs->setCurrentWidget(sheet.LinePage());
    tabs->setCurrentWidget(sheet.ParaPage());
    QCOMPARE(constantA->text(), QString("0"));

    // Series page: the editor's look, the count, the "Formula" title.
    QCOMPARE(sheet.LinePage()->findChild<QLabel*>("PointCount")->text(), QString("4"));
    QCOMPARE(sheet.LinePage()->findChild<QComboBox*>("SeriesColour")->currentData().toInt(),
             cmd::kRedPoints);
    QCOMPARE(sheet.LinePage()->findChild<QComboBox*>("SeriesMarker")->currentData().toInt(),
             cmd::kTrianglePoints);
    QCOMPARE(sheet.LinePage()->findChild<QSpinBox*>("SeriesRadius")->value(), 20);
    QCOMPARE(sheet.LinePage()->TitleEdit()->text(), QString("Transform"));
    formulas->XEdit()->setText("u*2");
    formulas->YEdit()->setText("v");
    Click(*sheet.LinePage(), "Formula");
    QCOMPARE(sheet.LinePage()->TitleEdit()->text(), QString("x=u*2; y=v;"));

    sheet.PressApply();
    sheet.PressApply();
    QVERIFY(messages.empty());
    QCOMPARE(doc.Series().size(), std::size_t(1));
    const CPlotDot& made = *doc.Series().front();
    QCOMPARE(made.name, std::string("x=u*2; y=v;"));
    QCOMPARE(made.ShapeCommand(), cmd::kTrianglePoints);
    QCOMPARE(made.Values().back().x, 6.0);
    QCOMPARE(sheet.CancelButton()->text(), QString("Close"));
    sheet.reject();  // Cancel keeps what Apply made
    QCOMPARE(doc.Series().size(), std::size_t(1));

    // OK with a formula failing at every point: the message, the sheet stays.
    CTranSheet second(doc, Points(), {});
    second.Driver().showMessage = [&](const std::string& t) { messages.push_back(t); };
    second.show();
    second.FuncPage()->Formulas()->XEdit()->setText("u/0");
    second.accept();
    QVERIFY(second.isVisible());
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(doc.Series().size(), std::size_t(1));
  }

  void commandsAndPanelsOpenTheSheetOnTheirPoints() {
    QTemporaryDir dir;
    AppSettings settings(dir.filePath("settings.ini"));
    CMainDoc doc;
    CPlotDot* series = doc.NewSeriesFromValues(Points(), SeriesStyle{cmd::kBluePoints},
                                               source::kRead, std::string("blue"));
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath());
    QVERIFY(!frame.Action(cmd::kTransformSelected)->isEnabled());
    series->SelectPoint(0);
    series->SelectPoint(2);
    doc.RecountSelectedAreas();  // the frame's command states follow
    QVERIFY(frame.Action(cmd::kTransformSelected)->isEnabled());

    // 32797 in black: the selected points are blue, so the message.
    QString message;
    OnNextModal([&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) message = box->text();
    });
    frame.Action(cmd::kTransformAll)->trigger();
    QCOMPARE(message, QString("There are no points in areas selected"));

    // 32796 takes the two selected points.
    int count = 0;
    OnNextModal([&](QWidget* w) {
      if (auto* sheet = qobject_cast<CTranSheet*>(w)) {
        count = static_cast<int>(sheet->Driver().Points().size());
        sheet->accept();
      }
    });
    frame.Action(cmd::kTransformSelected)->trigger();
    QCOMPARE(count, 2);
    QCOMPARE(doc.Series().size(), std::size_t(2));
    QCOMPARE(doc.Series().back()->source, source::kTransformed);

    // The series panel's "Transform..." takes every point of its series.
    CInfoPanels panels(
        doc,
        [] {
          return Rect{0, 0, 500, -400};
        },
        nullptr);
    QVERIFY(panels.SeriesPanel().Bind(doc.Series().front()->id, {100, 100}));
    count = 0;
    OnNextModal([&](QWidget* w) {
      if (auto* sheet = qobject_cast<CTranSheet*>(w))
        count = static_cast<int>(sheet->Driver().Points().size());
    });
    Click(panels.SeriesPanel(), "Transform...");
    QCOMPARE(count, 4);
    QCOMPARE(doc.Series().size(), std::size_t(2));  // cancelled: nothing made
  }
};

QTEST_MAIN(TranSheetTest)
#include "tran_sheet_test.moc"
