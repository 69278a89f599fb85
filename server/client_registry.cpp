/*
 * Counts, for each unique bus name, the references its client holds, and emits Empty once no
 * client is counted. A QDBusServiceWatcher reports clients that leave the bus, and Drop then
 * removes them with all their references. A name is watched from its first Touch, AddRef or
 * ExpectCreator. The grace timer covers the start: when it fires, any expected creator still at
 * zero is removed, and Empty follows if nobody is left.
 */
#include "server/client_registry.h"

#include <QDBusConnectionInterface>

namespace tracemont {

ClientRegistry::ClientRegistry(QDBusConnection bus, QObject* parent)
    : QObject(parent),
      bus_(bus),
      watcher_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& name) { Drop(name); });
  grace_.setSingleShot(true);
  connect(&grace_, &QTimer::timeout, this, [this] { GraceOver(); });
}

void ClientRegistry::Watch(const QString& name) {
  if (watcher_.watchedServices().contains(name)) return;
  watcher_.addWatchedService(name);
  // A client that left between its call and the watch would never be seen
  // leaving: ask the bus once the watch stands.
  QDBusConnectionInterface* daemon = bus_.interface();
  // The drop is queued rather than run here, so a caller such as AddRef returns before the name is
  // removed.
  if (daemon && !daemon->isServiceRegistered(name).value())
    QMetaObject::invokeMethod(
        this, [this, name] { Drop(name); }, Qt::QueuedConnection);
}

void ClientRegistry::ExpectCreator(const QString& uniqueName, int graceMs) {
  refs_.insert(uniqueName, 0);
  Watch(uniqueName);  // a creator gone already is dropped at once
  grace_.start(graceMs);
}

void ClientRegistry::WaitForFirstClient(int graceMs) { grace_.start(graceMs); }

void ClientRegistry::GraceOver() {
  // A creator that never attached is dropped.
  for (auto it = refs_.begin(); it != refs_.end();) {
    if (it.value() == 0) {
      watcher_.removeWatchedService(it.key());
      it = refs_.erase(it);
    } else {
      ++it;
    }
  }
  if (refs_.isEmpty()) emit Empty();
}

void ClientRegistry::Touch(const QString& name) {
  if (name.isEmpty()) return;
  quint32& refs = refs_[name];
  // Touch raises only 0 or a new entry to 1, so repeated calls hold one reference, not one per
  // call.
  if (refs == 0) refs = 1;
  Watch(name);
}

quint32 ClientRegistry::AddRef(const QString& name) {
  if (name.isEmpty()) return 0;
  quint32& refs = refs_[name];
  ++refs;
  Watch(name);
  return refs;
}

quint32 ClientRegistry::Release(const QString& name) {
  const auto it = refs_.find(name);
  if (it == refs_.end()) return 0;
  // At one reference, or for an expected creator at 0, the client is dropped. An unknown name
  // changes nothing and returns 0.
  if (it.value() > 1) return --it.value();
  Drop(name);
  return 0;
}

void ClientRegistry::Drop(const QString& name) {
  watcher_.removeWatchedService(name);
  // A name already gone emits nothing, so a late unregistration after Release does not raise Empty
  // twice.
  if (refs_.remove(name) == 0) return;
  if (refs_.isEmpty()) emit Empty();
}

}  // namespace tracemont
