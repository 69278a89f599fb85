#include "drovik/late_bound_object.h"

#include "automation/dispatch_codes.h"
#include "drovik/variant_values.h"

namespace tracemont::drovik {
namespace {

std::string Arguments(const std::vector<Variant>& args) {
  std::string text;
  for (const Variant& a : args) {
    if (!text.empty()) text += ", ";
    text += Describe(a);
  }
  return text;
}

// "<member>: <what the server or the bus said>".
std::string FailureText(const std::string& member, const QString& name, const QString& message) {
  return member + ": " + (message.isEmpty() ? name : message).toStdString();
}

}  // namespace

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
  std::string call;
  switch (kind) {
    case invoke::kPropertyGet:
      call = "get " + member;
      break;
    case invoke::kPropertyPut:
      call = "put " + member + " = " + Arguments(args);
      break;
    default:
      call = "call " + member + "(" + Arguments(args) + ")";
  }
  QString lookupError;
  const std::optional<int> dispid =
      proxy_->GetIDsOfNames(QString::fromStdString(member), &lookupError);
  if (!dispid) {
    const QString message = lookupError.section(QStringLiteral(": "), 1);
    const std::string failure =
        FailureText(member, lookupError.section(QStringLiteral(": "), 0, 0), message);
    Log(call + " failed: " + failure);
    throw AutomationFailure(failure);
  }
  const CallResult result = proxy_->Invoke(*dispid, kind, args);
  if (!result) {
    const std::string failure = FailureText(member, result.errorName, result.errorMessage);
    Log(call + " failed: " + failure);
    throw AutomationFailure(failure);
  }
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
