/*
 * Implements AutomationObject over a DispatchProxy. Call, Get and Put all pass through Invoke with
 * a dispatch kind. Invoke looks up the member's id by name, invokes it, traces one line and turns
 * a lookup or call error into AutomationFailure. CreateLateBound starts a server through
 * CreateObject and wraps its proxy. On failure it returns no object, only the error text.
 */
#include "drovik/late_bound_object.h"

#include "automation/dispatch_codes.h"
#include "drovik/variant_values.h"

namespace tracemont::drovik {

LateBoundObject::LateBoundObject(std::unique_ptr<DispatchProxy> proxy, Trace trace)
    : proxy_(std::move(proxy)), trace_(std::move(trace)) {
  proxy_->SetCallMode(QDBus::BlockWithGui);
}

LateBoundObject::~LateBoundObject() { proxy_->Release(); }

void LateBoundObject::Log(const std::string& line) const {
  if (trace_) trace_(line);
}

Variant LateBoundObject::Invoke(const std::string& member, std::uint16_t kind,
                                const std::vector<Variant>& args) {
  const std::string call = DescribeCall(kind, member, args);
  // "<member>: <what the server or the bus said>", traced and thrown.
  const auto failure = [&](const QString& name, const QString& message) {
    const std::string text = member + ": " + (message.isEmpty() ? name : message).toStdString();
    Log(call + " failed: " + text);
    return AutomationFailure(text);
  };
  QString lookupError;
  const std::optional<int> dispid =
      proxy_->GetIDsOfNames(QString::fromStdString(member), &lookupError);
  // The lookup error is split at its first ": ", for example "X.Unknown: no such member" into a
  // name and a message; with no separator the whole text becomes the name.
  if (!dispid)
    throw failure(lookupError.section(QStringLiteral(": "), 0, 0),
                  lookupError.section(QStringLiteral(": "), 1));
  const CallResult result = proxy_->Invoke(*dispid, kind, args);
  if (!result) throw failure(result.errorName, result.errorMessage);
  // A put has no result to show, so its line ends with the value it sent.
  Log(kind == invoke::kPropertyPut ? call : call + " -> " + Describe(result.value));
  return result.value;
}

Variant LateBoundObject::Call(const std::string& member, const std::vector<Variant>& args) {
  return Invoke(member, invoke::kMethod, args);
}

Variant LateBoundObject::Get(const std::string& property) {
  return Invoke(property, invoke::kPropertyGet, {});
}

void LateBoundObject::Put(const std::string& property, const Variant& value) {
  Invoke(property, invoke::kPropertyPut, {value});
}

OpenedObject CreateLateBound(const QString& progId, LateBoundObject::Trace trace) {
  CreatedObject made = CreateObject(progId);
  if (!made.object) return {nullptr, made.error.toStdString()};
  if (trace)
    trace("started " + made.server.program.toStdString() + " as " +
          made.server.busName.toStdString() + " (process " + std::to_string(made.server.pid) + ")");
  return {std::make_unique<LateBoundObject>(std::move(made.object), std::move(trace)), {}};
}

}  // namespace tracemont::drovik
