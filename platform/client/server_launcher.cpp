/*
 * Launches a server program detached under a freshly made bus name and passes it this connection's
 * unique name. It then polls the bus until that name is registered, the process has ended, or the
 * deadline passes. FindServerProgram chooses the program. Running treats a process that is gone,
 * or is a zombie, as ended: it uses signal 0 and the state field in /proc. On a timeout the
 * process is sent SIGTERM, and the error text gives the wait in seconds.
 */
#include "platform/client/server_launcher.h"

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <cerrno>

#include "platform/client/bus_protocol.h"
#include "platform/client/server_registry.h"

namespace tracemont {
namespace {

// Whether the process still runs (a zombie no longer does).
bool Running(qint64 pid) {
  // kill() with a pid of 0 or below addresses process groups, so such values are refused first.
  if (pid <= 0) return false;
  // Signal 0 only probes; EPERM still means the process exists, so only ESRCH counts as gone.
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // When /proc cannot be read, the process is assumed to be still running.
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The command name in parentheses may itself hold ')', so the last one is used. In "42 (a) b) Z
  // 1" the last ')' is followed by a space and then the state letter.
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

}  // namespace

QString FreshBusName() {
  // The atomic counter gives distinct numbers to concurrent calls within this process. The random
  // part separates names when a process id is reused.
  static std::atomic<int> counter{0};
  return QStringLiteral("%1.p%2_%3_%4")
      .arg(QLatin1String(bus::kInstancePrefix))
      .arg(QCoreApplication::applicationPid())
      .arg(++counter)
      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

StartedServer StartServer(const QDBusConnection& connection, const ServerStart& start) {
  StartedServer result;
  if (!connection.isConnected()) {
    result.error = QStringLiteral("no D-Bus session bus: %1").arg(connection.lastError().message());
    return result;
  }
  const ServerProgram program = FindServerProgram(start.progId);
  if (program.path.isEmpty()) {
    result.error = program.error;
    return result;
  }
  result.program = program.path;
  result.busName = FreshBusName();
  // baseService() is this connection's unique name, which the server uses to watch its client.
  QStringList arguments{start.mode, QLatin1String(bus::kBusNameOption), result.busName,
                        QLatin1String(bus::kClientOption), connection.baseService()};
  arguments << start.extraArguments;
  if (!QProcess::startDetached(program.path, arguments, QString(), &result.pid)) {
    result.error = QStringLiteral("cannot start %1").arg(program.path);
    return result;
  }
  QDBusConnectionInterface* daemon = connection.interface();
  const QDeadlineTimer deadline(start.timeoutMs);
  while (true) {
    // isServiceRegistered blocks for the bus daemon's answer on each poll.
    if (daemon && daemon->isServiceRegistered(result.busName).value()) return result;
    if (!Running(result.pid)) {
      result.error = QStringLiteral("%1 ended before it appeared on the session bus as %2")
                         .arg(program.path, result.busName);
      return result;
    }
    // The deadline is checked after the name and the process, so a name that shows up just in time
    // is still found. Polls are 10 ms apart.
    if (deadline.hasExpired()) break;
    QThread::msleep(10);
  }
  result.error = QStringLiteral("%1 did not appear on the session bus as %2 within %3 s")
                     .arg(program.path, result.busName)
                     .arg(start.timeoutMs / 1000.0);
  // A server that comes up later still ends by itself: it watches this
  // client, which never attaches; telling it to go is quicker.
  ::kill(static_cast<pid_t>(result.pid), SIGTERM);
  return result;
}

}  // namespace tracemont
