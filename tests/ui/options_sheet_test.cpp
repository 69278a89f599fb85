/*
 * Tests COptionsSheet against a CMainDoc: the caption and page order in each mode, that OK without
 * edits leaves the stored document byte-identical, that edits apply as one undo step, that cancel
 * changes nothing, and how the unit switch and the derived axis end behave. Stored writes the
 * document's snapshot to a temporary file and reads its bytes back for comparison. MakeAwkward
 * fills the document with values that could be lost in display: many digits, flags other than 1,
 * and texts with CR LF line ends. TypeInto edits a field the way typing would.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ui/opt_page_axis.h"
#include "app/ui/opt_page_editor.h"
#include "app/ui/opt_page_format.h"
#include "app/ui/opt_page_size.h"
#include "app/ui/options_sheet.h"
#include "base/text.h"
#include "model/document_file.h"
#include "model/main_doc.h"

using namespace tracemont;

namespace {

// The document as its archive stores it: any change of a stored value
// changes these bytes.
QByteArray Stored(const CMainDoc& doc) {
  // The directory lives until the function returns, after the file has been read. A failed write
  // or open gives an empty array, which the first test checks for.
  QTemporaryDir dir;
  const std::string path = dir.filePath("doc.tmr").toStdString();
  if (!WriteSnapshotFile(path, doc.Data()).ok) return {};
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Values that the boxes show with fewer digits than stored, flags stored
// as values other than 1, and texts with line ends a text box would change.
void MakeAwkward(CMainDoc& doc) {
  // Writes straight into the document's data by reference, so none of these settings goes through
  // undo.
  DocumentData& d = doc.Data();
  d.inches = 1;
  d.title = "Run 7\r\nsecond line";
  d.comment = "Fitted by hand\r\n";
  d.indents[2].flag = 5;
  d.indents[3].factor = 1.23456789;
  d.axisX.scale.b = 0.123456789;
  d.axisX.scale.k = 0.0123456789;
  d.axisX.arrow = 7;
  d.axisY.scale.type = CAxeScale::kLogarithmic;
  d.axisY.scale.b = 3.14159265;
  d.axisY.scale.base = 10.000001;
  d.axisY.scale.direction = -3;
  d.axisY.band = 1.333333;
  d.visu.font.italic = 255;
  d.editor.pictureStretched = 9;
  d.editor.pictureFile = "/data/graphs/scan 12.png";
  CHdistSettings& density = d.histo.density;
  density.kernelKind = 7;
  density.quality = 9;
  density.DeriveCells();
  density.areaProportional = 3;
  density.byColour = 4;
  density.showMode = 5;
  density.colourScale = {{255, 65280}, 99.123456789, 0.333333333, 2};
  density.range = {6, 0.1234567, 0.0456789, Rgb(1, 2, 3)};
  d.histo.diagram.cell = {0.123456789, 0.06};
  d.histo.diagram.symbols = 8;
  d.histo.diagram.fixedPosition = 3;
  d.histo.diagram.trendLines = 2;
  doc.ApplyPageSize(2541, 1103);  // 10.004 x 4.343 inch: not exact in "%4.4g"
  // Cleared so that the tests can check the sheet itself leaves the document unmodified.
  doc.SetModified(false);
}

void TypeInto(QLineEdit& field, const QString& text) {
  // Selecting everything first makes the typed text replace what the field showed.
  field.selectAll();
  QTest::keyClicks(&field, text);
}

}  // namespace

class OptionsSheetTest : public QObject {
  Q_OBJECT

 private slots:
  void sheetsHaveTheirCaptionsAndPagesInOrder() {
    CMainDoc doc;
    COptionsSheet options(doc, COptionsSheet::Mode::PlotOptions);
    QCOMPARE(options.windowTitle(), QString("Plot options"));
    QStringList titles;
    for (int i = 0; i < options.PageCount(); ++i) titles << options.Tabs().tabText(i);
    QCOMPARE(titles,
             QStringList({"Page", "Axie X", "Axie Y", "Format", "Editor", "Density", "Distribution", "Diagram"}));

    COptionsSheet setup(doc, COptionsSheet::Mode::PageSetup);
    QCOMPARE(setup.windowTitle(), QString("Page Setup"));
    // Page Setup holds only the first three pages, with Axie Y last.
    QCOMPARE(setup.PageCount(), 3);
    QCOMPARE(setup.Tabs().tabText(2), QString("Axie Y"));
  }

  void okWithoutEditsWritesBackExactlyWhatItShowed() {
    CMainDoc doc;
    MakeAwkward(doc);
    const QByteArray before = Stored(doc);
    QVERIFY(!before.isEmpty());

    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    sheet.accept();
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QCOMPARE(Stored(doc), before);
    // No undo step and no modified flag: values that were shown but not changed are not written
    // back as an edit.
    QVERIFY(!doc.CanUndo());
    QVERIFY(!doc.IsModified());
  }

  void editedValuesApplyAsOneUndoStep() {
    CMainDoc doc;
    const CAxeScale x0 = doc.Data().axisX.scale;
    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    auto* axis = sheet.FindPage<COptPageAxis>();
    auto* size = sheet.FindPage<COptPageSize>();
    auto* format = sheet.FindPage<COptPageFormat>();
    auto* editor = sheet.FindPage<COptPageEditor>();
    QVERIFY(axis && size && format && editor);
    TypeInto(axis->StartField(), "2.5");
    TypeInto(axis->InOneField(), "0,5");  // a decimal comma is read too
    // The sheet starts in centimetres, so 20.04 cm is stored as 2004 in tenths of a millimetre.
    TypeInto(size->WidthField(), "20.04");
    format->TextSizeBox(1).setValue(80);
    editor->StepBox().setValue(40);
    sheet.accept();

    const DocumentData& d = doc.Data();
    QCOMPARE(d.axisX.scale.b, 2.5);
    QCOMPARE(d.axisX.scale.k, 0.5);
    QCOMPARE(d.pageWidth, 2004);
    QCOMPARE(d.visu.textSizes[1], 80);
    QCOMPARE(d.editor.drawingStep, 40);
    QVERIFY(doc.IsModified());
    // The new page width reached the layout: the X axis is longer now.
    QVERIFY(d.axisX.Length() > x0.hi - x0.lo);

    // One Undo restores all five values to their defaults, and CanUndo being false shows that only
    // one step was recorded.
    QVERIFY(doc.Undo());
    QCOMPARE(doc.Data().axisX.scale.b, x0.b);
    QCOMPARE(doc.Data().axisX.scale.k, x0.k);
    QCOMPARE(doc.Data().pageWidth, 1500);
    QCOMPARE(doc.Data().visu.textSizes[1], 60);
    QCOMPARE(doc.Data().editor.drawingStep, 10);
    QVERIFY(!doc.CanUndo());
  }

  void cancelChangesNothing() {
    CMainDoc doc;
    MakeAwkward(doc);
    const QByteArray before = Stored(doc);
    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    TypeInto(sheet.FindPage<COptPageAxis>()->StartField(), "99");
    // The unit switch and the restored default step are discarded with the rest.
    sheet.FindPage<COptPageSize>()->SetInches(false);
    sheet.FindPage<COptPageEditor>()->RestoreDefaultStep();
    sheet.reject();
    QCOMPARE(Stored(doc), before);
    QVERIFY(!doc.CanUndo());
  }

  void unitSwitchReshowsSizesWithoutChangingThem() {
    CMainDoc doc;  // 1500 x 1100 (0.1 mm), centimetres, k = 1 per cm
    COptionsSheet sheet(doc, COptionsSheet::Mode::PageSetup);
    auto* size = sheet.FindPage<COptPageSize>();
    auto* axis = sheet.FindPage<COptPageAxis>();
    // 1500 tenths of a millimetre is shown as 15 cm, padded to four characters, with 1 per cm.
    QCOMPARE(size->WidthField().text(), QString("  15"));
    QCOMPARE(axis->InOneField().text(), QString("   1"));

    size->SetInches(true);
    // In inches: 1500 / 254 = 5.906, 1100 / 254 = 4.331, and 1 per cm becomes 2.54 per inch.
    QCOMPARE(size->WidthField().text(), QString("5.906"));
    QCOMPARE(size->HeightField().text(), QString("4.331"));
    QCOMPARE(axis->InOneField().text(), QString("2.54"));
    size->SetInches(false);
    QCOMPARE(size->WidthField().text(), QString("  15"));
    size->SetInches(true);

    // Only the unit flag changes on accept; the sizes and k stay as stored, in tenths of a
    // millimetre and per cm.
    sheet.accept();
    QCOMPARE(doc.Data().inches, 1);
    QCOMPARE(doc.Data().pageWidth, 1500);
    QCOMPARE(doc.Data().pageHeight, 1100);
    QCOMPARE(doc.Data().axisX.scale.k, 1.0);
  }

  void endFollowsStartAndInOneInTheShownUnit() {
    CMainDoc doc;
    // Set to inches before the sheet opens, so its fields show inch values.
    doc.Data().inches = 1;
    const double length = doc.Data().axisX.Length();  // cm
    COptionsSheet sheet(doc, COptionsSheet::Mode::PageSetup);
    auto* axis = sheet.FindPage<COptPageAxis>();
    TypeInto(axis->StartField(), "10");
    TypeInto(axis->InOneField(), "5.08");  // per inch: 2 per cm
    // The end is start + k × length in cm: 10 + 2 × length.
    QCOMPARE(axis->EndText(), QString::fromStdString(FormatG(10 + 2 * length)));
    TypeInto(axis->InOneField(), "abc");
    QVERIFY(axis->EndText().isEmpty());
    QVERIFY(!axis->InOneField().IsValid());
    // ApplyAll refuses while a field is invalid, and no undo step is recorded.
    QVERIFY(!sheet.ApplyAll(false));  // nothing applied while a field is wrong
    QVERIFY(!doc.CanUndo());
  }
};

QTEST_MAIN(OptionsSheetTest)
#include "options_sheet_test.moc"
