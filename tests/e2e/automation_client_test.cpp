// The automation interface end to end: the client library starts real
// tracemont servers on a private session bus (the test runs under
// dbus-run-session) and drives them as Vesk and Drovik will.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include "automation/dispatch_codes.h"
#include "automation/document_dispatch.h"
#include "model/main_doc.h"
#include "platform/client/dispatch_proxy.h"
#include "platform/client/item_protocol.h"
#include "platform/client/item_proxy.h"
#include "platform/client/server_registry.h"
#include "platform/client/typed_value.h"
#include "server/client_registry.h"
#include "server/document_object.h"
#include "server/item_object.h"
#include "server/server_host.h"

using namespace tracemont;

namespace {

// Short constructors for typed variants. Each argument list below names the exact type the
// dispatch receives, and a short and a long with the same value are different variants: the
// overflow refusal further down passes L(100000) where a short goes.
Variant S(std::int16_t v) { return Variant::Short(v); }
Variant L(std::int32_t v) { return Variant::Long(v); }
Variant D(double v) { return Variant::Double(v); }
Variant Str(const char* v) { return Variant::String(v); }
// The kind travels as q: a plain quint16 would become an int in a QVariant.
const QVariant kMethodKind = QVariant::fromValue<quint16>(invoke::kMethod);

// Asks the session bus daemon whether anyone owns the name. `.value()` waits for the daemon's
// reply.
bool Registered(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// Signal 0 only checks that the pid exists. A zombie still passes that check, so the state letter
// in /proc is read as well. The search uses the last ')' because the command name in parentheses
// may itself contain one. The state letter sits two characters after it, past a space, and 'Z'
// counts as not running.
bool Running(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return line.at(line.lastIndexOf(')') + 2) != 'Z';
}

// Whether the server's name and process are gone within `ms`.
bool Ends(const StartedServer& server, int ms = 5000) {
  // Polls every 20 ms until both the bus name and the process are gone. A server that drops its
  // name but keeps running therefore still fails once `ms` runs out.
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) {
    if (!Registered(server.busName) && !Running(server.pid)) return true;
    QThread::msleep(20);
  }
  return false;
}

}  // namespace

