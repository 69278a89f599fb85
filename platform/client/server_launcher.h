// Starting a server process for one client: every start is a process of
// its own under a fresh well-known name on the session bus.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace tracemont {

struct StartedServer {
  QString busName;  // the name the server owns
  qint64 pid = 0;
  QString program;
  QString error;  // empty when the server is up
  bool Ok() const { return error.isEmpty(); }
};

struct ServerStart {
  QString progId = QStringLiteral("Tracemont.Document");
  // "--automation", or "--embedding" for the document server.
  QString mode = QStringLiteral("--automation");
  // How long to wait for the name to appear.
  int timeoutMs = 10000;
  // Further arguments for the program.
  QStringList extraArguments;
};

// A fresh well-known name: the instance prefix, this process' id, a running
// number and a random part.
QString FreshBusName();

// Finds the program (server_registry.h), starts it detached with
// `mode --bus-name NAME --client <this connection's unique name>` and waits
// until NAME appears on `connection`. A program that cannot be found or started,
// exits early or does not appear in time gives an error saying so.
StartedServer StartServer(const QDBusConnection& connection, const ServerStart& start = {});

}  // namespace tracemont
