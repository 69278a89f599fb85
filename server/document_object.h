// The document's automation object on the session bus: /Document with the
// interface org.velmora.Tracemont.Document. It unpacks each call, lets the
// dispatch run it and packs the result, turning the dispatch's refusals
// into D-Bus errors; every caller is counted as a client.
#pragma once

#include <QDBusVirtualObject>

namespace tracemont {

class ClientRegistry;
class DocumentDispatch;

class DocumentObject : public QDBusVirtualObject {
  Q_OBJECT

 public:
  // The dispatch and the registry must outlive the object.
  DocumentObject(DocumentDispatch& dispatch, ClientRegistry& clients, QObject* parent = nullptr);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QDBusMessage GetIDsOfNames(const QDBusMessage& message) const;
  QDBusMessage Invoke(const QDBusMessage& message);
  QDBusMessage GetTypeInfo(const QDBusMessage& message) const;

  DocumentDispatch& dispatch_;
  ClientRegistry& clients_;
};

}  // namespace tracemont
