/*
 * Checks CMainFrame, working on a document, a settings file and a program folder. The cases cover
 * picture lookup on opening, What's This texts from the help tables, check marks in the Tools
 * menu, the layout of the plot bar, fitting in print preview and page painting, Export Page, undo
 * of Fit Size, zoom and the loupe setting, and named pipes given as paths. Most tests use
 * TestFrame, which holds frame, doc and settings; commands are reached by id through Action(id).
 * Message boxes are answered by a polling MessageWatch, and other modal dialogs by timers queued
 * before the call that opens them.
 */
#include "app/ui/main_frame.h"

#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app/ui/list_bar.h"
#include "app/ui/main_view.h"
#include "app/ui/plot_bar.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/page_output.h"
#include "platform/picture_loader.h"
#include "tests/ui/frame_fixture.h"
#include "widgets/help_system.h"

using namespace tracemont;

namespace {

// Texts of the message boxes shown while it lives; each box is answered
// with its default button as soon as it shows.
class MessageWatch {
 public:
  // The lambda holds its own share of the text list instead of capturing this. It polls every 10
  // ms, and a box's modal loop keeps that timer running. Each box is answered with its default
  // button, or with done(Ok) when it has none.
  MessageWatch() : texts_(std::make_shared<QStringList>()) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [texts = texts_] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts->append(box->text());
        QAbstractButton* answer = box->defaultButton();
        if (answer)
          answer->click();
        else
          box->done(QMessageBox::Ok);
      }
    });
    timer_.start();
  }
  const QStringList& Texts() const { return *texts_; }

 private:
  std::shared_ptr<QStringList> texts_;
  // Owned by the watch, so polling stops when the watch is destroyed.
  QTimer timer_;
};

// A frame on its own settings file.
using Frame = TestFrame;