// Qt Test runs each private slot below as one test case, in declaration order. `home_` is a
// temporary directory that lives for the whole run.
class AutomationClientTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir home_;

  // Prints why the server could not be created, so a failing QVERIFY(made.object) in a test has
  // its reason in the log.
  CreatedObject Create() {
    CreatedObject made = CreateObject();
    if (!made.object) qWarning("%s", qPrintable(made.error));
    return made;
  }

 private slots:
  // Runs once before every other slot. The environment set here is read when servers are started,
  // so it must be in place before the first Create.
  void initTestCase() {
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    qputenv("TRACEMONT_SERVER", TM_BIN_DIR "/tracemont");
    // The servers' settings and registrations stay out of the user's home.
    qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home_.path() + "/data").toUtf8());
    // Offscreen, the servers need no display; the tests below rely on that when embedding fails.
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  void drivesMembersByIdAndByName() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    DispatchProxy& doc = *made.object;

    // Name lookup ignores case, as the later "DOTSADDPOINTS" call also shows. 21 is the id used
    // for the raw Invoke calls throughout this file.
    QCOMPARE(doc.GetIDsOfNames("dotsnew"), std::optional<int>(21));
    QString error;
    // An unknown name gives no id, and the error text begins with the unknown-name error name.
    QVERIFY(!doc.GetIDsOfNames("NoSuchMember", &error));
    QVERIFY2(error.startsWith(bus::kErrorUnknownName), qPrintable(error));
    const std::optional<std::vector<RemoteMember>> info = doc.TypeInfo();
    QVERIFY(info);
    // The type info lists 56 members, and index 40 is the member that "DOTSADDPOINTS" resolves to.
    QCOMPARE(info->size(), std::size_t(56));
    QCOMPARE(info->at(40).name, QStringLiteral("DotsAddPoints"));

    // By id, then by name.
    const CallResult made1 =
        doc.Invoke(21, invoke::kMethod, {S(3), S(2), S(10), D(1.0), Str("by id")});
    // The call by id returns the new series' id, which must then be current.
    QVERIFY2(made1, qPrintable(made1.errorMessage));
    const std::int32_t id = made1.value.Int();
    QVERIFY(id > 0);
    QCOMPARE(doc.Get("CurrentDotsId").value, L(id));
    QCOMPARE(
        doc.Call("DOTSADDPOINTS", {L(id), S(2), Variant::Numbers({1, 2, 3, 4, 5, 6, 7})}).value,
        L(0));
    QCOMPARE(doc.Call("DotsUpdate", {L(id)}).value, L(0));
    // `outs` holds one entry per argument. The by-value id comes back empty, while the
    // by-reference slot carries the series name.
    const CallResult name = doc.Call("DotsNameGet", {L(id), Str("").ByRef()});
    QCOMPARE(name.value, L(0));
    QCOMPARE(name.outs.size(), std::size_t(2));
    QVERIFY(name.outs[0].IsEmpty());
    QCOMPARE(name.outs[1], Str("by id").ByRef());

    // A non-ASCII string survives the round trip through the bus unchanged.
    QVERIFY(doc.Put("AxeXname", Str("Время")));
    QCOMPARE(doc.Get("AxeXname").value, Str("Время"));
    // The write of 50 succeeds, yet reading back gives 300, so the server adjusts this value
    // instead of refusing it.
    QVERIFY(doc.Put("DocWidth", L(50)));
    QCOMPARE(doc.Get("DocWidth").value, L(300));
    // A read-only property makes the call itself fail, with both a fixed error name and a fixed
    // message.
    const CallResult readOnly = doc.Put("CurrentDotsId", L(1));
    QVERIFY(!readOnly);
    QCOMPARE(readOnly.errorName, QString(bus::kErrorReadOnly));
    QCOMPARE(readOnly.errorMessage, QStringLiteral("Unable to write read-only property."));
  }

  void readsSelectedPointsThroughArraysAndArrayVar() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    DispatchProxy& doc = *made.object;
    // Selects a rectangle area before any points exist. The points added next are then counted
    // against it, and SelectedGetStart(0) reports 3.
    const std::int32_t area = doc.Call("ClipNewRect", {S(1), D(0), D(0), D(10), D(10)}).value.Int();
    QCOMPARE(doc.Call("ClipSelect", {L(area), S(1)}).value, L(0));
    const std::int32_t id = doc.Call("DotsNew", {S(3), S(2), S(10), D(1.0), Str("s")}).value.Int();
    doc.Call("DotsAddPoints",
             {L(id), S(3), Variant::Numbers({1, 2, 7, 3, 4, 8, 20, 20, 9, 5, 6, 10})});
    doc.Call("DotsUpdate", {L(id)});
    QCOMPARE(doc.Call("SelectedGetStart", {S(0)}).value, L(3));

    // The 4-element by-reference array comes back filled with 1 to 4. Passing an empty variant
    // instead gives the pointer result code as the return value, not a bus error.
    const CallResult dots =
        doc.Call("SelectedGetDots", {S(2), Variant::Numbers(std::vector<double>(4, 0.0)).ByRef()});
    QCOMPARE(dots.value, L(0));
    QCOMPARE(dots.outs[1], Variant::Numbers({1, 2, 3, 4}).ByRef());
    const CallResult empty = doc.Call("SelectedGetDots", {S(2), Variant()});
    QCOMPARE(empty.value, L(hr::AsLong(hr::kPointer)));

    // ArrayVar reads as a variant array of 12 elements: index 5 holds 8 and the last one is empty.
    const CallResult array = doc.Get("ArrayVar");
    QVERIFY(array.value.IsVariantArray());
    QCOMPARE(array.value.ElementCount(), std::size_t(12));
    QCOMPARE(array.value.Items()[5], D(8));
    QVERIFY(array.value.Items()[11].IsEmpty());
    // Written back to a new series: three points.
    const std::int32_t copy =
        doc.Call("DotsNew", {S(1), S(0), S(10), D(1.0), Str("copy")}).value.Int();
    // ArrayId picks the series that the following ArrayVar write goes to, so it is set first.
    QVERIFY(doc.Put("ArrayId", L(copy)));
    QVERIFY(doc.Put("ArrayVar", array.value));
    doc.Call("DotsUpdate", {L(copy)});
    QCOMPARE(doc.Call("SelectedGetStart", {S(0)}).value, L(6));

    // Three by-reference doubles: outs[0] and outs[2] come back as 5 and 10.
    const CallResult dot = doc.Call("SelectedGetDot", {D(0).ByRef(), D(0).ByRef(), D(0).ByRef()});
    QCOMPARE(dot.value, L(0));
    QCOMPARE(dot.outs[0], D(5).ByRef());
    QCOMPARE(dot.outs[2], D(10).ByRef());
    QCOMPARE(doc.Call("SelectedGetStop", {S(0)}).value, L(5));
  }

  // There are two kinds of failure. A member may reject its input through its return value while
  // the call itself succeeds, or the dispatch may refuse the call as a D-Bus error.
  void wrongTypesGetResultCodesOrErrors() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    DispatchProxy& doc = *made.object;
    const std::int32_t id = doc.Call("DotsNew", {S(3), S(2), S(10), D(1.0), Str("s")}).value.Int();

    // Result codes of the members.
    QCOMPARE(doc.Call("DotsAddPoints", {L(id), S(2), Variant::Numbers({1, 2}, 0, vt::kDoubleArray)})
                 .value,
             L(hr::AsLong(hr::kInvalidArg)));
    // Both DotsAddPoints calls reach the member, which answers with invalid-argument as its value.
    // One passes an explicitly typed double array; the other a count of 5 with only two numbers.
    QCOMPARE(doc.Call("DotsAddPoints", {L(id), S(5), Variant::Numbers({1, 2})}).value,
             L(hr::AsLong(hr::kInvalidArg)));
    // An id 1000 past the new series names no series, and the member returns 1.
    QCOMPARE(doc.Call("DotsColorNumSet", {L(id + 1000), S(1)}).value, L(1));
    QCOMPARE(doc.Call("ClipNewRgn", {S(1), Variant::Numbers({0, 0, 1, 1})}).value, L(-2));

    // Refusals of the dispatch as D-Bus errors.
    struct Refusal {
      int id;
      std::uint16_t kind;
      std::vector<Variant> args;
      const char* error;
    };
    // Each row gives a member id, an invoke kind, arguments and the expected error name. A string
    // where a short goes, L(100000) for a short, and a by-value output each fail type checks. Ids
    // 99, and 22 read as a property, are unknown.
    const Refusal refusals[] = {
        {21, invoke::kMethod, {Str("red"), S(2), S(10), D(1.0), Str("s")}, bus::kErrorTypeMismatch},
        {21, invoke::kMethod, {S(3), S(2), L(100000), D(1.0), Str("s")}, bus::kErrorOverflow},
        {24, invoke::kMethod, {L(id)}, bus::kErrorBadArgumentCount},
        {99, invoke::kMethod, {}, bus::kErrorUnknownMember},
        {22, invoke::kPropertyGet, {}, bus::kErrorUnknownMember},
        {25, invoke::kMethod, {L(id), S(0)}, bus::kErrorTypeMismatch},  // an output passed by value
    };
    // Each call must fail with exactly the listed error name. The id is printed so a failing row
    // can be told apart.
    for (const Refusal& r : refusals) {
      const CallResult result = doc.Invoke(r.id, r.kind, r.args);
      QVERIFY2(!result, qPrintable(QString::number(r.id)));
      QCOMPARE(result.errorName, QString(r.error));
    }

    // Type words whose D-Bus value does not fit, unknown type words, a
    // wrong signature and an unknown method, sent by hand.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Builds messages by hand that DispatchProxy would never produce, with arbitrary type words
    // and signatures.
    const auto raw = [&](const QString& method, const QVariantList& args) {
      QDBusMessage call = QDBusMessage::createMethodCall(doc.BusName(), bus::kDocumentPath,
                                                         bus::kDocumentInterface, method);
      call.setArguments(args);
      return bus.call(call);
    };
    // Wraps one value under a chosen type word in the wire list of TypedValue pairs.
    const auto pairs = [](quint16 type, const QVariant& value) {
      return QVariant::fromValue(QList<TypedValue>{TypedValue{type, QDBusVariant(value)}});
    };
    // Each type word whose value does not match, or that the server does not know, is refused as a
    // type mismatch, not as a bus-level error.
    QCOMPARE(raw("Invoke", {21, kMethodKind, pairs(3, QStringLiteral("3"))}).errorName(),
             QString(bus::kErrorTypeMismatch));
    QCOMPARE(raw("Invoke", {40, kMethodKind, pairs(7, 1.0)}).errorName(),
             QString(bus::kErrorTypeMismatch));
    QCOMPARE(raw("Invoke", {40, kMethodKind, pairs(0x2011, 1.0)}).errorName(),
             QString(bus::kErrorTypeMismatch));
    // Leaving out the argument list breaks the method's signature. Qt itself then answers with the
    // standard InvalidArgs error.
    QCOMPARE(raw("Invoke", {40, 1}).errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    QCOMPARE(raw("Frobnicate", {}).errorName(),
             QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    // A name with non-ASCII bytes still gives the unknown-name error.
    QCOMPARE(raw("GetIDsOfNames", {QStringLiteral("\xF0\x9F\x98\x80 no such")}).errorName(),
             QString(bus::kErrorUnknownName));

    // Still serving.
    QCOMPARE(doc.Get("CurrentDotsId").value, L(id));
  }

  void digitizesTheBackgroundPicture() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    DispatchProxy& doc = *made.object;
    // A white page-sized picture with a red diagonal, stretched over the page.
    QImage picture(600, 440, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(50, 400, 550, 40);
    painter.end();
    const QString file = home_.path() + "/curve.png";
    QVERIFY(picture.save(file));

    // The server needs both a picture and a selected area; without them DotsFromPict returns -1.
    QCOMPARE(doc.Call("DotsFromPict", {S(3), S(10), Str("traced")}).value,
             L(-1));  // no picture, no area
    QVERIFY(doc.Put("DocPictFileName", Variant::String(file.toStdString())));
    QVERIFY(doc.Put("DocPictIs", Variant::Bool(true)));
    const std::int32_t area =
        doc.Call("ClipNewRect", {S(1), D(0), D(0), D(100), D(100)}).value.Int();
    QCOMPARE(doc.Call("ClipSelect", {L(area), S(1)}).value, L(0));
    const std::int32_t id = doc.Call("DotsFromPict", {S(3), S(10), Str("traced")}).value.Int();
    QVERIFY(id > 0);
    QCOMPARE(doc.Call("DotsNameGet", {L(id), Str("").ByRef()}).outs[1], Str("traced").ByRef());
    // Tracing the diagonal inside the selected area yields more than 20 points.
    QVERIFY(doc.Call("SelectedGetStart", {S(0)}).value.Int() > 20);
  }

  void programMembersAndOpeningFiles() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    DispatchProxy& doc = *made.object;
    // A newly created server starts hidden.
    QCOMPARE(doc.Get("Visible").value, Variant::Bool(false));
    // A missing file gives 1 and the example document gives 0, both as return values.
    QCOMPARE(doc.Call("OpenDocumentFile", {Str("/no/such/file.tmr")}).value, L(1));
    QCOMPARE(
        doc.Call("OpenDocumentFile", {Variant::String(TM_SOURCE_DIR "/examples/demo.tmr")}).value,
        L(0));
    QVERIFY(doc.Call("SelectedGetStart", {S(0)}));
    QVERIFY(doc.Put("Visible", Variant::Bool(true)));
    QCOMPARE(doc.Get("Visible").value, Variant::Bool(true));
    // AppInit(0) resets to a new empty document and hides the window.
    QVERIFY(doc.Call("AppInit", {S(0)}));
    QCOMPARE(doc.Get("Visible").value, Variant::Bool(false));
    QCOMPARE(doc.Get("CurrentDotsId").value, L(-1));  // a new empty document

    // A window a client showed stays when the client lets go ...
    QVERIFY(doc.Call("AppInit", {S(1)}));
    doc.Release();
    // Gives the server time to react to the release. It must still own its name, because the
    // client made the window visible.
    QThread::msleep(300);
    QVERIFY(Registered(made.server.busName));
    // ... until someone ends it.
    DispatchProxy again(QDBusConnection::sessionBus(), made.server.busName);
    const CallResult quit = again.Call("AppQuit");
    // AppQuit may end the process before it replies, so NoReply is accepted as success.
    QVERIFY2(quit || quit.errorName == "org.freedesktop.DBus.Error.NoReply",
             qPrintable(quit.errorMessage));
    again.Release();
    QVERIFY(Ends(made.server));
  }

  void endsWhenItsClientReleasesOrDies() {
    CreatedObject made = Create();
    QVERIFY(made.object);
    // Resetting the proxy releases the only client, which alone must end the server.
    made.object.reset();  // Release
    QVERIFY(Ends(made.server));

    // A client that leaves the bus in the middle of a long call without
    // releasing anything. (A connection closes once no object refers to it.)
    StartedServer server;
    {
      QDBusConnection doomed = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "doomed");
      QVERIFY(doomed.isConnected());
      server = StartServer(doomed);
      QVERIFY2(server.Ok(), qPrintable(server.error));
      const auto call = [&](const char* method) {
        return QDBusMessage::createMethodCall(server.busName, bus::kDocumentPath,
                                              bus::kDocumentInterface, method);
      };
      // AddRef must be answered, so that the server counts this connection as a client before the
      // connection vanishes.
      QCOMPARE(doomed.call(call(bus::kAddRef)).type(), QDBusMessage::ReplyMessage);
      QDBusMessage add = call(bus::kInvoke);
      // Two million doubles make the call long. asyncCall does not wait, so the disconnect below
      // happens while the server may still be working on it.
      add << 41 << kMethodKind
          << QVariant::fromValue(
                 ToWire({L(1), S(2), Variant::Numbers(std::vector<double>(2000000, 1.5))}));
      doomed.asyncCall(add);
    }
    QDBusConnection::disconnectFromBus("doomed");
    QVERIFY(Ends(server));

    // A creator that dies before its first call.
    StartedServer orphan;
    {
      // The server is started but never called. It must notice that its creator left the bus.
      QDBusConnection early = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "early");
      orphan = StartServer(early);
      QVERIFY2(orphan.Ok(), qPrintable(orphan.error));
    }
    QDBusConnection::disconnectFromBus("early");
    QVERIFY(Ends(orphan));
  }

  void twoClientsGetTwoProcesses() {
    CreatedObject first = Create();
    CreatedObject second = Create();
    QVERIFY(first.object && second.object);
    // Each created object gets its own process and bus name, so series made in one are not seen by
    // the other.
    QVERIFY(first.server.busName != second.server.busName);
    QVERIFY(first.server.pid != second.server.pid);
    first.object->Call("DotsNew", {S(3), S(2), S(10), D(1.0), Str("only in the first")});
    QVERIFY(first.object->Get("CurrentDotsId").value.Int() > 0);
    QCOMPARE(second.object->Get("CurrentDotsId").value, L(-1));
    // Releasing the first client ends only the first server.
    first.object.reset();
    QVERIFY(Ends(first.server));
    QVERIFY(Registered(second.server.busName));
    second.object.reset();
    QVERIFY(Ends(second.server));
  }

  void callsWaitWhileTheUserIsBusy() {
    // The object in this process, called through a second connection.
    CMainDoc document;
    DocumentOnlyHost host(document);
    DocumentDispatch dispatch(document, host);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ClientRegistry clients(bus);
    DocumentObject object(dispatch, clients);
    bool busy = true;
    // The lambda reads `busy` by reference, so setting it to false later changes the answer
    // without registering the object again.
    object.SetBusy([&busy] { return busy; });
    QVERIFY(bus.registerVirtualObject("/Busy", &object));
    // A second connection acts as the caller, so the calls reach the object as bus messages, not
    // from the connection that serves it.
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "busy-client");
    const auto invoke = [&](int id, const std::vector<Variant>& args) {
      QDBusMessage call = QDBusMessage::createMethodCall(bus.baseService(), "/Busy",
                                                         bus::kDocumentInterface, bus::kInvoke);
      call << id << kMethodKind << QVariant::fromValue(ToWire(args));
      return client.asyncCall(call);
    };
    QDBusPendingCall first = invoke(21, {S(3), S(2), S(10), D(1.0), Str("first")});
    QDBusPendingCall second = invoke(21, {S(3), S(2), S(10), D(1.0), Str("second")});
    // After 200 ms, neither call may have run while busy, and no series exists yet.
    QTest::qWait(200);
    QVERIFY(!first.isFinished());
    QVERIFY(document.Series().empty());
    busy = false;
    // QTRY_VERIFY keeps the event loop running, so the queued calls can be served once `busy` is
    // false.
    QTRY_VERIFY(second.isFinished());
    QVERIFY(first.isFinished() && !first.isError());
    QCOMPARE(document.Series().size(), std::size_t(2));
    // The queued calls ran in the order they arrived.
    QCOMPARE(document.Series()[0]->name, std::string("first"));  // in the order they came
    // The document and object are locals of this slot, so the path and the client connection are
    // removed before they are destroyed.
    bus.unregisterObject("/Busy");
    QDBusConnection::disconnectFromBus("busy-client");
  }

  // The document server's item interface beside the automation interface
  // of an --embedding server.
  void servesTheItemInterface() {
    QTemporaryDir dir;
    CreatedItem made = CreateItem();
    QVERIFY2(made.item, qPrintable(made.error));
    ItemProxy& item = *made.item;
    DispatchProxy& doc = *made.object;
    // Extent is 15000 x 11000 before the page is resized.
    QCOMPARE(item.Extent(), std::optional<QSize>(QSize(15000, 11000)));
    // A page of 2000 x 1500 (0.1 mm): 20000 x 15000 in 0.01 mm, drawn in a
    // window of 787 x 591 plot units (756 x 568 pixels at 96 dpi).
    doc.Put("DocWidth", L(2000));
    doc.Put("DocHeight", L(1500));
    QCOMPARE(item.Extent(), std::optional<QSize>(QSize(20000, 15000)));
    // An empty size uses the window size, while a given size sets the picture's viewBox directly.
    QVERIFY(item.Picture(QSize())->contains("viewBox=\"0 0 756 568\""));
    QVERIFY(item.Picture(QSize(400, 300))->contains("viewBox=\"0 0 400 300\""));

    // Every change is signalled once the call is over; loading is not.
    QSignalSpy changed(&item, &ItemProxy::Changed);
    // The change signal for the new page size comes after the Put calls have returned, so the test
    // waits for it.
    QTRY_VERIFY(changed.count() > 0);  // the page's new size
    // Lets any late signals from the resize arrive, so they are not counted by the checks that
    // follow.
    QTest::qWait(200);
    changed.clear();
    doc.Call("DocUpdate");
    // Exactly one signal for one changing call.
    QTRY_COMPARE(changed.count(), 1);
    const std::optional<QByteArray> archive = item.SaveItem();
    QVERIFY(archive && archive->startsWith("\xD0\x0C\x01\x00"));
    QVERIFY(item.LoadItem(*archive));
    // Gives a signal caused by loading time to arrive. The count must stay at the one from
    // DocUpdate.
    QTest::qWait(300);
    QCOMPARE(changed.count(), 1);
    // Loading the archive and saving it again gives the same bytes.
    QCOMPARE(item.SaveItem(), archive);

    struct Bad {
      QByteArray bytes;
      const char* message;
    };
    // The truncated archive keeps its first 40 bytes but is cut short, which gives a different
    // message than bytes that are not an archive at all.
    const Bad bad[] = {{"garbage", "Failed to open document."}, {archive->left(40), "Unexpected file format."}};
    for (const Bad& b : bad) {
      QString error;
      QVERIFY(!item.LoadItem(b.bytes, &error));
      QCOMPARE(error, QString(b.message));
    }
    QString error;
    QVERIFY(!item.LinkTo(dir.filePath("missing.tmr"), &error));
    QVERIFY2(error.endsWith("was not found."), qPrintable(error));
    QFile file(dir.filePath("linked.tmr"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*archive);
    file.close();
    // Linking to a file holding the archive loads it; the page width of 2000 shows that it did.
    QVERIFY(item.LinkTo(file.fileName(), &error));
    QCOMPARE(doc.Get("DocWidth").value, L(2000));

    // Off screen nothing can be embedded; open editing shows the window.
    QVERIFY(!item.EmbedInto(12345));
    QVERIFY(item.EmbedInto(0));
    QVERIFY(item.ShowOpen());
    QCOMPARE(doc.Get("Visible").value, Variant::Bool(true));
    made.object.reset();
    QVERIFY(Ends(made.server));
  }

  // What only reads is answered while the user is busy; what changes waits.
  void itemReadsDoNotWaitForTheUser() {
    CMainDoc document;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ClientRegistry clients(bus);
    ServerHost host(document, QString(), [] { return true; });
    DocumentDispatch dispatch(document, host);
    DocumentObject object(dispatch, clients);
    ItemObject item(document, host, bus);
    // One object path serves both the automation interface and the item interface.
    object.AddInterface(item);
    // The user is always busy here, so only members that merely read can finish.
    object.SetBusy([] { return true; });
    QVERIFY(bus.registerVirtualObject("/Item", &object));
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "item-client");
    const auto call = [&](const char* member) {
      return client.asyncCall(
          QDBusMessage::createMethodCall(bus.baseService(), "/Item", item::kInterface, member));
    };
    QDBusPendingCall extent = call(item::kExtent);
    QDBusPendingCall saved = call(item::kSaveItem);
    QDBusPendingCall open = call(item::kShowOpen);
    QTRY_VERIFY(extent.isFinished() && saved.isFinished());
    QVERIFY(!extent.isError() && !saved.isError());
    // ShowOpen changes state, so it must still be waiting after the reads have finished.
    QTest::qWait(100);
    QVERIFY(!open.isFinished());
    bus.unregisterObject("/Item");
    QDBusConnection::disconnectFromBus("item-client");
  }

  void reportsAProgramThatCannotBeFound() {
    // The variable is restored before any check, so a failing QVERIFY cannot leave later tests
    // pointing at a missing program.
    qputenv("TRACEMONT_SERVER", "/no/such/tracemont");
    const CreatedObject made = CreateObject();
    qputenv("TRACEMONT_SERVER", TM_BIN_DIR "/tracemont");
    QVERIFY(!made.object);
    // The error must name the variable that caused it.
    QVERIFY2(made.error.contains("TRACEMONT_SERVER"), qPrintable(made.error));
  }

  void registrationNamesTheProgram() {
    // The registration is written under the XDG directories redirected into `home_`.
    QVERIFY(WriteRegistration("Tracemont.Document", TM_BIN_DIR "/tracemont"));
    // Without the variable, FindServerProgram has to use the registration. The variable is
    // restored before the checks for the same reason as in the previous test.
    qunsetenv("TRACEMONT_SERVER");
    const ServerProgram found = FindServerProgram("Tracemont.Document");
    qputenv("TRACEMONT_SERVER", TM_BIN_DIR "/tracemont");
    QCOMPARE(found.path, QStringLiteral(TM_BIN_DIR "/tracemont"));
    QVERIFY(RegistrationFile("Tracemont.Document").startsWith(home_.path()));
  }
};

// Builds a core application without a GUI. Qt Test then runs initTestCase followed by the slots.
QTEST_GUILESS_MAIN(AutomationClientTest)
#include "automation_client_test.moc"
