// The clients of an automation server: every unique bus name that holds a
// reference on its objects, with how many. A client takes references with
// AddRef (or its first call), gives them back with Release, and loses them
// all when it leaves the bus. When none is left the server may end.
#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tracemont {

class ClientRegistry : public QObject {
  Q_OBJECT

 public:
  explicit ClientRegistry(QDBusConnection bus, QObject* parent = nullptr);

  // The client that started the server counts from the start, holding no
  // reference yet. It is dropped when it has left the bus already, leaves
  // it, or has not attached within `graceMs`.
  void ExpectCreator(const QString& uniqueName, int graceMs);
  // Without a known creator: Empty() follows when no client has come
  // within `graceMs`.
  void WaitForFirstClient(int graceMs);

  // A call from `name`: a client not yet attached holds one reference.
  void Touch(const QString& name);
  // One more reference; returns how many the client holds.
  quint32 AddRef(const QString& name);
  // One reference less; at none the client is dropped. Returns how many it
  // still holds.
  quint32 Release(const QString& name);
  // Clients counted, attached or still expected.
  int Count() const { return static_cast<int>(refs_.size()); }
  quint32 References(const QString& name) const { return refs_.value(name, 0); }

 signals:
  // No client is left: the last one released its references or left the
  // bus, or none came in time.
  void Empty();

 private:
  void Watch(const QString& name);
  void Drop(const QString& name);
  void GraceOver();

  QDBusConnection bus_;
  QDBusServiceWatcher watcher_;
  QHash<QString, quint32> refs_;  // 0: the creator, expected but not attached
  QTimer grace_;
};

}  // namespace tracemont
