#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include "app/ui/list_bar.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_view.h"
#include "app/ui/plot_bar.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/picture_loader.h"
#include "widgets/help_system.h"

using namespace tracemont;

namespace {

// Texts of the message boxes shown while it lives; each box is answered
// with its default button as soon as it shows.
class MessageWatch {
 public:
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
  QTimer timer_;
};

// A frame on its own settings file.
struct Frame {
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  CMainDoc doc;
  CMainFrame frame{doc, settings, QCoreApplication::applicationDirPath()};
  Frame() {
    frame.resize(1100, 780);
    frame.show();
  }
};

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
    const QtPicture* found = BackgroundPicture::Instance().For(f.doc.Data().editor, f.doc.Data().folder);
    QVERIFY(found);
    QCOMPARE(found->PixelSize().cx, 30);  // the program's

    SavePicture(documents.filePath("Demo.bmp"), 40);
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(BackgroundPicture::Instance().For(f.doc.Data().editor, f.doc.Data().folder)->PixelSize().cx, 40);

    // A missing picture is named, not silently left out.
    f.doc.Data().editor.pictureFile = "gone.bmp";
    QVERIFY(f.doc.Save(plot.toStdString()).ok);
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(watch.Texts().size(), 1);
    QVERIFY2(watch.Texts()[0].contains("\"gone.bmp\" was not found"), qPrintable(watch.Texts()[0]));
    SetProgramFolder(previous);
  }

  void whatsThisAnswersOnEveryWindowOfTheHelpTable() {
    Frame f;
    const auto text = [](std::uint32_t id) {
      return HelpSystem::Current()->PopupText(id, CommandHelpTable());
    };
    QVERIFY(!text(101).isEmpty());
    QCOMPARE(f.frame.View()->whatsThis(), text(101));
    QCOMPARE(f.frame.View()->viewport()->whatsThis(), text(101));
    QCOMPARE(f.frame.PlotBar()->whatsThis(), text(21000));
    QCOMPARE(f.frame.ListBar()->whatsThis(), text(21010));
    QStringList buttons;
    for (const QPushButton* b : f.frame.ListBar()->findChildren<QPushButton*>()) buttons << b->whatsThis();
    for (const std::uint32_t id : {21100u, 21110u, 21120u, 21130u}) QVERIFY(buttons.contains(text(id)));
    f.frame.Action(32802)->trigger();  // the Scales window
    QDialog* scales = nullptr;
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
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!about || about->objectName() != "About") return;
      const auto* box = about->findChild<QDialogButtonBox*>();
      seen = box && box->button(QDialogButtonBox::Ok)->whatsThis() ==
                        HelpSystem::Current()->PopupText(1, AboutHelpTable()) &&
             !box->button(QDialogButtonBox::Ok)->whatsThis().isEmpty();
      about->accept();
    });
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
    QCOMPARE(checkedIn(tools), QStringList{"Select Area"});
    f.frame.Action(32779)->trigger();  // Drop Points
    QCOMPARE(checkedIn(tools), QStringList{"Drop Points"});
    f.frame.Action(32850)->trigger();  // Red Points
    QMenu* colours = nullptr;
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

  void fitSizeIsOneUndoStep() {
    Frame f;
    const std::size_t steps = f.doc.History().UndoCount();
    const int width = f.doc.Data().pageWidth;
    f.frame.Action(32750)->trigger();
    QCOMPARE(f.doc.History().UndoCount(), steps + 1);
    QVERIFY(f.doc.Data().pageWidth != width);
    f.frame.Action(57643)->trigger();  // Undo
    QCOMPARE(f.doc.Data().pageWidth, width);
    QVERIFY(!f.doc.CanUndo());
  }

  void aPictureOrDocumentPathNamingAFifoNeverBlocks() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("picture.bmp");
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
    QVERIFY(f.frame.OpenFile(plot));
    QCOMPARE(watch.Texts().size(), 1);
    f.frame.grab();  // painting does not wait for a writer either

    const QString fifoDocument = dir.filePath("pipe.tmr");
    QVERIFY(::mkfifo(fifoDocument.toLocal8Bit().constData(), 0600) == 0);
    QVERIFY(!f.frame.OpenFile(fifoDocument));
    QCOMPARE(watch.Texts().size(), 2);
    QVERIFY2(watch.Texts()[1].contains("is not a file"), qPrintable(watch.Texts()[1]));
  }
};

QTEST_MAIN(MainFrameTest)
#include "main_frame_test.moc"
