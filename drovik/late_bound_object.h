// An automation object reached through the client library, every member
// bound by name at the moment of the call: its dispatch id is asked of the
// object (GetIDsOfNames) and the member then invoked by that id. No id is
// kept between calls, as a late-bound script keeps none.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drovik/automation_object.h"
#include "platform/client/dispatch_proxy.h"

namespace tracemont::drovik {

class LateBoundObject final : public AutomationObject {
 public:
  // Receives one line per call ("call DotsNew(short 1, ...) -> long 3").
  using Trace = std::function<void(const std::string&)>;

  // Takes over the proxy's reference; calls run a local event loop while
  // they wait, so that the window keeps painting when the server is slow.
  explicit LateBoundObject(std::unique_ptr<DispatchProxy> proxy, Trace trace = {});
  // Gives the reference back.
  ~LateBoundObject() override;

  Variant Call(const std::string& member, const std::vector<Variant>& args = {}) override;
  Variant Get(const std::string& property) override;
  void Put(const std::string& property, const Variant& value) override;

 private:
  Variant Invoke(const std::string& member, std::uint16_t kind, const std::vector<Variant>& args);
  void Log(const std::string& line) const;

  std::unique_ptr<DispatchProxy> proxy_;
  Trace trace_;
};

// Creates an object of `progId` (which starts a server process of its own)
// and binds it late. The trace also hears which process it is.
OpenedObject CreateLateBound(const QString& progId, LateBoundObject::Trace trace = {});

}  // namespace tracemont::drovik
