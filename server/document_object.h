// The document's automation object on the session bus: /Document with the
// interface org.velmora.Tracemont.Document. It unpacks each call, lets the
// dispatch run it and packs the result, turning the dispatch's refusals
// into D-Bus errors; every caller is counted as a client.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace tracemont {

class ClientRegistry;
class DocumentDispatch;

class DocumentObject : public QDBusVirtualObject {
  Q_OBJECT

 public:
  // The dispatch and the registry must outlive the object.
  DocumentObject(DocumentDispatch& dispatch, ClientRegistry& clients, QObject* parent = nullptr);

  // While `busy` says so (the user is in a dialog, a menu or a drag that
  // holds objects of the document) calls wait, in order, and are answered
  // once it is over.
  void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  void Handle(const QDBusMessage& message, const QDBusConnection& connection);
  void RunWaiting();
  QDBusMessage GetIDsOfNames(const QDBusMessage& message) const;
  QDBusMessage Invoke(const QDBusMessage& message);
  QDBusMessage GetTypeInfo(const QDBusMessage& message) const;

  DocumentDispatch& dispatch_;
  ClientRegistry& clients_;
  std::function<bool()> busy_;
  std::deque<std::pair<QDBusMessage, QDBusConnection>> waiting_;
  QTimer retry_;
};

}  // namespace tracemont
