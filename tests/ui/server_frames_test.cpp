// The main window as the document server uses it: "Copy Plot" with the
// formats a container takes, and the frames of a plot opened from a
// container (menu 5) and edited in place (no file menu, one tool bar).
#include <QAction>
#include <QClipboard>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include "app/command_table.h"
#include "app/ui/main_frame.h"
#include "model/document_file.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/client/item_protocol.h"

using namespace tracemont;

namespace {

// Returns the top-level menu titles in menu-bar order, with the '&' mnemonics kept.
QStringList MenuTitles(const CMainFrame& frame) {
  QStringList titles;
  for (const QAction* menu : frame.menuBar()->actions()) titles << menu->text();
  return titles;
}

// Lists the entries of the menu whose title matches exactly, skipping separators. Each shortcut is
// added after a tab, so comparisons check shortcuts too.
QStringList EntriesOf(const CMainFrame& frame, const QString& title) {
  QStringList entries;
  for (const QAction* menu : frame.menuBar()->actions())
    if (menu->text() == title && menu->menu())
      for (const QAction* entry : menu->menu()->actions())
        if (!entry->isSeparator())
          entries << entry->text() + (entry->shortcut().isEmpty()
                                          ? QString()
                                          : "\t" + entry->shortcut().toString());
  return entries;
}

}  // namespace

class ServerFramesTest : public QObject {
  Q_OBJECT

 private:
  // One temporary folder lasts for the whole test object, so every test writes the same
  // settings.ini in it.
  QTemporaryDir dir_;

 private slots:
  void copyPlotOffersTheDocumentItsPictureAndItsFile() {
    CMainDoc doc;
    doc.NewSeries({100, -100}, {}, source::kDropped, std::string("copied"), true);
    const QString path = dir_.filePath("copied.tmr");
    // Saving and then opening the file gives the frame a file path for the copied plot.
    QVERIFY(doc.Save(path.toStdString()).ok);
    AppSettings settings(dir_.filePath("settings.ini"));
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath());
    QVERIFY(frame.OpenFile(path));
    frame.Action(cmd::kCopyPlot)->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    const QByteArray archive = data->data(item::kDocumentMime);
    DocumentData copied;
    // The clipboard bytes are loaded back as a document, which shows the archive holds the series.
    QVERIFY(LoadDocumentBytes({reinterpret_cast<const std::uint8_t*>(archive.constData()),
                               static_cast<std::size_t>(archive.size())},
                              copied)
                .ok);
    QCOMPARE(copied.series.size(), std::size_t(1));
    QCOMPARE(copied.series[0]->name, std::string("copied"));
    QVERIFY(data->data(item::kSvgMime).startsWith("<?xml"));
    QVERIFY(data->hasImage());
    QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});

    // A plot without a file is offered without a link.
    frame.NewFile();
    frame.Action(cmd::kCopyPlot)->trigger();
    QVERIFY(QGuiApplication::clipboard()->mimeData()->urls().isEmpty());
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(item::kDocumentMime));
  }

  void aPlotOpenedFromAContainerSendsItBack() {
    CMainDoc doc;
    AppSettings settings(dir_.filePath("settings.ini"));
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath(), nullptr,
                     FrameRole::Opened);
    // A frame opened from a container still has the File menu first, with Refresh on Ctrl+S in
    // place of saving.
    QCOMPARE(MenuTitles(frame).first(), QStringLiteral("&File"));
    QCOMPARE(EntriesOf(frame, "&File"),
             (QStringList{"&Refresh\tCtrl+S", "Save As...", "&Print...\tCtrl+P", "Preview...",
                          "Print Setup...", "&Exit\tCtrl+X"}));
    QSignalSpy update(&frame, &CMainFrame::ContainerUpdateRequested);
    // Triggering the first entry of the first menu, Refresh, emits the container update request
    // once.
    frame.menuBar()->actions().first()->menu()->actions().first()->trigger();
    QCOMPARE(update.count(), 1);
    // The container holds the data: closing never asks to save.
    doc.NewSeries({100, -100}, {}, source::kDropped, std::string("unsaved"), true);
    QVERIFY(doc.ShouldAskToSave());
    // MaybeSave returns true even though the document wants saving, so closing goes ahead.
    QVERIFY(frame.MaybeSave());
  }

  void aPlotInPlaceHasNoFileMenuAndOneToolBar() {
    CMainDoc doc;
    AppSettings settings(dir_.filePath("settings.ini"));
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath(), nullptr,
                     FrameRole::InPlace);
    QVERIFY(!MenuTitles(frame).contains("&File"));
    QVERIFY(MenuTitles(frame).contains("&Edit"));
    QVERIFY(frame.statusBar()->isHidden());
    const QList<QToolBar*> bars = frame.findChildren<QToolBar*>();
    // The edit and display tool bar, and the editor bar; the objects bar is
    // a dock.
    QCOMPARE(bars.size(), 2);
    // The bar named "StandardBar" is picked, whichever order findChildren returns the two bars in.
    const QToolBar* bar = bars.first()->objectName() == "StandardBar" ? bars.first() : bars.last();
    QVERIFY(bar->actions().contains(frame.Action(cmd::kPointsEditor)));
    QVERIFY(!bar->actions().contains(frame.Action(cmd::kFileSave)));
    QVERIFY(frame.MaybeSave());
  }
};

QTEST_MAIN(ServerFramesTest)
#include "server_frames_test.moc"
