/*
 * Client-side proxy of a remote automation object over D-Bus: each member call becomes a method
 * call on the object's interface, with arguments and results converted by ToWire, PairFromWire and
 * ListFromWire. The constructor takes a reference with AddRef; Release gives it back once, guarded
 * by released_, and the destructor calls Release. Calls by name look up the dispatch id once and
 * cache it in ids_; Invoke and InvokeLater share InvokeMessage and turn the reply into a
 * CallResult through ResultOf. CreateObject starts a server process and binds a proxy to its bus
 * name.
 */
#include "platform/client/dispatch_proxy.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>

#include "platform/client/typed_value.h"

namespace tracemont {
namespace {

// The standard D-Bus error name under which replies of the wrong shape are reported.
constexpr char kBadReply[] = "org.freedesktop.DBus.Error.InvalidSignature";

CallResult Failure(const QString& name, const QString& message) {
  CallResult r;
  r.errorName = name;
  r.errorMessage = message;
  return r;
}

// A call's reply as a result.
CallResult ResultOf(const QDBusMessage& reply) {
  if (reply.type() == QDBusMessage::ErrorMessage)
    return Failure(reply.errorName(), reply.errorMessage());
  const QList<QVariant> parts = reply.arguments();
  // Only a (qv) pair followed by an array of (qv) is accepted; any other shape fails before
  // decoding, and decoding failures carry the decoder's text prefixed with "result:" or
  // "outputs:".
  if (reply.signature() != QLatin1String("(qv)a(qv)") || parts.size() != 2)
    return Failure(QLatin1String(kBadReply),
                   QStringLiteral("unexpected reply of signature %1").arg(reply.signature()));
  QString error;
  std::optional<Variant> value = PairFromWire(parts[0].value<QDBusArgument>(), &error);
  if (!value) return Failure(QLatin1String(kBadReply), QStringLiteral("result: %1").arg(error));
  std::optional<std::vector<Variant>> outs = ListFromWire(parts[1].value<QDBusArgument>(), &error);
  if (!outs) return Failure(QLatin1String(kBadReply), QStringLiteral("outputs: %1").arg(error));
  CallResult r;
  r.ok = true;
  r.value = std::move(*value);
  r.outs = std::move(*outs);
  return r;
}

}  // namespace

DispatchProxy::DispatchProxy(QDBusConnection connection, QString busName, QString path,
                             QString interface)
    : bus_(std::move(connection)),
      busName_(std::move(busName)),
      path_(std::move(path)),
      interface_(std::move(interface)) {
  RegisterTypedValue();
  // AddRef always blocks, up to the timeout; its reply is not read here.
  bus_.call(Message(bus::kAddRef), QDBus::Block, timeoutMs_);
}

DispatchProxy::~DispatchProxy() { Release(); }

void DispatchProxy::Release() {
  if (released_) return;
  // Set before the call, so a second Release or the destructor sends nothing more even when this
  // call fails.
  released_ = true;
  // A fixed 5000 ms rather than timeoutMs_, so destroying a proxy waits at most 5 seconds.
  bus_.call(Message(bus::kRelease), QDBus::Block, 5000);
}

QDBusMessage DispatchProxy::Message(const char* method) const {
  return QDBusMessage::createMethodCall(busName_, path_, interface_, QLatin1String(method));
}

std::optional<int> DispatchProxy::GetIDsOfNames(const QString& name, QString* error) {
  QDBusMessage call = Message(bus::kGetIDsOfNames);
  call << name;
  const QDBusReply<int> reply = bus_.call(call, callMode_, timeoutMs_);
  if (!reply.isValid()) {
    // The text is "name: message", which Invoke by name splits back into its two parts.
    if (error) *error = reply.error().name() + QStringLiteral(": ") + reply.error().message();
    return std::nullopt;
  }
  return reply.value();
}

QDBusMessage DispatchProxy::InvokeMessage(int dispid, std::uint16_t kind,
                                          const std::vector<Variant>& args) const {
  QDBusMessage call = Message(bus::kInvoke);
  // The kind goes as a D-Bus q (quint16), and the arguments as the ToWire form.
  call << dispid << QVariant::fromValue<quint16>(kind) << QVariant::fromValue(ToWire(args));
  return call;
}

CallResult DispatchProxy::Invoke(int dispid, std::uint16_t kind, const std::vector<Variant>& args) {
  return ResultOf(bus_.call(InvokeMessage(dispid, kind, args), callMode_, timeoutMs_));
}

void DispatchProxy::InvokeLater(int dispid, std::uint16_t kind, const std::vector<Variant>& args,
                                QObject* context, std::function<void(CallResult)> done) {
  auto* watcher =
      new QDBusPendingCallWatcher(bus_.asyncCall(InvokeMessage(dispid, kind, args), timeoutMs_));
  // With context as receiver, the connection is dropped if context is destroyed first, so done is
  // not called; the second connection deletes the watcher in every case.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [watcher, done = std::move(done)] { done(ResultOf(watcher->reply())); });
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   &QObject::deleteLater);
}

CallResult DispatchProxy::Invoke(const QString& name, std::uint16_t kind,
                                 const std::vector<Variant>& args) {
  // The cache is keyed by the exact string, so each different spelling costs one lookup.
  auto it = ids_.find(name);
  if (it == ids_.end()) {
    QString error;
    const std::optional<int> id = GetIDsOfNames(name, &error);
    if (!id)
      return Failure(error.section(QStringLiteral(": "), 0, 0),
                     error.section(QStringLiteral(": "), 1));
    it = ids_.insert(name, *id);
  }
  return Invoke(*it, kind, args);
}

std::optional<std::vector<RemoteMember>> DispatchProxy::TypeInfo(QString* error) {
  const QDBusMessage reply = bus_.call(Message(bus::kGetTypeInfo), callMode_, timeoutMs_);
  // An error reply or a reply of any other shape gives nothing.
  if (reply.type() == QDBusMessage::ErrorMessage ||
      reply.signature() != QLatin1String("a(isqqaq)")) {
    if (error) *error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    return std::nullopt;
  }
  const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
  std::vector<RemoteMember> members;
  list.beginArray();
  while (!list.atEnd()) {
    RemoteMember m;
    quint16 kinds = 0, type = 0;
    QList<quint16> params;
    list.beginStructure();
    // Each entry is read as id, name, kinds, type and the list of parameter types, in the order of
    // the a(isqqaq) signature.
    list >> m.id >> m.name >> kinds >> type >> params;
    list.endStructure();
    m.kinds = kinds;
    m.type = type;
    m.params.assign(params.begin(), params.end());
    members.push_back(std::move(m));
  }
  list.endArray();
  return members;
}

CreatedObject CreateObject(const QString& progId, QDBusConnection connection, int timeoutMs,
                           const QString& mode) {
  CreatedObject created;
  ServerStart start;
  start.progId = progId;
  start.mode = mode;
  start.timeoutMs = timeoutMs;
  created.server = StartServer(connection, start);
  // On failure the error reads "progId: server error" and object stays null; the started server is
  // returned either way.
  if (!created.server.Ok()) {
    created.error = QStringLiteral("%1: %2").arg(progId, created.server.error);
    return created;
  }
  // The proxy uses the default document path and interface and takes its reference as it is made.
  created.object = std::make_unique<DispatchProxy>(connection, created.server.busName);
  return created;
}

}  // namespace tracemont
