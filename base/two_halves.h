// Work over a long list in two halves at once: a million points are placed
// or formatted on both cores, a short list in one call.
#pragma once

#include <cstddef>
#include <system_error>
#include <thread>

namespace tracemont {

// Runs work(from, to) over [0, n): the second half on a thread of its own
// when n reaches `threadsFrom` and a second core is there (or in the same
// call when no thread can be had). Returns when both halves are done.
template <class Work>
void ForEachHalf(std::size_t n, std::size_t threadsFrom, const Work& work) {
  const std::size_t middle = n / 2;
  std::thread helper;
  if (n >= threadsFrom && std::thread::hardware_concurrency() >= 2) {
    try {
      helper = std::thread([&work, middle, n] { work(middle, n); });
    } catch (const std::system_error&) {
    }
  }
  work(0, helper.joinable() ? middle : n);
  if (helper.joinable()) helper.join();
}

}  // namespace tracemont
