// Drovik end to end: the sample is started on a virtual display (the test
// runs under xvfb-run and dbus-run-session), its buttons are pressed with
// real X events (xdotool) against the Tracemont it starts, and a second
// automation client on the same Tracemont checks what each press did.
// Drovik's --trace output tells what it called and what it showed.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>

#include "drovik/window_layout.h"
#include "platform/client/dispatch_proxy.h"
#include "window_close.h"

using namespace tracemont;
namespace layout = tracemont::drovik::layout;

namespace {

const QString kCaption = QStringLiteral("Tracemont automation, sample 1");

Variant S(std::int16_t v) { return Variant::Short(v); }
Variant L(std::int32_t v) { return Variant::Long(v); }
Variant D(double v) { return Variant::Double(v); }

bool Running(qint64 pid) {
  if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return line.at(line.lastIndexOf(')') + 2) != 'Z';
}

bool Registered(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// Runs a program to its end; its standard output, trimmed.
QString Run(const QString& program, const QStringList& arguments, int ms = 30000) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(ms)) {
    p.kill();
    p.waitForFinished();
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Point {
  double x, y, z;
};

// One Drovik process with its trace, its window and its Tracemont.
class Drovik {
 public:
  Drovik(const QString& program, const QProcessEnvironment& environment) {
    process_.setProcessEnvironment(environment);
    process_.setProgram(program);
    process_.setArguments({QStringLiteral("--trace")});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
  }
  ~Drovik() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
    if (Running(serverPid)) ::kill(static_cast<pid_t>(serverPid), SIGKILL);
  }

  // Waits for the window; false when it does not come.
  bool WaitForWindow() {
    if (!process_.waitForStarted()) return false;
    const QString found =
        Run(QStringLiteral("timeout"),
            {QStringLiteral("30"), QStringLiteral("xdotool"), QStringLiteral("search"),
             QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
             QLatin1Char('^') + kCaption + QLatin1Char('$')});
    window_ = found.section(QLatin1Char('\n'), 0, 0).toULong();
    Read();
    return window_ != 0;
  }

  // The Tracemont that started for it: the one name on the bus that the
  // client library made from Drovik's process id.
  bool FindServer() {
    const QString prefix =
        QStringLiteral("org.velmora.Tracemont.Instance.p%1_").arg(process_.processId());
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames();
    for (const QString& name : names)
      if (name.startsWith(prefix)) {
        if (!serverName.isEmpty()) return false;  // more than one
        serverName = name;
      }
    if (serverName.isEmpty()) return false;
    serverPid = QDBusConnection::sessionBus().interface()->servicePid(serverName).value();
    return serverPid > 0;
  }

  // Presses a control of the row and waits until the trace shows a line
  // that `done` accepts, or an error line; the lines it printed meanwhile.
  QStringList Press(int slot, const std::function<bool(const QString&)>& done) {
    const qsizetype from = lines_.size();
    const QStringList geometry =
        Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                        QStringLiteral("--shell"), QString::number(window_)})
            .split(QLatin1Char('\n'));
    int x = 0, y = 0;
    for (const QString& line : geometry) {
      if (line.startsWith(QLatin1String("X="))) x = line.mid(2).toInt();
      if (line.startsWith(QLatin1String("Y="))) y = line.mid(2).toInt();
    }
    // Tracemont's window may lie over the sample's.
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(window_)});
    QThread::msleep(150);
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(x + layout::SlotCentreX(slot)),
         QString::number(y + layout::kRowCentreY), QStringLiteral("click"), QStringLiteral("1")});
    WaitFor([&] {
      for (qsizetype i = from; i < lines_.size(); ++i)
        if (done(lines_[i]) || lines_[i].startsWith(QLatin1String("line error"))) return true;
      return false;
    });
    return lines_.mid(from);
  }

  bool Close() { return AskWindowToClose(window_); }
  void Key(const QString& keys) {
    Run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(window_)});
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window_),
         QStringLiteral("300"), QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("1"),
         QStringLiteral("key"), keys});
  }

  // Whether the program ended with exit code 0 within `ms`.
  bool Ends(int ms = 15000) {
    if (!process_.waitForFinished(ms)) return false;
    Read();
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
  }

  bool WaitFor(const std::function<bool()>& condition, int ms = 30000) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      Read();
      if (condition()) return true;
      process_.waitForReadyRead(50);
    }
    Read();
    return condition();
  }

  const QStringList& Lines() const { return lines_; }
  QStringList Written() const {
    return lines_.filter(QRegularExpression(QStringLiteral("^line ")));
  }

  QString serverName;
  qint64 serverPid = 0;

 private:
  void Read() {
    buffer_ += QString::fromUtf8(process_.readAllStandardOutput());
    qsizetype end;
    while ((end = buffer_.indexOf(QLatin1Char('\n'))) >= 0) {
      lines_ << buffer_.left(end);
      buffer_.remove(0, end + 1);
    }
  }

  QProcess process_;
  QString buffer_;
  QStringList lines_;
  unsigned long window_ = 0;
};