// The pictures differ only in width, which shows later which folder's file was loaded.
void SavePicture(const QString& path, int width) {
  QImage image(width, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  QVERIFY(image.save(path, "BMP"));
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  void relativePictureNamesAreFoundBesideTheDocumentThenTheProgram() {
    QTemporaryDir program;
    QTemporaryDir documents;
    // The program folder is global state, so it is saved here and restored at the end.
    const std::string previous = ProgramFolder();
    SetProgramFolder(program.path().toStdString());
    SavePicture(program.filePath("Demo.bmp"), 30);
    const QString plot = documents.filePath("plot.tmr");
    {
      CMainDoc doc;
      doc.Data().editor.pictureFile = "Demo.bmp";
      doc.Data().editor.pictureShown = 1;
      QVERIFY(doc.Save(plot.toStdString()).ok);
    }
    Frame f;
    MessageWatch watch;
    QVERIFY(f.frame.OpenFile(plot));
    QVERIFY(watch.Texts().isEmpty());
    // The lookup goes by the editor data and the folder of the opened document.
    const QtPicture* found =
        BackgroundPicture::Instance().For(f.doc.Data().editor, f.doc.Data().folder);
    QVERIFY(found);
    // Only the program folder has a Demo.bmp at this point, so the picture is 30 pixels wide.
    QCOMPARE(found->PixelSize().cx, 30);  // the program's

    // Once the document's folder also has one, 40 pixels wide, that copy wins on the next open.
    SavePicture(documents.filePath("Demo.bmp"), 40);
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(
        BackgroundPicture::Instance().For(f.doc.Data().editor, f.doc.Data().folder)->PixelSize().cx,
        40);

    // A missing picture is named, not silently left out.
    f.doc.Data().editor.pictureFile = "gone.bmp";
    // A name found in neither folder gives exactly one message, which quotes the name.
    QVERIFY(f.doc.Save(plot.toStdString()).ok);
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(watch.Texts().size(), 1);
    QVERIFY2(watch.Texts()[0].contains("\"gone.bmp\" was not found"), qPrintable(watch.Texts()[0]));
    SetProgramFolder(previous);
  }

  void whatsThisAnswersOnEveryWindowOfTheHelpTable() {
    Frame f;
    // Pop-up text for a command id, read through the HelpSystem the frame made current.
    const auto text = [](std::uint32_t id) {
      return HelpSystem::Current()->PopupText(id, CommandHelpTable());
    };
    QVERIFY(!text(101).isEmpty());
    // The view and its viewport carry the same text, so What's This answers wherever the view is
    // clicked.
    QCOMPARE(f.frame.View()->whatsThis(), text(101));
    QCOMPARE(f.frame.View()->viewport()->whatsThis(), text(101));
    QCOMPARE(f.frame.PlotBar()->whatsThis(), text(21000));
    QCOMPARE(f.frame.ListBar()->whatsThis(), text(21010));
    QStringList buttons;
    for (const QPushButton* b : f.frame.ListBar()->findChildren<QPushButton*>())
      buttons << b->whatsThis();
    for (const std::uint32_t id : {21100u, 21110u, 21120u, 21130u})
      QVERIFY(buttons.contains(text(id)));
    f.frame.Action(32802)->trigger();  // the Scales window
    QDialog* scales = nullptr;
    // The Scales window is a child dialog of the frame and is found by its title.
    for (QDialog* d : f.frame.findChildren<QDialog*>())
      if (d->windowTitle() == "Scales") scales = d;
    QVERIFY(scales);
    QCOMPARE(scales->whatsThis(), text(194));

    // The pop-ups describe what the commands do in this program.
    QVERIFY(!text(32750).contains("tool bar"));
    QVERIFY(text(32750).contains("page"));
    QVERIFY(!text(32781).contains("double-click"));
    QVERIFY(!text(32837).contains("removes the selected area"));
    QVERIFY(!text(32813).contains("drag a rectangle"));

    // The About box's controls answer from the About table.
    bool seen = false;
    // The About box is modal, so it is checked from inside its loop. Its Ok button must carry the
    // non-empty text of row 1 of the About table.
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!about || about->objectName() != "About") return;
      const auto* box = about->findChild<QDialogButtonBox*>();
      seen = box &&
             box->button(QDialogButtonBox::Ok)->whatsThis() ==
                 HelpSystem::Current()->PopupText(1, AboutHelpTable()) &&
             !box->button(QDialogButtonBox::Ok)->whatsThis().isEmpty();
      about->accept();
    });
    // Opens the About box; the call returns after the timer accepts it.
    f.frame.Action(57664)->trigger();
    QVERIFY(seen);
  }

  void theToolsMenuMarksTheCurrentToolColourAndMarker() {
    Frame f;
    auto* tools = f.frame.findChild<QMenu*>("ToolsMenu");
    QVERIFY(tools);
    // The checked items' texts; an item that cannot show the mark (not
    // checkable, or its picture in the mark's place) is listed with "!".
    const auto checkedIn = [](const QMenu* menu) {
      QStringList checked;
      for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || a->menu()) continue;
        if (!a->isCheckable() || a->isIconVisibleInMenu()) checked << "!" + a->text();
        if (a->isChecked()) checked << a->text();
      }
      return checked;
    };
    // A fresh frame starts with Select Area as the tool.
    QCOMPARE(checkedIn(tools), QStringList{"Select Area"});
    f.frame.Action(32779)->trigger();  // Drop Points
    QCOMPARE(checkedIn(tools), QStringList{"Drop Points"});
    f.frame.Action(32850)->trigger();  // Red Points
    QMenu* colours = nullptr;
    // The submenus are found by words in their titles, not by fixed positions.
    for (QAction* a : tools->actions())
      if (a->menu() && a->text().contains("Colour")) colours = a->menu();
    QVERIFY(colours);
    QCOMPARE(checkedIn(colours), QStringList{f.frame.Action(32850)->text()});
    f.frame.Action(32845)->trigger();  // Triangle
    QMenu* shapes = nullptr;
    for (QAction* a : tools->actions())
      if (a->menu() && a->text().contains("Marker")) shapes = a->menu();
    QVERIFY(shapes);
    QCOMPARE(checkedIn(shapes), QStringList{f.frame.Action(32845)->text()});
  }

  void theEditorBarFitsTheDefaultWindowInRowsOfThree() {
    CMainDoc doc;
    QTemporaryDir dir;
    // A fresh settings file keeps the frame at its own default size instead of one left by an
    // earlier run.
    AppSettings settings(dir.filePath("settings.ini"));
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath());
    frame.show();  // its own default size
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CPlotBar* bar = frame.PlotBar();
    // Nothing hides behind the bar's extension button.
    for (auto* button : bar->findChildren<QToolButton*>())
      if (button->objectName() == "qt_toolbar_ext_button") QVERIFY(!button->isVisible());
    const QRect inside = bar->rect();
    const auto shown = [&](QWidget* w) {
      // A widget counts as shown only when it is visible and its whole rectangle lies inside the
      // bar.
      return w->isVisible() && inside.contains(QRect(w->mapTo(bar, QPoint(0, 0)), w->size()));
    };
    QVERIFY(shown(bar->findChild<QSlider*>()));
    QMap<int, int> perRow;  // top edge -> buttons
    for (const int id : {32837, 32778, 32779, 32781, 32780, 32784, 32783, 32814, 32836, 32813,
                         32850, 32851, 32852, 32853, 32854, 32855, 32843, 32844, 32845}) {
      QToolButton* button = nullptr;
      for (auto* b : bar->findChildren<QToolButton*>())
        if (b->defaultAction() == frame.Action(id)) button = b;
      QVERIFY2(button && shown(button), qPrintable(QString::number(id)));
      // Buttons are grouped by the y of their top edge, so each distinct y is one row.
      ++perRow[button->mapTo(bar, QPoint(0, 0)).y()];
    }
    for (const int count : perRow) QVERIFY(count <= 3);
    QCOMPARE(perRow.size(), 7);  // 3 rows of tools, the magnifier, 2 of colours, 1 of markers
  }

  void printPreviewOffersFitToPageAndFitsTheExampleOnDefaultPaper() {
    Frame f;
    QVERIFY(f.frame.OpenFile(TM_SOURCE_DIR "/examples/demo.tmr"));
    bool fitted = false;
    bool seen = false;
    // The preview is closed from inside its own loop after its FitToPage action is read. If no
    // modal widget is up, seen stays false.
    QTimer::singleShot(0, [&] {
      QWidget* preview = QApplication::activeModalWidget();
      if (!preview) return;
      auto* fit = preview->findChild<QAction*>("FitToPage");
      seen = fit != nullptr;
      if (fit) fitted = fit->isChecked();
      preview->close();
    });
    f.frame.Action(57609)->trigger();
    QVERIFY(seen);
    QVERIFY(fitted);  // 220 mm wide: wider than A4 and Letter paper
  }

  void fitToPageKeepsTheWholePlotOnThePaper() {
    CMainDoc doc;
    // 2200 tenths of a millimetre is 220 mm, wider than the 190 mm of printable paper below.
    doc.Data().pageWidth = 2200;  // 0.1 mm
    doc.Data().pageHeight = 1500;
    const int dpi = 50;
    // At 50 dpi the paper is 190 / 25.4 × 50 = 374 pixels wide and 270 / 25.4 × 50 = 531 pixels
    // high, after truncation.
    const QSize paper(static_cast<int>(190 / 25.4 * dpi), static_cast<int>(270 / 25.4 * dpi));
    // The rightmost column that is not white.
    const auto rightEdge = [](const QImage& image) {
      // Scans columns from the right and returns the first one that holds a non-white pixel, or -1
      // for a blank image.
      for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
          if (image.pixel(x, y) != qRgb(255, 255, 255)) return x;
      return -1;
    };
    QImage whole(PagePixels(doc.Data(), dpi), QImage::Format_RGB32);
    whole.fill(Qt::white);
    PaintPageInArea(doc.Data(), whole, whole.size(), dpi, PaperFit::TrueSize);
    const int drawn = rightEdge(whole);
    // At true size the drawing reaches past 374 pixels; 220 mm alone is about 433 pixels.
    QVERIFY(drawn > paper.width());
    for (const PaperFit fit : {PaperFit::TrueSize, PaperFit::FitToPage}) {
      QImage sheet(paper, QImage::Format_RGB32);
      sheet.fill(Qt::white);
      PaintPageInArea(doc.Data(), sheet, paper, dpi, fit);
      const int edge = rightEdge(sheet);
      if (fit == PaperFit::TrueSize) {
        // At true size the plot is cut, so the paper's last column is drawn.
        QCOMPARE(edge, paper.width() - 1);  // cut off at the paper's edge
      } else {
        // Fit to page scales by the paper width over the whole page width. The right edge must
        // land within 2 pixels of the unscaled edge times that scale.
        const double scale = static_cast<double>(paper.width()) / whole.width();
        QVERIFY2(std::abs(edge - drawn * scale) <= 2, qPrintable(QString::number(edge)));
      }
    }
  }

  void exportPageWritesPngSvgAndPdfAndSaysWhyNot() {
    Frame f;
    QVERIFY(f.frame.Action(32960));
    bool inFileMenu = false;
    for (QAction* entry : f.frame.menuBar()->actions())
      if (entry->menu() && entry->text() == "&File")
        inFileMenu = entry->menu()->actions().contains(f.frame.Action(32960));
    QVERIFY(inFileMenu);
    QTemporaryDir dir;
    // An empty string means success; the PNG is the page's pixel size at 100 dpi.
    QCOMPARE(f.frame.ExportPage(dir.filePath("page.png"), 100), QString());
    const QImage png(dir.filePath("page.png"));
    QCOMPARE(png.size(), PagePixels(f.doc.Data(), 100));
    for (const char* name : {"page.svg", "page.pdf"}) {
      QCOMPARE(f.frame.ExportPage(dir.filePath(name), 300), QString());
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      // The first five bytes are the PDF signature or the start of the SVG's XML declaration.
      QVERIFY(file.read(5) == (QString(name).endsWith("pdf") ? "%PDF-" : "<?xml"));
    }
    // A failed export names the reason and leaves no half file; an earlier
    // file stays as it was.
    QVERIFY(f.frame.ExportPage(dir.filePath("page.txt"), 300).contains("unknown picture type"));
    // The missing folder is not created, and no partial file is left behind.
    QVERIFY(f.frame.ExportPage(dir.filePath("missing/page.png"), 300).contains("cannot write"));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing/page.png")));
    // A resolution of 5 dpi is refused, and the PNG written earlier at 100 dpi keeps its size.
    QVERIFY(f.frame.ExportPage(dir.filePath("page.png"), 5).contains("resolution"));
    QCOMPARE(QImage(dir.filePath("page.png")).size(), PagePixels(f.doc.Data(), 100));
  }

  void exportPageAsksForTheFileAndAPngsResolution() {
    Frame f;
    QTemporaryDir dir;
    // Answers each dialog as it comes up: the file dialog with `name` under
    // `filter`, the resolution prompt with `dpi`.
    const auto answer = [&](const QString& name, const QString& filter, int dpi) {
      // The timer belongs to the frame and deletes itself when done. It polls because the file
      // dialog and the resolution prompt open one after another.
      auto* poll = new QTimer(&f.frame);
      poll->setInterval(10);
      // Capturing by value keeps name, filter and dpi alive after answer returns; dir lives for
      // the whole test.
      QObject::connect(poll, &QTimer::timeout, poll, [=, &dir] {
        QWidget* modal = QApplication::activeModalWidget();
        const auto done = [poll] {
          poll->stop();
          poll->deleteLater();
        };
        if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->isVisible()) {
          files->selectNameFilter(filter);
          // Typed, as a user does (selectFile waits for the folder to be read).
          if (auto* typed = files->findChild<QLineEdit*>("fileNameEdit"))
            typed->setText(dir.filePath(name));
          static_cast<QDialog*>(files)->accept();  // public in QDialog
          // A dpi of 0 means no resolution prompt is expected, so polling stops after the file
          // dialog; otherwise it waits for the prompt.
          if (dpi == 0) done();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal); input && input->isVisible()) {
          input->setIntValue(dpi);
          input->accept();
          done();
        }
      });
      poll->start();
    };
    answer("drawing", "SVG drawing (*.svg)", 0);
    // Without a suffix, the name takes .svg from the chosen filter.
    f.frame.Action(32960)->trigger();  // no suffix: the filter's; no resolution asked for
    QVERIFY2(QFileInfo(dir.filePath("drawing.svg")).size() > 0,
             qPrintable(QDir(dir.path()).entryList().join(" ")));
    answer("picture.png", "PNG picture (*.png)", 50);
    f.frame.Action(32960)->trigger();
    // The resolution typed at the prompt sets the PNG's size, here 50 dpi.
    QCOMPARE(QImage(dir.filePath("picture.png")).size(), PagePixels(f.doc.Data(), 50));
  }

  void fitSizeIsOneUndoStep() {
    Frame f;
    const std::size_t steps = f.doc.History().UndoCount();
    const int width = f.doc.Data().pageWidth;
    // Fit Size must change the page width and add exactly one undo step.
    f.frame.Action(32750)->trigger();
    QCOMPARE(f.doc.History().UndoCount(), steps + 1);
    QVERIFY(f.doc.Data().pageWidth != width);
    f.frame.Action(57643)->trigger();  // Undo
    QCOMPARE(f.doc.Data().pageWidth, width);
    // A fresh frame has no earlier step, so after one Undo nothing is left to undo.
    QVERIFY(!f.doc.CanUndo());
  }

  void theViewMenuZoomsAndSwitchesTheLoupeWhichIsRemembered() {
    constexpr int kZoomIn = 32961, kZoomOut = 32962, kActualSize = 32963, kLoupe = 32964;
    Frame f;
    const auto* pane = f.frame.findChild<QLabel*>("ZoomPane");
    QVERIFY(pane);
    QCOMPARE(pane->text().trimmed(), QString("100%"));
    f.frame.Action(kZoomIn)->trigger();
    f.frame.Action(kZoomIn)->trigger();
    // Each zoom-in multiplies by 1.25: 1.25 × 1.25 = 1.5625, shown as 156%.
    QCOMPARE(f.frame.View()->Zoom(), 1.5625);
    QCOMPARE(pane->text().trimmed(), QString("156%"));
    f.frame.Action(kZoomOut)->trigger();
    // Zoom out divides by 1.25, giving 1.5625 / 1.25 = 1.25.
    QCOMPARE(f.frame.View()->Zoom(), 1.25);
    f.frame.Action(kActualSize)->trigger();
    QCOMPARE(f.frame.View()->Zoom(), 1.0);
    // Fit Size fills the window as shown at the actual size.
    f.frame.Action(kZoomIn)->trigger();
    f.frame.Action(32750)->trigger();
    // Fit Size after a zoom-in goes back to a zoom of 1.0.
    QCOMPARE(f.frame.View()->Zoom(), 1.0);

    QVERIFY(f.frame.Action(kLoupe)->isChecked());
    // The loupe starts on; turning it off is written to the settings, so a second frame on the
    // same settings starts with it off.
    f.frame.Action(kLoupe)->trigger();
    QVERIFY(!f.frame.View()->LoupeEnabled());
    QVERIFY(!f.settings.LoupeShown());
    CMainDoc doc;
    CMainFrame again(doc, f.settings, QCoreApplication::applicationDirPath());
    QVERIFY(!again.View()->LoupeEnabled());
    QVERIFY(!again.Action(kLoupe)->isChecked());
  }

  void aPictureOrDocumentPathNamingAFifoNeverBlocks() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("picture.bmp");
    // A named pipe blocks a plain reader until a writer appears, so loading from it must fail
    // without reading and return a null image.
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    QVERIFY(LoadPictureFile(fifo.toStdString()).isNull());
    const QString plot = dir.filePath("plot.tmr");
    {
      CMainDoc doc;
      doc.Data().editor.pictureFile = fifo.toStdString();
      doc.Data().editor.pictureShown = 1;
      QVERIFY(doc.Save(plot.toStdString()).ok);
    }
    Frame f;
    MessageWatch watch;
    // Opening still succeeds, and the unreadable picture gives one message.
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(watch.Texts().size(), 1);
    // Grabbing paints the whole frame, including the background picture.
    f.frame.grab();  // painting does not wait for a writer either

    const QString fifoDocument = dir.filePath("pipe.tmr");
    QVERIFY(::mkfifo(fifoDocument.toLocal8Bit().constData(), 0600) == 0);
    // A pipe given as the document is refused, with a message saying it is not a file.
    QVERIFY(!f.frame.OpenFile(fifoDocument));
    QCOMPARE(watch.Texts().size(), 2);
    QVERIFY2(watch.Texts()[1].contains("is not a file"), qPrintable(watch.Texts()[1]));
  }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
