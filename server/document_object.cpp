/*
 * Exports the document on the bus as a virtual object with a dispatch-style interface: name
 * lookup, Invoke with typed arguments, a member table and reference counting, plus any interfaces
 * added to it. handleMessage answers read-only calls to an added interface at once. Every other
 * call is queued while the busy predicate holds or earlier calls are still waiting, and a 20 ms
 * timer replays the queue in arrival order. Handle registers each caller with the client registry
 * before answering, except for AddRef and Release, which change the count themselves. Dispatch
 * failures are mapped to bus error names.
 */
#include "server/document_object.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QMetaType>

#include "automation/document_dispatch.h"
#include "automation/members.h"
#include "platform/client/bus_protocol.h"
#include "platform/client/typed_value.h"
#include "server/client_registry.h"

namespace tracemont {

// One row of GetTypeInfo: (i id, s name, q kinds, q type, aq params).
struct MemberRow {
  qint32 id = 0;
  QString name;
  quint16 kinds = 0;
  quint16 type = 0;
  QList<quint16> params;
};

// Marshals a row as the D-Bus structure (isqqaq) that the introspection declares for GetTypeInfo;
// the field order must match in both operators.
QDBusArgument& operator<<(QDBusArgument& out, const MemberRow& row) {
  out.beginStructure();
  out << row.id << row.name << row.kinds << row.type << row.params;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, MemberRow& row) {
  in.beginStructure();
  in >> row.id >> row.name >> row.kinds >> row.type >> row.params;
  in.endStructure();
  return in;
}

}  // namespace tracemont

// The metatype lets QVariant carry rows and lists of rows in the GetTypeInfo reply.
Q_DECLARE_METATYPE(tracemont::MemberRow)

namespace tracemont {
namespace {

constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr char kUnknownMethod[] = "org.freedesktop.DBus.Error.UnknownMethod";

// Any code not listed here is reported as the read-only error.
const char* ErrorName(std::uint32_t code) {
  switch (code) {
    case hr::kMemberNotFound:
      return bus::kErrorUnknownMember;
    case hr::kBadParamCount:
      return bus::kErrorBadArgumentCount;
    case hr::kTypeMismatch:
      return bus::kErrorTypeMismatch;
    case hr::kOverflow:
      return bus::kErrorOverflow;
    case hr::kUnknownName:
      return bus::kErrorUnknownName;
    default:
      return bus::kErrorReadOnly;  // the one error a member raises
  }
}

QDBusMessage Error(const QDBusMessage& call, const char* name, const QString& text) {
  return call.createErrorReply(QLatin1String(name), text);
}

}  // namespace

DocumentObject::DocumentObject(DocumentDispatch& dispatch, ClientRegistry& clients, QObject* parent)
    : QDBusVirtualObject(parent), dispatch_(dispatch), clients_(clients) {
  // The types are registered before any message can be marshalled.
  RegisterTypedValue();
  qDBusRegisterMetaType<MemberRow>();
  qDBusRegisterMetaType<QList<MemberRow>>();
  // The timer is started only when a call is queued, and stopped once the queue is empty.
  retry_.setInterval(20);
  connect(&retry_, &QTimer::timeout, this, [this] { RunWaiting(); });
}

// The interface as D-Bus introspection describes it.
constexpr char kIntrospection[] = R"xml(<interface name="org.velmora.Tracemont.Document">
  <method name="GetIDsOfNames"><arg name="name" type="s" direction="in"/><arg name="dispid" type="i" direction="out"/></method>
  <method name="Invoke"><arg name="dispid" type="i" direction="in"/><arg name="kind" type="q" direction="in"/>
    <arg name="args" type="a(qv)" direction="in"/><arg name="result" type="(qv)" direction="out"/>
    <arg name="outs" type="a(qv)" direction="out"/></method>
  <method name="GetTypeInfo"><arg name="members" type="a(isqqaq)" direction="out"/></method>
  <method name="AddRef"><arg name="references" type="u" direction="out"/></method>
  <method name="Release"><arg name="references" type="u" direction="out"/></method>
</interface>
)xml";

QString DocumentObject::introspect(const QString&) const {
  QString xml = QString::fromLatin1(kIntrospection);
  // The XML of each added interface follows the document interface.
  for (const BusInterface* other : others_) xml += other->Introspection();
  return xml;
}

BusInterface* DocumentObject::OtherFor(const QDBusMessage& message) const {
  const QString interface = message.interface();
  for (BusInterface* other : others_) {
    // With no interface named, the first added interface that knows the member takes the call;
    // otherwise the interface name must match exactly. Null means the document interface handles
    // it.
    if (interface.isEmpty() ? other->Knows(message.member()) : interface == other->Name())
      return other;
  }
  return nullptr;
}

bool DocumentObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  BusInterface* other = OtherFor(message);
  // Declining a call for another interface lets the bus library answer it instead.
  if (other == nullptr && !message.interface().isEmpty() &&
      message.interface() != QLatin1String(bus::kDocumentInterface))
    return false;
  // What only reads is safe while a dialog holds objects: a container
  // asking for the picture is not kept waiting.
  if (other != nullptr && other->ReadsOnly(message.member())) {
    Handle(message, connection);
    return true;
  }
  // Queuing whenever calls are already waiting keeps the order: a new call never overtakes a
  // queued one, even after the busy state ends.
  if (!waiting_.empty() || (busy_ && busy_())) {
    waiting_.emplace_back(message, connection);
    retry_.start();
    return true;
  }
  Handle(message, connection);
  return true;
}

