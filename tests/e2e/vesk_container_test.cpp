// Vesk end to end: the container's windows driven in this process, real
// Tracemont document servers started for its items, on a private session
// bus (dbus-run-session) and an X server of its own (xvfb-run), so that
// in-place editing runs as it does for a user.
#include <signal.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "automation/dispatch_codes.h"
#include "platform/client/item_protocol.h"
#include "vesk/insert_dialog.h"
#include "vesk/item_transfer.h"
#include "vesk/vesk_frame.h"
#include "vesk/vesk_view.h"

using namespace vesk;
using tracemont::CallResult;
using tracemont::Variant;
namespace invoke = tracemont::invoke;

namespace {

Variant S(std::int16_t v) { return Variant::Short(v); }
Variant L(std::int32_t v) { return Variant::Long(v); }
Variant D(double v) { return Variant::Double(v); }

CallResult Call(CRectItem& item, int id, const std::vector<Variant>& args = {}) {
  return item.Automation()->Invoke(id, invoke::kMethod, args);
}
Variant Get(CRectItem& item, int id) {
  return item.Automation()->Invoke(id, invoke::kPropertyGet).value;
}

// Every point of the plot as X, Y, Z, read through a rectangle area over
// all of them (the area goes again).
std::vector<double> AllPoints(CRectItem& item) {
  const std::int32_t area = Call(item, 49, {S(1), D(-1e6), D(-1e6), D(1e6), D(1e6)}).value.Int();
  Call(item, 53, {L(area), S(1)});
  const std::int32_t n = Call(item, dispid::kSelectedGetStart, {S(0)}).value.Int();
  const CallResult dots =
      Call(item, dispid::kSelectedGetDots,
           {S(3), Variant::Numbers(std::vector<double>(static_cast<std::size_t>(n) * 3)).ByRef()});
  Call(item, dispid::kSelectedGetStop, {S(0)});
  Call(item, 50, {L(area)});
  return dots.outs.size() > 1 ? dots.outs[1].Numbers() : std::vector<double>();
}

QString CliInfo(const QString& file) {
  QProcess cli;
  cli.start(QStringLiteral(TM_BIN_DIR "/tracemont-cli"), {QStringLiteral("info"), file});
  cli.waitForFinished(30000);
  return QString::fromUtf8(cli.readAllStandardOutput());
}

}  // namespace

class VeskContainerTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir home_;
  QStringList messages_;

  std::unique_ptr<CVeskFrame> MakeFrame() {
    auto frame = std::make_unique<CVeskFrame>();
    frame->SetMessageSink([this](const QString& text, const QString& detail) {
      messages_ << text + (detail.isEmpty() ? QString() : " (" + detail + ")");
    });
    frame->SetQuestionSink([](const QString&) { return true; });
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame.get())) qWarning("the frame was not shown");
    return frame;
  }

  // A plot inserted into a new frame.
  CRectItem* InsertPlot(CVeskFrame& frame) {
    frame.Run(cmd::kInsertTracemont);
    if (frame.Document().Items().size() != 1) return nullptr;
    return frame.Document().Items().front().get();
  }

 private slots:
  void initTestCase() {
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    qputenv("TRACEMONT_SERVER", TM_BIN_DIR "/tracemont");
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
  }

  void init() { messages_.clear(); }

  // Insert a plot, then Add Points, Get Points and Change Properties as the
  // commands do them, checked on the plot itself.
  void insertsAPlotAndDrivesItWithTheThreeCommands() {
    auto frame = MakeFrame();
    CRectItem* item = InsertPlot(*frame);
    QVERIFY2(item, qPrintable(messages_.join("; ")));
    QVERIFY(item->IsTracemont());
    QVERIFY(item->Running());
    QVERIFY(!item->Blank());
    QVERIFY(item->Record().client.picture.startsWith("<?xml"));
    // The default page of 1500 x 1100 (0.1 mm).
    QCOMPARE(item->Record().rect.naturalExtent, QSize(15000, 11000));
    QCOMPARE(item->PageRect(), QRect(0, 0, 590, 433));
    QCOMPARE(frame->View().Selected(), item);
    QVERIFY(frame->Action(cmd::kAddPoints)->isEnabled());

    const AddPointsResult added = frame->AddPoints();
    QVERIFY(added.byOne > 0 && added.atOnce > added.byOne);
    QCOMPARE(frame->View().LastSeries(), added.atOnce);
    const std::vector<double> points = AllPoints(*item);
    QCOMPARE(points.size(), std::size_t(3 * 1020));
    // "By one" first: (1, 7, 0) .. (5.75, 0.35, 19).
    QCOMPARE(points[0], 1.0);
    QCOMPARE(points[1], 7.0);
    QCOMPARE(points[2], 0.0);
    QCOMPARE(points[57], 5.75);
    QVERIFY(std::abs(points[58] - 0.35) < 1e-12);
    QCOMPARE(points[59], 19.0);
    // "At once" on the ellipse round (4, 3) with semi-axes 3 and 2.
    for (std::size_t i = 60; i < points.size(); i += 3) {
      const double u = (points[i] - 4) / 3, v = (points[i + 1] - 3) / 2;
      QVERIFY(std::abs(u * u + v * v - 1) < 1e-9);
    }
    QCOMPARE(points.back(), 999.0);

    // Get Points: 9 selected points one at a time (last first), 10 in one
    // array; afterwards nothing is left in the buffer.
    const std::int32_t probe =
        Call(*item, dispid::kDotsNew, {S(3), S(0), S(10), D(1.0), Variant::String("probe")})
            .value.Int();
    for (int i = 0; i < 10; ++i)
      Call(*item, dispid::kDotsAddPoint, {L(probe), D(100 + i), D(100), D(i)});
    Call(*item, dispid::kDotsUpdate, {L(probe)});
    for (const int n : {9, 10}) {
      const std::int32_t area =
          Call(*item, 49, {S(1), D(99.5), D(99), D(99.5 + n), D(101)}).value.Int();
      Call(*item, 53, {L(area), S(1)});
      const GetPointsResult got = frame->GetPoints();
      QCOMPARE(got.count, n);
      QCOMPARE(got.oneArray, n == 10);
      QCOMPARE(got.values.size(), std::size_t(3 * n));
      QCOMPARE(got.values[0], n == 10 ? 100.0 : 100.0 + n - 1);
      QCOMPARE(Get(*item, 20).ElementCount(), std::size_t(3));  // ArrayVar: an empty buffer
      Call(*item, 50, {L(area)});
    }
    Call(*item, 48, {L(probe)});

    // Change Properties on "At once": marker 30 -> 5 then 5 -> 10, aspect 6 -> 0.25.
    const std::int32_t s = added.atOnce;
    Call(*item, dispid::kDotsWidthSet, {L(s), S(30)});
    Call(*item, dispid::kDotsAspectSet, {L(s), D(6.0)});
    frame->Run(cmd::kChangeProperties);
    QCOMPARE(item->Record().rect.extent, QSize(12000, 8000));
    QCOMPARE(item->PageRect().size(), QSize(472, 314));
    QCOMPARE(Get(*item, dispid::kDocWidth), L(1200));
    QCOMPARE(Get(*item, dispid::kDocHeight), L(800));
    QCOMPARE(Get(*item, dispid::kDocTitle), Variant::String("From Vesk title"));
    QCOMPARE(Get(*item, dispid::kAxeYunit), Variant::String("Yunit"));
    QCOMPARE(Get(*item, dispid::kAxeXstart), D(-5.0));
    const auto out = [&](int id, const Variant& slot) {
      return Call(*item, id, {L(s), slot.ByRef()}).outs.at(1);
    };
    QCOMPARE(out(dispid::kDotsWidthGet, S(0)), S(5).ByRef());
    QCOMPARE(out(dispid::kDotsAspectGet, D(0)), D(0.25).ByRef());
    QCOMPARE(out(dispid::kDotsColorNumGet, S(0)), S(3).ByRef());
    QCOMPARE(out(dispid::kDotsShapeGet, S(0)), S(2).ByRef());
    QCOMPARE(out(dispid::kDotsNameGet, Variant::String("")), Variant::String("new name").ByRef());
    Call(*item, dispid::kDotsWidthSet, {L(s), S(20)});
    frame->ChangeProperties();
    QCOMPARE(out(dispid::kDotsWidthGet, S(0)), S(40).ByRef());
    QVERIFY(frame->Document().IsModified());
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOTS"); !folder.isEmpty()) {
      frame->View().Deactivate();
      frame->View().SetGridShown(true);
      QTest::qWait(1000);
      frame->grab().save(folder + "/commands.png");
    }
  }

  // The .vsk keeps the plot's archive: reopened without a server, the plot
  // shows its picture; run again, it is the same plot byte for byte, and
  // the archive is a .tmr file Tracemont reads.
  void savesAndReopensWithThePlotIntact() {
    QTemporaryDir dir;
    const QString path = dir.filePath("plots.vsk");
    QByteArray archive, picture;
    {
      auto frame = MakeFrame();
      CRectItem* item = InsertPlot(*frame);
      QVERIFY(item);
      frame->AddPoints();
      QVERIFY(frame->SaveTo(path));
      archive = item->Record().client.data;
      picture = item->Record().client.picture;
      QVERIFY(!frame->Document().IsModified());
    }
    QFile tmr(dir.filePath("plot.tmr"));
    QVERIFY(tmr.open(QIODevice::WriteOnly));
    tmr.write(archive);
    tmr.close();
    const QString info = CliInfo(tmr.fileName());
    QVERIFY2(info.contains("\"By one\"") && info.contains("\"At once\""),
             qPrintable(info.left(400)));

    auto frame = MakeFrame();
    QVERIFY(frame->OpenFile(path));
    QCOMPARE(frame->Document().Items().size(), std::size_t(1));
    CRectItem& item = *frame->Document().Items().front();
    QVERIFY(!item.Running());
    QCOMPARE(item.Record().client.data, archive);
    QCOMPARE(item.Record().client.picture, picture);
    QString error;
    QVERIFY2(item.Run(&error), qPrintable(error));
    QVERIFY(item.UpdateNow());
    QCOMPARE(item.Record().client.data, archive);
    QTest::qWait(300);
    QVERIFY(!frame->Document().IsModified());  // running the plot is no change
  }

  // A change made in the plot by anyone reaches the container's picture
  // and marks its document modified, with no command of the container.
  void refreshesThePictureWhenThePlotChanges() {
    auto frame = MakeFrame();
    CRectItem* item = InsertPlot(*frame);
    QVERIFY(item);
    frame->View().Deactivate();
    QVERIFY(item->UpdateNow());
    frame->Document().SetModified(false);
    const QByteArray before = item->Record().client.picture;
    const std::int32_t s =
        Call(*item, dispid::kDotsNew, {S(3), S(2), S(40), D(1.0), Variant::String("late")})
            .value.Int();
    Call(*item, dispid::kDotsAddPoint, {L(s), D(2), D(3), D(0)});
    Call(*item, dispid::kDotsUpdate, {L(s)});
    QTRY_VERIFY_WITH_TIMEOUT(item->Record().client.picture != before, 5000);
    QVERIFY(frame->Document().IsModified());
  }

  // Double click: in place (the server's window inside the view); the open
  // verb: the server's own window.
  void editsInPlaceAndOpensForEditing() {
    auto frame = MakeFrame();
    CRectItem* item = InsertPlot(*frame);
    QVERIFY(item);
    CVeskView& view = frame->View();
    view.Deactivate();
    QVERIFY(!item->InPlace());
    const QPoint centre = view.ViewportRect(item->PageRect()).center();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(item->InPlace());
    QCOMPARE(view.InPlaceItem(), item);
    QVERIFY(view.InPlaceSite());
    // The server's frame is drawn inside the site: a menu and tool bars, not
    // the white page of the picture at the site's top left.
    QTest::qWait(1500);
    const QRect site(view.InPlaceSite()->mapToGlobal(QPoint(0, 0)), view.InPlaceSite()->size());
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QImage shot = screen.copy(site);
    // VESK_SCREENSHOTS=FOLDER keeps what the screen showed, to look at.
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOTS"); !folder.isEmpty())
      screen.save(folder + "/in-place.png");
    int nonWhite = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y).lightness() < 245) ++nonWhite;
    QVERIFY2(nonWhite > shot.width() * 10, qPrintable(QString::number(nonWhite)));

    // Clicking beside it ends in-place editing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(view.viewport()->width() - 5, view.viewport()->height() - 5));
    QTRY_VERIFY(!item->InPlace());
    QVERIFY(!view.InPlaceSite());

    QCOMPARE(view.Selected(), nullptr);
    view.Select(item);
    frame->Run(cmd::kOpenVerb);
    QVERIFY2(item->Open(), qPrintable(messages_.join("; ")));
    QCOMPARE(Get(*item, dispid::kVisible), Variant::Bool(true));
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOTS"); !folder.isEmpty()) {
      QTest::qWait(1500);
      QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/opened.png");
    }
    // The user leaves the window with "&Exit" (Ctrl+X): the container takes
    // the plot back and shows it as no longer open.
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--sync", "--name", "Plot in a container", "windowfocus",
                              "--sync", "key", "--clearmodifiers", "ctrl+x"});
    QVERIFY(xdotool.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!item->Open(), 5000);
    QCOMPARE(Get(*item, dispid::kVisible), Variant::Bool(false));
  }

  // A server that dies leaves the picture and the data; the item says it is
  // unavailable, and the next use starts a new server from the last data.
  void keepsThePictureWhenTheServerDies() {
    auto frame = MakeFrame();
    CRectItem* item = InsertPlot(*frame);
    QVERIFY(item);
    frame->AddPoints();
    QVERIFY(item->UpdateNow());
    const QByteArray picture = item->Record().client.picture;
    const QByteArray data = item->Record().client.data;
    const qint64 pid = item->Server()->server.pid;
    QVERIFY(pid > 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(item->Unavailable(), 5000);
    QVERIFY(!item->Running());
    QVERIFY(!frame->View().InPlaceSite());
    QCOMPARE(item->Record().client.picture, picture);
    QCOMPARE(item->Record().client.data, data);
    QCOMPARE(frame->Document().Items().size(), std::size_t(1));
    if (const QString folder = qEnvironmentVariable("VESK_SCREENSHOTS"); !folder.isEmpty()) {
      QTest::qWait(500);
      frame->grab().save(folder + "/unavailable.png");
    }

    QString error;
    QVERIFY2(item->Run(&error), qPrintable(error));
    QVERIFY(!item->Unavailable());
    QCOMPARE(AllPoints(*item).size(), std::size_t(3 * 1020));
  }

  // No spreadsheet class is registered here: message 104, no item. The
  // insert dialog lists the classes that are.
  void insertsOnlyRegisteredClasses() {
    auto frame = MakeFrame();
    frame->Run(cmd::kInsertSpreadsheet);
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_[0].startsWith(kMsgCreateSpreadsheetFailed));
    QVERIFY(frame->Document().Items().empty());
    CInsertDialog dialog(frame.get());
    QVERIFY(dialog.ListedClasses().contains(kTracemontClass));
    QVERIFY(!dialog.ListedClasses().contains(kSpreadsheetClass, Qt::CaseInsensitive));
  }

  // Plots through the clipboard: Tracemont's formats become an embedded
  // item, Vesk's own copies an item, a file becomes a link that follows
  // the file; unreadable data is a clipboard error and nothing more.
  void takesPlotsFromTheClipboardAndFiles() {
    QTemporaryDir dir;
    auto frame = MakeFrame();
    CRectItem* first = InsertPlot(*frame);
    QVERIFY(first);
    frame->AddPoints();
    frame->View().Deactivate();
    frame->Run(cmd::kCopy);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->hasFormat(kItemFormat));
    QCOMPARE(copied->data(tracemont::item::kDocumentMime), first->Record().client.data);
    QVERIFY(copied->hasFormat(tracemont::item::kSvgMime));
    QVERIFY(copied->hasImage());

    frame->Run(cmd::kPaste);
    QCOMPARE(frame->Document().Items().size(), std::size_t(2));
    CRectItem* pasted = frame->Document().Items().back().get();
    QCOMPARE(pasted->Record().client.data, first->Record().client.data);
    QVERIFY(!pasted->Running());

    // As Tracemont's "Copy Plot" offers it: the archive and its picture.
    QMimeData plot;
    plot.setData(tracemont::item::kDocumentMime, first->Record().client.data);
    const CRectItem* embedded = frame->InsertFromData(plot, QPoint(100, 100), false);
    QVERIFY(embedded);
    QCOMPARE(embedded->Record().client.data, first->Record().client.data);
    QVERIFY(embedded->Record().client.picture.startsWith("<?xml"));
    QCOMPARE(embedded->PageRect().size(), QSize(590, 433));

    QMimeData hostile;
    hostile.setData(tracemont::item::kDocumentMime,
                    QByteArray("\xD0\x0C\x01\x00\x0A\x00garbage", 13));
    QVERIFY(!frame->InsertFromData(hostile, QPoint(0, 0), false));
    QCOMPARE(messages_.last(), QString(kMsgClipboardError) + " (Unexpected file format.)");
    QCOMPARE(frame->Document().Items().size(), std::size_t(3));

    // A link to a .tmr file follows the file.
    const QString file = dir.filePath("linked.tmr");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(first->Record().client.data);
    out.close();
    QMimeData link;
    link.setUrls({QUrl::fromLocalFile(file)});
    CRectItem* linked = frame->InsertFromData(link, QPoint(0, 500), true);
    QVERIFY(linked);
    QVERIFY(linked->IsLinked());
    QVERIFY(linked->Record().client.data.isEmpty());
    const QByteArray before = linked->Record().client.picture;
    QFile text(dir.filePath("points.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("1 2\n3 4\n5 6\n");
    text.close();
    QProcess cli;
    cli.start(QStringLiteral(TM_BIN_DIR "/tracemont-cli"), {"import", text.fileName(), file});
    QVERIFY(cli.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(linked->Record().client.picture != before, 10000);
  }

  // A .vsk whose plot archive cannot be read opens (pictures need no
  // server); using that plot says why, and the other items are intact.
  void aHostileItemArchiveSpoilsOnlyItsItem() {
    QTemporaryDir dir;
    ItemRecord good;
    good.client.progId = kTracemontClass;
    good.rect.contentSize = QSize(200, 100);
    ItemRecord bad = good;
    bad.client.data = QByteArray("\xD0\x0C\x09\x00\x00\x00", 6);  // version 9.00
    bad.rect.position = QPoint(300, -10);
    QFile file(dir.filePath("hostile.vsk"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(WriteVsk({good, bad}));
    file.close();

    auto frame = MakeFrame();
    QVERIFY(frame->OpenFile(file.fileName()));
    QCOMPARE(frame->Document().Items().size(), std::size_t(2));
    CRectItem& spoilt = *frame->Document().Items().back();
    frame->View().Select(&spoilt);
    frame->Run(cmd::kAddPoints);
    QCOMPARE(messages_.size(), 1);
    QVERIFY(!spoilt.Running());
    QCOMPARE(spoilt.Record().client.data, bad.client.data);
    QString error;
    QVERIFY(!spoilt.Run(&error));
    QCOMPARE(error, QStringLiteral("Unexpected file format."));
    QVERIFY(frame->Document().Items().front()->Run(&error));
  }
};

QTEST_MAIN(VeskContainerTest)
#include "vesk_container_test.moc"