// The result that a trace line "call NAME(...) -> long N" reports.
std::int32_t ResultOf(const QStringList& lines, const QString& call) {
  for (const QString& line : lines)
    if (line.startsWith(QLatin1String("call ") + call + QLatin1Char('('))) {
      const QRegularExpressionMatch m =
          QRegularExpression(QStringLiteral("-> long (-?\\d+)$")).match(line);
      if (m.hasMatch()) return m.captured(1).toInt();
    }
  return 0;
}

QStringList Rows(const QStringList& lines) { return lines.filter(QRegularExpression("^row ")); }

bool EndsWith(const QString& line, const char* call) {
  return line.startsWith(QLatin1String(call));
}

}  // namespace

class DrovikEndToEnd : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir home_;
  QProcessEnvironment environment_;

  // The points of every visible series in list order, read by a second
  // client through a rectangle over the whole plot. The areas the sample
  // made are unselected meanwhile (a point inside two selected areas is
  // read twice) and selected again after.
  static std::vector<Point> AllPoints(DispatchProxy& probe,
                                      const std::vector<std::int32_t>& areas) {
    for (std::int32_t a : areas) probe.Call("ClipSelect", {L(a), S(0)});
    const std::int32_t all =
        probe.Call("ClipNewRect", {S(5), D(-1000), D(-1000), D(1000), D(1000)}).value.Int();
    probe.Call("ClipSelect", {L(all), S(1)});
    const std::int32_t n = probe.Call("SelectedGetStart", {S(0)}).value.Int();
    const Variant array = probe.Get("ArrayVar").value;
    probe.Call("SelectedGetStop", {S(0)});
    probe.Call("ClipRemove", {L(all)});
    for (std::int32_t a : areas) probe.Call("ClipSelect", {L(a), S(1)});
    std::vector<Point> points;
    for (std::int32_t i = 0; i < n && 3 * i + 2 < std::int32_t(array.ElementCount()); ++i)
      points.push_back({array.Items()[3 * i].Real(), array.Items()[3 * i + 1].Real(),
                        array.Items()[3 * i + 2].Real()});
    return points;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under xvfb-run");
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));  // real windows on the display
    environment_.remove(QStringLiteral("TRACEMONT_SERVER"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + "/config");
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), home_.path() + "/data");
    environment_.insert(QStringLiteral("XDG_DATA_DIRS"), home_.path() + "/none");
    QDir().mkpath(home_.path() + "/runtime");
    QFile::setPermissions(home_.path() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path() + "/runtime");
  }

  void pressesEveryButtonAgainstItsOwnTracemont() {
    // Found beside the sample, as in an installed tree.
    Drovik drovik(TM_BIN_DIR "/drovik", environment_);
    QVERIFY(drovik.WaitForWindow());
    QVERIFY(
        drovik.WaitFor([&] { return drovik.Lines().contains("call AppInit(short 1) -> empty"); }));
    QVERIFY(drovik.FindServer());
    QVERIFY(drovik.Lines().first().contains(drovik.serverName));
    DispatchProxy probe(QDBusConnection::sessionBus(), drovik.serverName);
    QCOMPARE(probe.Get("Visible").value, Variant::Bool(true));  // AppInit(1) showed it
    QCOMPARE(probe.Get("CurrentDotsId").value, L(-1));          // a new empty document
    std::vector<std::int32_t> areas;                            // those the sample made

    // S8 with no point inside: the three empty elements, "ub 2", no row.
    QStringList got = drovik.Press(
        layout::kGet, [](const QString& l) { return EndsWith(l, "call SelectedGetStop"); });
    QVERIFY2(got.contains("line ub 2"), qPrintable(got.join('\n')));
    QVERIFY(got.contains("list reset"));
    QVERIFY(got.contains("get ArrayVar -> array of 3 variants (0 to 2)"));
    QVERIFY(Rows(got).isEmpty());
    const std::int32_t firstArea = ResultOf(got, "ClipNewEmptyRgn");
    QVERIFY(firstArea > 0);
    areas.push_back(firstArea);

    // S8 with 4 points: inside the new test area only (the first one is
    // unselected for it), upper bound 14 and four rows.
    probe.Call("ClipSelect", {L(firstArea), S(0)});
    const std::int32_t four =
        probe.Call("DotsNew", {S(3), S(0), S(20), D(1.0), Variant::String("four")}).value.Int();
    probe.Call("DotsAddPoints", {L(four), S(2), Variant::Numbers({3, 5, 4, 5, 5, 5, 6, 5})});
    probe.Call("DotsUpdate", {L(four)});
    got = drovik.Press(layout::kGet,
                       [](const QString& l) { return EndsWith(l, "call SelectedGetStop"); });
    QVERIFY2(got.contains("line ub 14"), qPrintable(got.join('\n')));
    QCOMPARE(Rows(got), (QStringList{"row 3 5 0", "row 4 5 1", "row 5 5 2", "row 6 5 3"}));
    areas.push_back(ResultOf(got, "ClipNewEmptyRgn"));
    QCOMPARE(probe.Call("DotsRemove", {L(four)}).value, L(0));
    probe.Call("ClipSelect", {L(firstArea), S(1)});

    // S4: 20 points, each followed by an update, and one more update.
    got = drovik.Press(layout::kAddOne, [&](const QString&) {
      return drovik.Lines().filter(QRegularExpression("^call DotsUpdate")).size() == 21;
    });
    const QStringList calls = got.filter(QRegularExpression("^call "));
    QCOMPARE(calls.size(), 42);
    const std::int32_t one = ResultOf(got, "DotsNew");
    for (int i = 1; i <= 20; ++i) {
      QVERIFY(calls[2 * i - 1].startsWith(QStringLiteral("call DotsAddPoint(long %1, ").arg(one)));
      QCOMPARE(calls[2 * i], QStringLiteral("call DotsUpdate(long %1) -> long 0").arg(one));
    }
    QCOMPARE(calls[41], QStringLiteral("call DotsUpdate(long %1) -> long 0").arg(one));
    QCOMPARE(probe.Call("DotsNameGet", {L(one), Variant::String("").ByRef()}).outs[1].Text(),
             std::string("Norl_point"));
    std::vector<Point> points = AllPoints(probe, areas);
    QCOMPARE(points.size(), std::size_t(20));
    for (int i = 1; i <= 20; ++i) {
      QCOMPARE(points[i - 1].x, i * 0.3);
      QCOMPARE(points[i - 1].y, i * 0.4);
    }

    // S5 twice: two series of 500 points each, Z running 1 to 500 in each.
    std::vector<std::int32_t> arrays;
    for (int k = 0; k < 2; ++k) {
      got = drovik.Press(layout::kAddArray,
                         [](const QString& l) { return EndsWith(l, "call DotsUpdate"); });
      QVERIFY(got.contains("put ArrayVar = array of 1501 variants (0 to 1500)"));
      arrays.push_back(ResultOf(got, "DotsNew"));
    }
    QVERIFY(arrays[0] > 0 && arrays[1] > 0 && arrays[0] != arrays[1]);
    for (std::int32_t id : arrays)
      QCOMPARE(probe.Call("DotsNameGet", {L(id), Variant::String("").ByRef()}).outs[1].Text(),
               std::string("Norl_series"));
    points = AllPoints(probe, areas);
    QCOMPARE(points.size(), std::size_t(1020));
    for (int k = 0; k < 2; ++k)
      for (int i = 1; i <= 500; ++i) {
        const Point& p = points[20 + 500 * k + i - 1];
        QCOMPARE(p.z, double(i));
        QCOMPARE(p.x, i * (8.0 / 500));
      }

    // S6: the title and the X scale.
    drovik.Press(layout::kProperties,
                 [](const QString& l) { return EndsWith(l, "call DocUpdate"); });
    QCOMPARE(probe.Get("DocTitle").value, Variant::String("From Norl title"));
    QCOMPARE(probe.Get("AxeXscale").value, D(2));

    // S7: money.gif beside the program, digitized inside 1 to 10 cm along
    // X and 4 to 8 cm along Y, the new series made green and wider.
    got = drovik.Press(layout::kDigitize,
                       [](const QString& l) { return EndsWith(l, "call DocUpdate"); });
    QVERIFY2(got.contains(QStringLiteral("put DocPictFileName = string \"%1/money.gif\"")
                              .arg(QDir(TM_BIN_DIR).canonicalPath())),
             qPrintable(got.join('\n')));
    QVERIFY(
        got.contains("call ClipNewRect(short 2, double 2, double 4, double 20, double 8) -> long " +
                     QString::number(ResultOf(got, "ClipNewRect"))));
    areas.push_back(ResultOf(got, "ClipNewRect"));
    const std::int32_t traced = ResultOf(got, "DotsFromPict");
    QVERIFY2(traced > 0, qPrintable(got.join('\n')));
    QCOMPARE(probe.Call("DotsNameGet", {L(traced), Variant::String("").ByRef()}).outs[1].Text(),
             std::string("FromPict"));
    QCOMPARE(probe.Call("DotsColorNumGet", {L(traced), S(0).ByRef()}).outs[1].Int(), 2);
    QCOMPARE(probe.Call("DotsWidthGet", {L(traced), S(0).ByRef()}).outs[1].Int(), 10);
    QCOMPARE(probe.Get("DocTitle").value, Variant::String("Digitize Now"));
    QCOMPARE(probe.Get("DocPictIs").value, Variant::Bool(true));
    points = AllPoints(probe, areas);
    QVERIFY(points.size() > 1020 + 50);  // the blue curve crosses the whole rectangle
    // Traced inside the selected areas: the rectangle and the test areas of S8.
    const auto inTestArea = [](double x, double y) {
      const double corners[][2] = {{1, 5}, {5, 8}, {7, 5}, {5, 1}};
      bool in = false;
      for (int k = 0, j = 3; k < 4; j = k++)
        if ((corners[k][1] > y) != (corners[j][1] > y) &&
            x < (corners[j][0] - corners[k][0]) * (y - corners[k][1]) /
                        (corners[j][1] - corners[k][1]) +
                    corners[k][0])
          in = !in;
      return in;
    };
    const auto inside = [&](const Point& p) {
      const double e = 0.1;  // a traced point is the mean of a few pixels
      if (p.x >= 2 - e && p.x <= 20 + e && p.y >= 4 - e && p.y <= 8 + e) return true;
      for (const double dx : {-e, 0.0, e})
        for (const double dy : {-e, 0.0, e})
          if (inTestArea(p.x + dx, p.y + dy)) return true;
      return false;
    };
    for (std::size_t i = 1020; i < points.size(); ++i)
      QVERIFY2(inside(points[i]),
               qPrintable(QStringLiteral("%1 %2").arg(points[i].x).arg(points[i].y)));

    // S8 over everything made so far: a row for every buffered point.
    got = drovik.Press(layout::kGet,
                       [](const QString& l) { return EndsWith(l, "call SelectedGetStop"); });
    const std::int32_t buffered = ResultOf(got, "SelectedGetStart");
    QVERIFY(buffered > 0);
    QVERIFY(got.contains(QStringLiteral("line ub %1").arg(3 * buffered + 2)));
    QCOMPARE(Rows(got).size(), buffered);
    QVERIFY(drovik.Written().filter(QRegularExpression("^line error")).isEmpty());

    // The tick box hides and shows Tracemont's window.
    drovik.Press(layout::kVisible, [](const QString& l) { return EndsWith(l, "put Visible"); });
    QVERIFY(drovik.Lines().contains("put Visible = short 0"));
    QCOMPARE(probe.Get("Visible").value, Variant::Bool(false));
    drovik.Press(layout::kVisible, [](const QString& l) { return l == "put Visible = short 1"; });
    QCOMPARE(probe.Get("Visible").value, Variant::Bool(true));

    // Closing the window ends its Tracemont, which would otherwise stay for
    // the window the sample showed.
    probe.Release();
    const qsizetype written = drovik.Written().size();
    QVERIFY(drovik.Close());
    QVERIFY(drovik.Ends());
    QTRY_VERIFY_WITH_TIMEOUT(!Running(drovik.serverPid) && !Registered(drovik.serverName), 10000);
    QVERIFY(drovik.Lines().contains("call AppQuit() -> empty"));
    QCOMPARE(drovik.Written().size(), written);
  }

  void digitizesNothingWithoutItsPictureAndReportsALostTracemont() {
    // A copy of the sample without money.gif beside it.
    QTemporaryDir elsewhere;
    QVERIFY(QFile::copy(TM_BIN_DIR "/drovik", elsewhere.path() + "/drovik"));
    QProcessEnvironment environment = environment_;
    environment.insert(QStringLiteral("TRACEMONT_SERVER"), TM_BIN_DIR "/tracemont");
    Drovik drovik(elsewhere.path() + "/drovik", environment);
    QVERIFY(drovik.WaitForWindow());
    QVERIFY(
        drovik.WaitFor([&] { return drovik.Lines().contains("call AppInit(short 1) -> empty"); }));
    QVERIFY(drovik.FindServer());

    // S7 with nothing to digitize: -1, and the calls after it still made.
    QStringList got = drovik.Press(layout::kDigitize,
                                   [](const QString& l) { return EndsWith(l, "call DocUpdate"); });
    QCOMPARE(ResultOf(got, "DotsFromPict"), -1);
    QVERIFY(got.contains("call DotsColorNumSet(long -1, short 2) -> long 1"));
    QVERIFY(got.contains("call DotsWidthSet(long -1, short 10) -> long 1"));
    QVERIFY(drovik.Written().isEmpty());

    // Tracemont gone: the next press says why and the window stays usable.
    ::kill(static_cast<pid_t>(drovik.serverPid), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!Registered(drovik.serverName), 10000);
    got = drovik.Press(layout::kProperties, [](const QString&) { return false; });
    QCOMPARE(drovik.Written().size(), 1);
    QVERIFY2(drovik.Written().first().startsWith("line error DocTitle: "),
             qPrintable(drovik.Written().first()));
    got = drovik.Press(layout::kAddOne, [](const QString&) { return false; });
    QCOMPARE(drovik.Written().size(), 2);

    // Closing with no Tracemont to quit writes nothing.
    QVERIFY(drovik.Close());
    QVERIFY(drovik.Ends());
    QCOMPARE(drovik.Written().size(), 2);
  }

  void withoutTracemontEveryPressSaysWhy() {
    QProcessEnvironment environment = environment_;
    environment.insert(QStringLiteral("TRACEMONT_SERVER"), QStringLiteral("/no/such/tracemont"));
    Drovik drovik(TM_BIN_DIR "/drovik", environment);
    QVERIFY(drovik.WaitForWindow());
    QVERIFY(drovik.WaitFor([&] { return !drovik.Written().isEmpty(); }));
    QVERIFY2(drovik.Written().first().startsWith("line error ") &&
                 drovik.Written().first().contains("TRACEMONT_SERVER"),
             qPrintable(drovik.Written().first()));
    drovik.Press(layout::kAddOne, [](const QString&) { return false; });
    QCOMPARE(drovik.Written().size(), 2);
    QVERIFY(drovik.Written()[1].startsWith("line error no Tracemont document ("));
    drovik.Key(QStringLiteral("ctrl+q"));  // the keyboard's way out
    QVERIFY(drovik.Ends());
    QCOMPARE(drovik.Written().size(), 2);
  }
};

QTEST_GUILESS_MAIN(DrovikEndToEnd)
#include "drovik_test.moc"