void DocumentObject::RunWaiting() {
  while (!waiting_.empty() && !(busy_ && busy_())) {
    // Each call is taken off the queue before it is handled. The loop stops as soon as the object
    // is busy again, and the timer keeps running.
    const auto [message, connection] = std::move(waiting_.front());
    waiting_.pop_front();
    Handle(message, connection);
  }
  if (waiting_.empty()) retry_.stop();
}

void DocumentObject::Handle(const QDBusMessage& message, const QDBusConnection& connection) {
  const QString member = message.member();
  const QString sender = message.service();
  QDBusMessage reply;
  if (BusInterface* other = OtherFor(message)) {
    // Touching first attaches a new caller, or an expected creator, with one reference before its
    // call runs.
    clients_.Touch(sender);
    reply = other->Handle(message);
  } else if (member == QLatin1String(bus::kInvoke)) {
    clients_.Touch(sender);
    reply = Invoke(message);
  } else if (member == QLatin1String(bus::kGetIDsOfNames)) {
    clients_.Touch(sender);
    reply = GetIDsOfNames(message);
  } else if (member == QLatin1String(bus::kGetTypeInfo)) {
    clients_.Touch(sender);
    reply = GetTypeInfo(message);
  } else if (member == QLatin1String(bus::kAddRef)) {
    // AddRef and Release do not touch, so a Release from an unknown name returns 0 without adding
    // the name.
    reply = message.createReply(QVariant::fromValue<quint32>(clients_.AddRef(sender)));
  } else if (member == QLatin1String(bus::kRelease)) {
    reply = message.createReply(QVariant::fromValue<quint32>(clients_.Release(sender)));
  } else {
    reply = Error(
        message, kUnknownMethod,
        QStringLiteral("%1 has no method %2").arg(QLatin1String(bus::kDocumentInterface), member));
  }
  // Every call handled here gets exactly one reply, whether a result or an error.
  connection.send(reply);
}

QDBusMessage DocumentObject::GetIDsOfNames(const QDBusMessage& message) const {
  // The signature check ensures argument 0 exists and is a string before it is read.
  if (message.signature() != QLatin1String("s"))
    return Error(message, kInvalidArgs, QStringLiteral("GetIDsOfNames takes (s name)"));
  const QString name = message.arguments().at(0).toString();
  const std::optional<int> id = MemberId(name.toStdString());
  if (!id)
    return Error(message, bus::kErrorUnknownName,
                 QStringLiteral("Unknown name. No member is called \"%1\".").arg(name));
  return message.createReply(QVariant::fromValue<qint32>(*id));
}

QDBusMessage DocumentObject::Invoke(const QDBusMessage& message) {
  if (message.signature() != QLatin1String("iqa(qv)"))
    return Error(message, kInvalidArgs,
                 QStringLiteral("Invoke takes (i dispid, q kind, a(qv) args), not (%1)")
                     .arg(message.signature()));
  const QList<QVariant> parts = message.arguments();
  const int dispid = parts.at(0).toInt();
  const auto kind = parts.at(1).value<quint16>();
  QString error;
  // On a decoding failure, `error` receives the text quoted in the type-mismatch reply.
  std::optional<std::vector<Variant>> args =
      ListFromWire(parts.at(2).value<QDBusArgument>(), &error);
  if (!args)
    return Error(message, bus::kErrorTypeMismatch,
                 QStringLiteral("Type mismatch. Arguments, %1.").arg(error));

  // By-reference arguments are read back from *args after the call, so what the dispatch writes
  // into them is what the client receives.
  const InvokeResult result = dispatch_.Invoke(dispid, kind, *args);
  if (!result.Ok())
    return Error(message, ErrorName(result.code), QString::fromStdString(result.message));
  // Outputs at the positions of the by-reference arguments, empty elsewhere.
  std::vector<Variant> outs(args->size());
  for (std::size_t i = 0; i < args->size(); ++i)
    if ((*args)[i].IsByRef()) outs[i] = std::move((*args)[i]);
  QDBusMessage reply = message.createReply();
  // The reply carries two values, the (qv) result and the a(qv) outputs, matching the
  // introspection.
  reply << QVariant::fromValue(ToWire(result.value)) << QVariant::fromValue(ToWire(outs));
  return reply;
}

QDBusMessage DocumentObject::GetTypeInfo(const QDBusMessage& message) const {
  QList<MemberRow> rows;
  // There is one row per member, in the order Members() gives them. The name is copied as Latin-1
  // using the view's length.
  for (const MemberInfo& m : Members()) {
    MemberRow row;
    row.id = m.id;
    row.name = QString::fromLatin1(m.name.data(), static_cast<qsizetype>(m.name.size()));
    row.kinds = m.kinds;
    row.type = m.type;
    for (const std::uint16_t p : m.Params()) row.params << p;
    rows << row;
  }
  return message.createReply(QVariant::fromValue(rows));
}

}  // namespace tracemont
