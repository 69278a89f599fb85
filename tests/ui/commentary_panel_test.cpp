/*
 * Drives a CCommentaryPanel bound to a fresh document and canvas through its own widgets. Each
 * test builds a Fixture that makes one red commentary and loads it into the panel, then clicks
 * buttons, sets spin boxes or types text. It then checks the commentary's fields, the document's
 * undo history and whether the panel is visible. The panel reports repaints through a callback the
 * fixture collects, so a test can tell that a change was drawn. Several tests undo once and expect
 * a whole group of edits to go back, which pins down how the panel groups its writes into history
 * steps.
 */
#include "app/ui/commentary_panel.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include "acquire/canvas.h"
#include "model/main_doc.h"
#include "widgets/colour_button.h"

using namespace tracemont;

class CommentaryPanelTest : public QObject {
  Q_OBJECT

 private:
  // Members are built in declaration order: doc and host exist before canvas, canvas before panel,
  // and the commentary is made after the panel, so Load can run in the constructor body once all
  // of them are ready. The repaint lambda captures this, so a Fixture must stay where it was
  // built.
  struct Fixture {
    CMainDoc doc;
    CanvasHost host;
    CCanvas canvas{doc, host};
    std::vector<Rect> repaints;
    CCommentaryPanel panel{doc, canvas, [this](const Rect& r) { repaints.push_back(r); }, nullptr};
    CPlotText* text = doc.NewCommentary({200, -200}, Rgb(255, 0, 0));
    Fixture() { panel.Load(*text, {300, 300}); }
  };

 private slots:
  // A new commentary starts with the text TEST, and loading it makes the panel visible.
  void anEmptyCommentaryIsShownWithTheTextTest() {
    Fixture f;
    QCOMPARE(f.text->text, std::string("TEST"));
    QCOMPARE(f.panel.TextBox()->toPlainText(), QString("TEST"));
    QVERIFY(f.panel.isVisible());
  }

  void onlyTheCentredPositionEnablesTheOrientation() {
    Fixture f;
    for (int i = 0; i < 5; ++i) {
      f.panel.PositionButton(i)->click();
      QCOMPARE(f.text->position, i);
      // The angle box is enabled for only one of the five positions, the one equal to
      // CPlotText::kCentred.
      QCOMPARE(f.panel.AngleBox()->isEnabled(), i == CPlotText::kCentred);
    }
  }

  void liveChangesAreWrittenAndUndoneAsOneStep() {
    Fixture f;
    f.panel.SizeBox()->setValue(80);
    f.panel.PositionButton(2)->click();
    f.panel.AngleBox()->setValue(45);
    QCOMPARE(f.text->textSize, 80);
    QCOMPARE(f.text->angle, 45);
    QVERIFY(!f.repaints.empty());
    // A single Undo brings back the size 50 the new commentary had, although three controls were
    // changed.
    QVERIFY(f.doc.Undo());
    QCOMPARE(f.doc.Commentaries().front()->textSize, 50);
  }

  void inputSetsTheTypedTextAndAnEmptyTextRemovesTheCommentary() {
    Fixture f;
    f.panel.TextBox()->setPlainText("two\nlines");
    f.panel.Input();
    // A typed line break is stored as a carriage return and line feed pair.
    QCOMPARE(f.text->text, std::string("two\r\nlines"));
    QVERIFY(f.doc.Undo());
    QCOMPARE(f.doc.Commentaries().front()->text, std::string("TEST"));

    // The panel is loaded again from the document's list after the Undo, and not through f.text.
    f.panel.Load(*f.doc.Commentaries().front(), {0, 0});
    f.panel.TextBox()->clear();
    f.panel.Input();
    QVERIFY(f.doc.Commentaries().empty());
    QVERIFY(!f.panel.isVisible());
  }

  void drawItNowTakesNoSnapshotOfItsOwn() {
    Fixture f;
    f.panel.DrawTextBox()->click();  // a snapshot, as the mode changes
    // The count is taken after the mode click, so only DrawItNow's own work could change it.
    const std::size_t steps = f.doc.History().UndoCount();
    f.panel.TextBox()->setPlainText("path");
    f.panel.DrawItNow();
    QCOMPARE(f.doc.History().UndoCount(), steps);
    QCOMPARE(f.text->text, std::string("path"));
  }

  void theFontDialogChoosesTheTextColourToo() {
    Fixture f;
    QPushButton* font = nullptr;
    for (QPushButton* b : f.panel.findChildren<QPushButton*>())
      if (b->text() == "Font") font = b;
    QVERIFY(font);
    bool seen = false;
    // The font dialog is modal, so the check runs from a zero-delay timer that fires inside the
    // dialog's event loop; it acts only on a dialog named CommentaryFont.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "CommentaryFont") return;
      auto* colour = dialog->findChild<ColourButton*>("FontColour");
      if (!colour || colour->GetColour() != Rgb(255, 0, 0)) return;  // starts at the text's colour
      seen = true;
      colour->SetColour(Rgb(0, 128, 0));
      dialog->accept();
    });
    font->click();
    QVERIFY(seen);
    QCOMPARE(f.text->textColour, Rgb(0, 128, 0));
    QVERIFY(f.doc.Undo());
    QCOMPARE(f.doc.Commentaries().front()->textColour, Rgb(255, 0, 0));
  }

  void drawItNowArmsPathDrawingOnlyInDrawTextModeAndUntickingKeepsThePath() {
    Fixture f;
    QVERIFY(!f.panel.DrawItNowButton()->isEnabled());
    f.panel.DrawTextBox()->click();
    QVERIFY(f.panel.DrawItNowButton()->isEnabled());
    // Ticking the box sets drawText to 1 and enables the button.
    QCOMPARE(f.text->drawText, 1);
    f.panel.DrawItNow();
    QVERIFY(f.canvas.PathDrawing());
    f.text->AddPoint({100, -300});
    f.text->AddPoint({150, -300});
    const int points = f.text->PointCount();
    f.panel.DrawTextBox()->click();
    QVERIFY(!f.panel.DrawItNowButton()->isEnabled());
    QVERIFY(!f.canvas.PathDrawing());
    QCOMPARE(f.text->drawText, 0);
    // Unticking turns path drawing off but keeps the two points added while it was on.
    QCOMPARE(f.text->PointCount(), points);
    if (const QByteArray out = qgetenv("TM_PANEL_SHOT"); !out.isEmpty()) f.panel.grab().save(QString::fromUtf8(out));
  }
};

QTEST_MAIN(CommentaryPanelTest)
#include "commentary_panel_test.moc"
