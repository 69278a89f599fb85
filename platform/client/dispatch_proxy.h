// The client side of an automation object: a proxy that calls its members
// by dispatch id or by name over D-Bus, and CreateObject, which starts a
// server of its own for every object.
//
//   CreatedObject made = CreateObject("Tracemont.Document");
//   if (!made.object) { report(made.error); return; }
//   DispatchProxy& doc = *made.object;
//   const CallResult id = doc.Call("DotsNew", {Variant::Short(3), ...});
//
// The proxy holds a reference on the object; destroying it (or Release())
// gives the reference back, and a server started for it then ends.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "automation/dispatch_codes.h"
#include "automation/variant.h"
#include "platform/client/bus_protocol.h"
#include "platform/client/server_launcher.h"

namespace tracemont {

struct CallResult {
  bool ok = false;
  // The method's result or the property's value.
  Variant value;
  // The arguments after the call: by-reference ones (type word with
  // 0x4000) hold what the member wrote, the others are empty.
  std::vector<Variant> outs;
  // The D-Bus error when the call failed (bus::kError..., or one of
  // D-Bus itself such as org.freedesktop.DBus.Error.NoReply), and its text.
  QString errorName;
  QString errorMessage;

  explicit operator bool() const { return ok; }
};

// One entry of the object's type information.
struct RemoteMember {
  int id = 0;
  QString name;
  std::uint16_t kinds = 0;  // invoke:: flags it answers
  std::uint16_t type = 0;   // result or property type word
  std::vector<std::uint16_t> params;
};

class DispatchProxy {
 public:
  // Binds the object `path` of the server `busName` on `connection` and takes a
  // reference on it.
  DispatchProxy(QDBusConnection connection, QString busName,
                QString path = QLatin1String(bus::kDocumentPath),
                QString interface = QLatin1String(bus::kDocumentInterface));
  ~DispatchProxy();
  DispatchProxy(const DispatchProxy&) = delete;
  DispatchProxy& operator=(const DispatchProxy&) = delete;

  // The dispatch id of a member name (any letter case); nothing, with the
  // error in `error`, when the object does not know it.
  std::optional<int> GetIDsOfNames(const QString& name, QString* error = nullptr);
  // Invokes a member as `kind` (invoke:: flags) with the arguments in call
  // order; a property put passes the value last.
  CallResult Invoke(int dispid, std::uint16_t kind, const std::vector<Variant>& args = {});
  // The same by name; each name is looked up once.
  CallResult Invoke(const QString& name, std::uint16_t kind, const std::vector<Variant>& args = {});
  CallResult Call(const QString& name, const std::vector<Variant>& args = {}) {
    return Invoke(name, invoke::kMethod, args);
  }
  CallResult Get(const QString& name) { return Invoke(name, invoke::kPropertyGet); }
  CallResult Put(const QString& name, const Variant& value) {
    return Invoke(name, invoke::kPropertyPut, {value});
  }
  // The same without waiting: `done` is called from the event loop with the
  // result, unless `context` is gone by then.
  void InvokeLater(int dispid, std::uint16_t kind, const std::vector<Variant>& args, QObject* context,
                   std::function<void(CallResult)> done);
  // Every member with its kinds and declared types.
  std::optional<std::vector<RemoteMember>> TypeInfo(QString* error = nullptr);

  // Gives the reference back now; the destructor then does nothing more.
  void Release();
  bool Released() const { return released_; }
  const QString& BusName() const { return busName_; }
  const QDBusConnection& Connection() const { return bus_; }
  // Milliseconds a call may take before it fails with NoReply (default 120 s).
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  // How GetIDsOfNames, Invoke and TypeInfo wait for their answer: QDBus::Block
  // (the default) or QDBus::BlockWithGui, which runs a local event loop so
  // that a window keeps painting while the server is slow to answer.
  void SetCallMode(QDBus::CallMode mode) { callMode_ = mode; }

 private:
  QDBusMessage Message(const char* method) const;
  QDBusMessage InvokeMessage(int dispid, std::uint16_t kind, const std::vector<Variant>& args) const;
  QDBusConnection bus_;
  QString busName_;
  QString path_;
  QString interface_;
  QHash<QString, int> ids_;
  int timeoutMs_ = 120000;
  QDBus::CallMode callMode_ = QDBus::Block;
  bool released_ = false;
};

struct CreatedObject {
  std::unique_ptr<DispatchProxy> object;  // null on failure
  StartedServer server;                   // the process started for it
  QString error;
};

// Starts a server for the programmatic identifier (a process of its own,
// server_launcher.h) and returns a proxy of its document object. `mode` is
// the switch it starts with (--embedding for a document server).
CreatedObject CreateObject(const QString& progId = QLatin1String(bus::kProgId),
                           QDBusConnection connection = QDBusConnection::sessionBus(),
                           int timeoutMs = 10000,
                           const QString& mode = QLatin1String(bus::kAutomationSwitch));

}  // namespace tracemont
