/*
 * Exercises the point import and export widgets: the cell checks of the points table model, paste,
 * copy, delete and keyboard editing in the table widget, and the read wizard on new, clipboard and
 * CSV sources. It also covers the text export dialog, copying points to the clipboard and the
 * points editor. Each slot builds its own document and widgets, but the system clipboard is shared
 * by the whole process, so a test that reads it sets it first. The wizard tests drive pages in
 * order with Next, because a later page works on what the earlier one collected.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ui/points_editor.h"
#include "app/ui/points_export_dialogs.h"
#include "app/ui/points_table.h"
#include "app/ui/read_pages.h"
#include "model/main_doc.h"

using namespace tracemont;

namespace {

// Gives the series default style, the read source and the name "s", and returns the document's
// pointer to it.
CPlotDot* AddSeries(CMainDoc& doc, const std::vector<DotValue>& values) {
  return doc.NewSeriesFromValues(values, SeriesStyle{}, source::kRead, std::string("s"));
}

// Moves the wizard on by one page, as the Next button does.
void Next(QWizard& wizard) { wizard.next(); }

}  // namespace

// QTEST_MAIN runs each private slot as one test case, in declaration order.
class PointsIoTest : public QObject {
  Q_OBJECT

 private slots:
  // Column 0 holds the row number, so check columns 1..3 are fields 0..2. With the single range
  // 0..10: (0,1) "1.5" passes, (0,2) "abc" is red, (0,3) "" is not an error, (1,1) "12" is yellow,
  // and (1,3) "x" is red. Number checks are already on, since nothing here turns them on before
  // the red cases are checked.
  void tableMarksBadAndOutOfRangeCellsOnlyWhileTheChecksAreOn() {
    CPointsTableModel model(3);
    model.SetRows({{"1.5", "abc", ""}, {"12", "2", "x"}});
    model.SetRanges({{0, 10, 1}});
    model.SetCheckRanges(true);
    struct Case {
      int row, column;
      bool red, yellow;
    } cases[] = {{0, 1, false, false}, {0, 2, true, false}, {0, 3, false, false},
                 {1, 1, false, true},  {1, 3, true, false}};
    for (const Case& c : cases) {
      QCOMPARE(model.IsNumberError(c.row, c.column), c.red);
      QCOMPARE(model.IsOutOfRange(c.row, c.column), c.yellow);
    }
    // A number error paints the cell pure red.
    QCOMPARE(model.data(model.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    // With both checks off, the background goes away even though the cells still hold bad text.
    model.SetCheckNumbers(false);
    model.SetCheckRanges(false);
    QVERIFY(!model.data(model.index(0, 2), Qt::BackgroundRole).isValid());
    QVERIFY(!model.data(model.index(1, 1), Qt::BackgroundRole).isValid());
  }

  // The confirmation callback agrees only when its text begins "2 lines were selected.", so a
  // four-row delete is refused and a two-row delete goes through.
  void tableNumbersRowsAndKeepsOneEmptyRowAfterDeletingAll() {
    CTableList table(3);
    int asked = 0;
    table.SetConfirm([&](const QString& text) {
      ++asked;
      return text.startsWith("2 lines were selected.");
    });
    table.Model().SetRows({{"1", "2", "3"}, {"4", "5", "6"}});
    // With nothing selected, the row is added after the two existing ones as row 2. The decimal
    // comma in "8,5" is stored as "8.5", and the call returns the number of pasted rows.
    QCOMPARE(table.PasteText("7\t8,5\t9\r\n"), 1);
    // The number column is 1-based, so the third row shows 3.
    QCOMPARE(table.Model().data(table.Model().index(2, 0), Qt::DisplayRole).toString(), QString("3"));
    QCOMPARE(table.Model().RowFields(2), (std::vector<std::string>{"7", "8.5", "9"}));
    table.selectRow(0);
    // Space-separated fields are split as well.
    QCOMPARE(table.PasteText("0 0 0"), 1);  // before the selected row
    QCOMPARE(table.Model().RowFields(0).front(), std::string("0"));
    QCOMPARE(table.Model().RowFields(1).front(), std::string("1"));

    table.selectAll();
    // Four rows are selected by now ("0 0 0" plus the three earlier ones), so the message does not
    // start with "2 lines" and nothing is deleted.
    QCOMPARE(table.DeleteSelected(), 0);  // 4 rows: the confirmation says no
    table.clearSelection();
    // Two rows are selected one by one through the selection model, so exactly rows 0 and 1 are
    // marked.
    table.selectionModel()->select(table.Model().index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table.selectionModel()->select(table.Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(table.DeleteSelected(), 2);
    QCOMPARE(table.Model().rowCount(), 2);
    table.SetConfirm([](const QString&) { return true; });
    table.selectAll();
    table.DeleteSelected();
    // Deleting every row leaves one empty row, numbered 1, in place of an empty table.
    QCOMPARE(table.Model().rowCount(), 1);
    QCOMPARE(table.Model().RowFields(0), (std::vector<std::string>{"", "", ""}));
    QCOMPARE(table.Model().data(table.Model().index(0, 0), Qt::DisplayRole).toString(), QString("1"));
    // The count is at least two because the refused and the accepted delete both asked.
    QVERIFY(asked >= 2);
  }

  void typingInTheTableMovesFromCellToCellAndAddsRows() {
    CTableList table(3);
    table.Model().SetRows({{"0.", "0.", "0."}});
    table.resize(400, 300);
    // The table must be shown and exposed before focus and key events reach it.
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.setFocus();
    table.setCurrentIndex(table.Model().index(0, 1));
    // Keys go to the focused widget, which is the open cell editor while editing and the table
    // otherwise.
    const auto type = [&](const QString& text) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &table;
      QTest::keyClicks(target, text);
    };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) {
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &table;
      QTest::keyClick(target, k, m);
    };
    // A digit starts editing with itself as the new text; Down goes on to
    // the next row, adding it past the last.
    type("5");
    // Down commits "5" into field 0 of row 0 and moves to row 1, which is added because row 0 was
    // the last one.
    key(Qt::Key_Down);
    type("6");
    key(Qt::Key_Tab);
    type("7");
    // Return commits "7" into field 1 of row 1 without adding a row, so two rows remain.
    key(Qt::Key_Return);
    QCoreApplication::processEvents();  // Enter commits through the event loop
    QCOMPARE(table.Model().rowCount(), 2);
    QCOMPARE(table.Model().RowFields(0), (std::vector<std::string>{"5", "0.", "0."}));
    QCOMPARE(table.Model().RowFields(1), (std::vector<std::string>{"6", "7", ""}));

    // Tab after the last column wraps to the next row, Shift+Tab back.
    table.setCurrentIndex(table.Model().index(1, 3));
    type("8");
    // Tab from column 3 commits "8" and wraps to column 1 of a new third row.
    key(Qt::Key_Tab);
    QCOMPARE(table.currentIndex(), table.Model().index(2, 1));
    key(Qt::Key_Backtab);
    QCOMPARE(table.currentIndex(), table.Model().index(1, 3));
    // Escape here cancels nothing that matters, because "8" was already committed by the Tab.
    key(Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(table.Model().RowFields(1)[2], std::string("8"));
    QCOMPARE(table.Model().rowCount(), 3);

    // Ctrl+V pastes clipboard rows before the current one.
    QGuiApplication::clipboard()->setText("1,5\t2\r\n3\t4\r\n");
    // Focus goes back to the table so that Ctrl+V reaches the table and not a leftover editor.
    table.setFocus();
    table.selectRow(0);
    key(Qt::Key_V, Qt::ControlModifier);
    // The two clipboard rows are inserted before row 0, so 3 + 2 = 5 rows. The first row has "1,5"
    // turned into "1.5" and an empty third field.
    QCOMPARE(table.Model().rowCount(), 5);
    QCOMPARE(table.Model().RowFields(0), (std::vector<std::string>{"1.5", "2", ""}));
  }

  void theWizardOnANewTablePastesAndTakesEveryTypedRow() {
    CMainDoc doc;
    CReadPages wizard(doc, NewTableSource(), {cmd::kRedPoints, 0, 10});
    wizard.show();
    // The Paste button is looked up by its text.
    QPushButton* paste = nullptr;
    for (QPushButton* b : wizard.findChildren<QPushButton*>())
      if (b->text() == "Paste") paste = b;
    QVERIFY(paste);
    QGuiApplication::clipboard()->setText("1\t10\n2\t20\n3\t30\n");
    // With no selection, the pasted rows go after the starting row.
    wizard.Table().clearSelection();
    paste->click();
    Next(wizard);
    // One starting row plus three pasted rows gives four.
    QCOMPARE(wizard.Collected().size(), std::size_t(4));  // "0." and the three pasted
  }

  void copiedRowsPasteBackWithDecimalPoints() {
    CTableList from(3);
    from.Model().SetRows({{"1.5", "2", ""}});
    from.selectAll();
    // The clipboard gets the decimal comma, tab separators, a trailing empty field and CRLF.
    // Pasting into a new table reads the same text back as "1.5".
    QCOMPARE(from.CopySelected(1), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("1,5\t2\t\r\n"));
    CTableList to(3);
    QCOMPARE(to.Paste(), 1);
    QCOMPARE(to.Model().RowFields(0), (std::vector<std::string>{"1.5", "2", ""}));
  }

  void wizardOnATypedTableMakesAScaledSeriesInRange() {
    CMainDoc doc;
    CReadPages wizard(doc, ClipboardSource("X\tY\n1\t10\n2\t20\n3\t30\n").value(), {cmd::kRedPoints, 0, 10});
    wizard.show();
    // The first line is 2, so the "X\tY" header line is skipped.
    QCOMPARE(wizard.firstLine->value(), 2);
    QVERIFY(!wizard.Table().Model().ReadOnly());
    // Row 3 is the "3 30" line, because row 0 holds the header; field 2 is its Y value, which
    // changes from 30 to 40.
    wizard.Table().Model().setData(wizard.Table().Model().index(3, 2), "40", Qt::EditRole);
    Next(wizard);
    QCOMPARE(wizard.currentId(), 1);
    QCOMPARE(wizard.Collected().size(), std::size_t(3));
    // The range fields show 3 and 40, the largest X and Y collected, padded to four characters.
    QCOMPARE(wizard.range[1]->text(), QString("   3"));
    QCOMPARE(wizard.range[3]->text(), QString("  40"));
    // Only rows from X = 2 upward are kept, so 2 of the 3 rows remain.
    wizard.fromRange->setChecked(true);
    wizard.range[0]->setText("2");
    // A negative X factor ends up as 0, so each kept X becomes 0. Y is doubled: 40 × 2 = 80 for
    // the second kept point.
    wizard.multiplyX->setText("-3");  // taken as 0
    wizard.multiplyY->setText("2");
    wizard.recalc->setChecked(true);
    Next(wizard);
    QCOMPARE(wizard.currentId(), 2);
    QCOMPARE(wizard.Kept().size(), std::size_t(2));
    // "Recalc" takes the range fields unscaled.
    QCOMPARE(wizard.finalAxis[0]->text(), QString("2"));
    QCOMPARE(wizard.finalAxis[3]->text(), QString("  40"));
    wizard.aspect->setText("25");
    wizard.accept();
    CPlotDot* series = wizard.Outcome().series;
    QVERIFY(series);
    QCOMPARE(series->source, source::kRead);
    QCOMPARE(series->name, std::string("Data from Clipboard"));
    // The aspect typed as 25 ends up as 10 on the series.
    QCOMPARE(series->aspect, 10.0);
    // The colour comes from the command passed to the wizard.
    QCOMPARE(series->ColourCommand(), cmd::kRedPoints);
    QCOMPARE(series->Values().size(), std::size_t(2));
    QCOMPARE(series->Values()[1].x, 0.0);
    QCOMPARE(series->Values()[1].y, 80.0);
  }

  void wizardReadsACsvFileAsATableAndSaysWhatItSkipped() {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header, a quoted note holding the delimiter, an empty field, NA.
    file.write("t;v;note\r\n0;1,5;\"a; b\"\r\n1;;c\r\n2;NA;\r\n3;4,25;\r\n");
    file.close();
    std::string error;
    auto source = FileSource(path.toStdString(), error);
    QVERIFY(source);
    CMainDoc doc;
    CReadPages wizard(doc, std::move(*source), {cmd::kRedPoints, 0, 10});
    wizard.show();
    // Table reading, the ';' delimiter and the decimal comma are all detected from the file.
    QCOMPARE(wizard.readAs->currentIndex(), 1);  // a CSV file is a table
    QCOMPARE(wizard.delimiter->currentData().toInt(), int(';'));
    QVERIFY(wizard.decimalComma->isChecked());
    QCOMPARE(wizard.firstLine->value(), 2);
    // Row 1 is the first data row; the quotes keep "a; b" as one field.
    QCOMPARE(wizard.Table().Model().RowFields(1)[2], std::string("a; b"));
    // A picture is saved only when TM_GRAB_DIR is set.
    if (const QString grab = qEnvironmentVariable("TM_GRAB_DIR"); !grab.isEmpty())
      wizard.grab().save(QDir(grab).filePath("import_csv_table.png"));
    Next(wizard);
    QCOMPARE(wizard.currentId(), 1);
    // The rows starting 0 and 3 are kept, with Y values 1.5 and 4.25. The header, the row with an
    // empty value and the NA row are skipped.
    QCOMPARE(wizard.Collected().size(), std::size_t(2));
    QCOMPARE(wizard.Collected()[1].y, 4.25);
    QCOMPARE(wizard.report->text(),
             QString("5 rows read, 2 kept, 3 skipped (1 header row, 2 with a missing value)"));
    QVERIFY(wizard.skippedRows->toPlainText().contains("row 3 (line 3): missing value in column 2"));
    if (const QString grab = qEnvironmentVariable("TM_GRAB_DIR"); !grab.isEmpty())
      wizard.grab().save(QDir(grab).filePath("import_report.png"));

    // The same file by the text rules: semicolons split, the quote is text.
    wizard.back();
    // Index 0 reads the file by the text rules, which disables the delimiter choice; the report
    // then counts lines rather than rows.
    wizard.readAs->setCurrentIndex(0);
    QVERIFY(!wizard.delimiter->isEnabled());
    Next(wizard);
    QVERIFY(wizard.report->text().startsWith("5 lines read"));
  }

  void textDialogPreviewsAtMost500PointsAndWritesAll() {
    CMainDoc doc;
    std::vector<DotValue> values;
    for (int i = 0; i < 600; ++i) values.emplace_back(i, i);
    AddSeries(doc, values);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.txt");
    CPointsTextDialog dialog(doc, cmd::kBlackPoints, path);
    // The preview has 502 newlines: a names line, a units line and 500 of the 600 points.
    QCOMPARE(dialog.PreviewText().count('\n'), 502);  // names, units, 500 points
    QVERIFY(dialog.Write().ok);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file has 2 + 600 = 602 newlines, so every point is written.
    QCOMPARE(file.readAll().count('\n'), 602);
  }

  void copyPointsTextLeavesTheClipboardAloneWithoutPoints() {
    CMainDoc doc;
    QGuiApplication::clipboard()->setText("keep");
    // With no points selected, the call copies 0 points and leaves the clipboard unchanged.
    QCOMPARE(CopyPointsText(doc, 0, nullptr, true, false), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("keep"));
    CPlotDot* series = AddSeries(doc, {{1.5, 2, 1}});
    series->SelectPoint(0);
    QCOMPARE(CopyPointsText(doc, 0, nullptr, true, false), 1);
    // The selected point (1.5, 2, 1) is written with three decimals and a decimal comma, and Z as
    // a whole number.
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(" 1,500\t 2,000\t1\r\n"));
  }

  void editorKeepsFourDigitsOnOkAndChangesNothingOnCancel() {
    CMainDoc doc;
    CPlotDot* series = AddSeries(doc, {{3.14159, 1, 0}, {12, 2, 5}, {4, 4, 4}});
    {
      // The editor gets the X and Y ranges 0..10.
      CPointsEditor editor(series, 0, 10, 0, 10);
      CPointsTableModel& model = editor.Table().Model();
      QCOMPARE(model.rowCount(), 3);
      QCOMPARE(model.data(model.index(2, 0), Qt::DisplayRole).toString(), QString("3"));
      // Row 1 holds X = 12, which lies outside 0..10.
      QVERIFY(model.IsOutOfRange(1, 1));  // X = 12 beyond 0..10
      editor.rangeCheck->setChecked(false);
      QVERIFY(!model.IsOutOfRange(1, 1));
      model.setData(model.index(2, 1), "", Qt::EditRole);
      // Reject discards the edit, so X keeps its full precision of 3.14159.
      editor.reject();
    }
    QCOMPARE(series->Values().size(), std::size_t(3));
    QCOMPARE(series->Values()[0].x, 3.14159);
    {
      CPointsEditor editor(series, 0, 10, 0, 10);
      CPointsTableModel& model = editor.Table().Model();
      model.setData(model.index(2, 1), "", Qt::EditRole);  // X empty: (0, 4, 0), Z needs all three cells
      editor.accept();
    }
    QCOMPARE(series->Values().size(), std::size_t(3));
    // Accept writes back four significant digits, so 3.14159 becomes 3.142.
    QCOMPARE(series->Values()[0].x, 3.142);
    QCOMPARE(series->Values()[1].x, 12.0);
    // With its X cell empty, row 2 becomes X 0 and Y 4, and Z drops to 0.
    QCOMPARE(series->Values()[2].x, 0.0);
    QCOMPARE(series->Values()[2].z, 0.0);
  }
};

// This creates the application object and runs every slot. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(PointsIoTest)
#include "points_io_test.moc"
