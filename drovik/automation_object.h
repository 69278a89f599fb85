// What the sample's commands need of an automation object: its members
// called by name. A failing call throws AutomationFailure, which ends the
// command that made it (the calls made before it stay in effect).
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "automation/variant.h"

namespace tracemont::drovik {

// A call or computation that failed; what() is the description the window
// shows after "error ".
class AutomationFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  // A method with its arguments in declared order; its result.
  virtual Variant Call(const std::string& member, const std::vector<Variant>& args = {}) = 0;
  virtual Variant Get(const std::string& property) = 0;
  virtual void Put(const std::string& property, const Variant& value) = 0;
};

// A new object of a class, or why there is none.
struct OpenedObject {
  std::unique_ptr<AutomationObject> object;
  std::string error;
};
using ObjectFactory = std::function<OpenedObject()>;

}  // namespace tracemont::drovik
