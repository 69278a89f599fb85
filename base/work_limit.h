// The question long computations ask between their steps: may I go on? The
// window that paints a page answers with a deadline, a progress dialog with
// its Cancel button; without anyone asking, the answer is yes. One
// process-wide slot, like the progress slot of the iterative fits: the
// computations that ask it run on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>

namespace tracemont {

// Returns false when the computation should stop.
using ContinueCheck = std::function<bool()>;

// Asked between steps (a curve of a family, a few samples). False once the
// installed check says stop; each such answer is counted.
bool MayContinue();
// How many times MayContinue has said stop so far: a computation that
// compares the count before and after knows whether it was cut short.
std::uint64_t StopCount();

// Installs a check for its lifetime and puts the previous one back after.
class ScopedContinueCheck {
 public:
  explicit ScopedContinueCheck(ContinueCheck check);
  ~ScopedContinueCheck();
  ScopedContinueCheck(const ScopedContinueCheck&) = delete;
  ScopedContinueCheck& operator=(const ScopedContinueCheck&) = delete;

 private:
  ContinueCheck previous_;
};

}  // namespace tracemont
