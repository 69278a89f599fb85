/*
 * Keeps a single process-wide continue check and a count of stop answers in a function-local
 * static. MayContinue asks the check, treating an empty one as yes. ScopedContinueCheck swaps a
 * check in and restores the previous one, so nested scopes unwind in reverse order.
 */
#include "base/work_limit.h"

#include <utility>

namespace tracemont {
namespace {

struct Slot {
  ContinueCheck check;
  std::uint64_t stops = 0;
};

Slot& TheSlot() {
  static Slot slot;
  return slot;
}

}  // namespace

bool MayContinue() {
  Slot& slot = TheSlot();
  if (!slot.check || slot.check()) return true;
  ++slot.stops;
  return false;
}

std::uint64_t StopCount() { return TheSlot().stops; }

ScopedContinueCheck::ScopedContinueCheck(ContinueCheck check)
    : previous_(std::exchange(TheSlot().check, std::move(check))) {}

ScopedContinueCheck::~ScopedContinueCheck() { TheSlot().check = std::move(previous_); }

}  // namespace tracemont
