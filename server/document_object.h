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
#include <vector>

namespace tracemont {

class ClientRegistry;
class DocumentDispatch;

// Another interface offered on the document's object path (the document
// server's item interface). Its callers are clients like the document's,
// and its calls wait with the document's while the user is busy, except
// those that only read.
class BusInterface {
 public:
  virtual ~BusInterface() = default;
  virtual QString Name() const = 0;
  // The <interface> element of the introspection.
  virtual QString Introspection() const = 0;
  virtual bool Knows(const QString& member) const = 0;
  // Answered at once even while the user is busy: it changes nothing.
  virtual bool ReadsOnly(const QString& member) const = 0;
  // The reply to a call of one of its members.
  virtual QDBusMessage Handle(const QDBusMessage& call) = 0;
};

class DocumentObject : public QDBusVirtualObject {
  Q_OBJECT

 public:
  // The dispatch and the registry must outlive the object.
  DocumentObject(DocumentDispatch& dispatch, ClientRegistry& clients, QObject* parent = nullptr);

  // While `busy` says so (the user is in a dialog, a menu or a drag that
  // holds objects of the document) calls wait, in order, and are answered
  // once it is over.
  void SetBusy(std::function<bool()> busy) { busy_ = std::move(busy); }
  // Serves `other` on the same path too (not owned; it must outlive the
  // object). A call without an interface name goes to the interface that
  // knows its member, the document's first.
  void AddInterface(BusInterface& other) { others_.push_back(&other); }

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  void Handle(const QDBusMessage& message, const QDBusConnection& connection);
  // The other interface a call is for, or null for the document's.
  BusInterface* OtherFor(const QDBusMessage& message) const;
  void RunWaiting();
  QDBusMessage GetIDsOfNames(const QDBusMessage& message) const;
  QDBusMessage Invoke(const QDBusMessage& message);
  QDBusMessage GetTypeInfo(const QDBusMessage& message) const;

  DocumentDispatch& dispatch_;
  ClientRegistry& clients_;
  std::function<bool()> busy_;
  std::vector<BusInterface*> others_;
  std::deque<std::pair<QDBusMessage, QDBusConnection>> waiting_;
  QTimer retry_;
};

}  // namespace tracemont
