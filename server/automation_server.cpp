#include "server/automation_server.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "automation/document_dispatch.h"
#include "model/main_doc.h"
#include "platform/client/bus_protocol.h"
#include "server/client_registry.h"
#include "server/document_object.h"
#include "server/item_object.h"
#include "server/server_host.h"

namespace tracemont {
namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "tracemont: %s\n", qPrintable(message));
  return 2;
}

// Lets the answer to the last call leave before the process does.
constexpr int kQuitDelayMs = 50;

}  // namespace

bool IsServerStart(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], bus::kAutomationSwitch) == 0 ||
        std::strcmp(argv[i], bus::kEmbeddingSwitch) == 0)
      return true;
  return false;
}

int RunAutomationServer(CMainDoc& doc, const QString& programFolder, const ServerOptions& options) {
  QDBusConnection connection = QDBusConnection::sessionBus();
  if (!connection.isConnected())
    return Fail(QStringLiteral("no D-Bus session bus: %1").arg(connection.lastError().message()));
  const QString name = options.busName.isEmpty() ? QStringLiteral("%1.p%2")
                                                       .arg(QLatin1String(bus::kInstancePrefix))
                                                       .arg(QCoreApplication::applicationPid())
                                                 : options.busName;

  ClientRegistry clients(connection);
  ServerHost host(doc, programFolder, [&clients] { return clients.Count() > 0; });
  DocumentDispatch dispatch(doc, host);
  DocumentObject object(dispatch, clients);
  // For a container: the item interface on the same object, its callers
  // counted with the automation clients, and a window that belongs to the
  // container when the plot is opened.
  std::unique_ptr<ItemObject> item;
  if (options.embedding) {
    item = std::make_unique<ItemObject>(doc, host, connection);
    object.AddInterface(*item);
    host.SetWindowRole(FrameRole::Opened);
  }
  // Calls wait while the user is inside a dialog, a menu or a mouse drag of
  // a window a client showed: those hold objects a call could delete.
  object.SetBusy([] {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           QGuiApplication::mouseButtons() != Qt::NoButton;
  });
  if (!connection.registerVirtualObject(QLatin1String(bus::kDocumentPath), &object))
    return Fail(QStringLiteral("cannot export %1: %2")
                    .arg(QLatin1String(bus::kDocumentPath), connection.lastError().message()));
  QDBusConnectionInterface* daemon = connection.interface();
  const auto owned = daemon->registerService(name, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
  if (!owned.isValid() || owned.value() != QDBusConnectionInterface::ServiceRegistered)
    return Fail(QStringLiteral("cannot own the name %1 on the session bus%2")
                    .arg(name, owned.isValid() ? QStringLiteral(" (taken)")
                                               : QStringLiteral(": ") + owned.error().message()));

  const auto quit = [] {
    QTimer::singleShot(kQuitDelayMs, qApp, [] { QCoreApplication::exit(0); });
  };
  QObject::connect(&clients, &ClientRegistry::Empty, &host, [&host, quit] {
    if (!host.UserControl()) quit();
  });
  QObject::connect(&host, &ServerHost::WindowClosed, &host, [&clients, quit] {
    if (clients.Count() == 0) quit();
  });
  QObject::connect(&host, &ServerHost::QuitRequested, &host, quit);
  if (options.creator.isEmpty())
    clients.WaitForFirstClient(options.graceMs);
  else
    clients.ExpectCreator(options.creator, options.graceMs);

  const int code = QCoreApplication::exec();
  connection.unregisterObject(QLatin1String(bus::kDocumentPath));
  daemon->unregisterService(name);
  return code;
}

}  // namespace tracemont
