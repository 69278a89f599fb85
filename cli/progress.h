// The progress line of long batch work: on the error stream, only when it
// is a terminal and only once the work has taken about a second, redrawn a
// few times a second by a thread of its own, and wiped when the work ends,
// so the terminal keeps only the command's own output. Whatever the
// command writes meanwhile wipes the line first (the line comes back below
// it). Scripts and pipes see nothing of it.
//
//   ProgressLine progress(io);
//   WorkCounter counter;
//   progress.Step("reading " + in, &counter);   // a bar and a percentage
//   ... CollectPointsFromFile(in, choice, error, &counter) ...
//   progress.Step("writing " + out);            // the time taken so far
//   ... doc.Save(out) ...
//   progress.Finish();                          // or when it goes out of scope
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace tracemont::cli {

// How far a step of the work has come, for the line's thread: the work
// reports what it has done of its total (lines, cells, iterations).
class WorkCounter {
 public:
  void Report(long long done, long long total) {
    total_.store(total, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
  }
  // 0 to 1; negative while no total is known.
  double Fraction() const {
    const long long total = total_.load(std::memory_order_relaxed);
    if (total <= 0) return -1.0;
    const double f =
        static_cast<double>(done_.load(std::memory_order_relaxed)) / static_cast<double>(total);
    return f < 0 ? 0.0 : f > 1 ? 1.0 : f;
  }

 private:
  std::atomic<long long> done_{0};
  std::atomic<long long> total_{0};
};

struct CommandIo;

// A stream buffer in front of another: it collects what is written and
// hands it on through `handOn`, which runs `write` (the text written and
// flushed) and learns whether the text ends a line.
class NoticingBuffer : public std::streambuf {
 public:
  using Write = std::function<void()>;
  NoticingBuffer(std::streambuf* target, std::function<void(const Write& write, bool lineEnded)> handOn);
  std::streambuf* Target() const { return target_; }

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  bool HandOn();

  std::streambuf* target_;
  std::function<void(const Write&, bool)> handOn_;
  char buffer_[4096];
};

class ProgressLine {
 public:
  // Work that ends sooner shows nothing.
  static constexpr std::chrono::milliseconds kDelay{1000};

  explicit ProgressLine(const CommandIo& io);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // A new step of the work: what it does and, when it can be counted, the
  // counter it advances (which must outlive the step).
  void Step(std::string text, const WorkCounter* counter = nullptr);
  // Waiting (for the next request on standard input) is no work: the line
  // goes, and the next step has its own second before it shows.
  void Pause();
  // The work is over: the line goes for good.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  void Draw();
  void Wipe();
  // A write of the command's: the line is wiped first, and not drawn while
  // a line of the command's text is open.
  void Write(const NoticingBuffer::Write& write, bool lineEnded);

  const bool terminal_;
  const std::string prefix_;  // "import: "
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string text_;
  const WorkCounter* counter_ = nullptr;
  bool working_ = false;
  bool stop_ = false;
  bool drawn_ = false;
  bool lineOpen_ = false;  // the command's text has not ended its line
  int turn_ = 0;           // the spinner's
  Clock::time_point since_;
  std::ostream& out_;
  std::ostream& err_;
  NoticingBuffer outBuffer_;
  NoticingBuffer errBuffer_;
  std::thread thread_;
};

}  // namespace tracemont::cli
