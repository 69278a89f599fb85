/*
 * Draws a progress line on standard error while batch work runs, without mixing it into the
 * command's own output. The constructor replaces the rdbufs of the command's out and err streams
 * with NoticingBuffers. Each buffered write then passes through ProgressLine::Write under the
 * shared mutex, which wipes the line before the text goes on. A thread of its own wakes every 100
 * ms and draws when a step is working, no line of the command's text is open and the step has
 * lasted kDelay. Drawing and wiping write straight to the file descriptor, past the streams.
 * Finish stops the thread and puts the original rdbufs back, and the destructor calls it.
 */
#include "cli/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "cli/command.h"

namespace tracemont::cli {
namespace {

constexpr auto kRedraw = std::chrono::milliseconds(100);

int TerminalWidth() {
  winsize size{};
  // Falls back to 80 columns when standard error is not a terminal or reports no width.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WriteAll(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    // Stops on an error or a zero write instead of retrying. A partial write sends the rest on the
    // next pass.
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

NoticingBuffer::NoticingBuffer(std::streambuf* target,
                               std::function<void(const Write& write, bool lineEnded)> handOn)
    : target_(target), handOn_(std::move(handOn)) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

bool NoticingBuffer::HandOn() {
  const std::streamsize n = pptr() - pbase();
  if (n == 0) return true;
  bool written = false;
  // The write runs inside handOn_, under the ProgressLine mutex, so a redraw can never fall
  // between the wipe and this text. pptr()[-1] is valid because n is above 0.
  handOn_([&] { written = target_->sputn(pbase(), n) == n && target_->pubsync() == 0; },
          pptr()[-1] == '\n');
  // The put area is reset even when the write failed, which drops that text.
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

int NoticingBuffer::overflow(int c) {
  if (!HandOn()) return traits_type::eof();
  // Once the full buffer has been handed on, the character that overflowed starts the new buffer.
  if (c != traits_type::eof()) sputc(traits_type::to_char_type(c));
  return traits_type::not_eof(c);
}

int NoticingBuffer::sync() { return HandOn() ? 0 : -1; }

ProgressLine::ProgressLine(const CommandIo& io)
    : terminal_(io.errTerminal),
      prefix_(io.command + ": "),
      out_(io.out),
      err_(io.err),
      outBuffer_(io.out.rdbuf(), [this](const auto& write, bool ended) { Write(write, ended); }),
      errBuffer_(io.err.rdbuf(), [this](const auto& write, bool ended) { Write(write, ended); }) {
  // Off a terminal nothing is swapped and no thread starts, so the streams write directly and
  // Step, Pause and Finish do nothing.
  if (!terminal_) return;
  out_.rdbuf(&outBuffer_);
  err_.rdbuf(&errBuffer_);
  thread_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine() { Finish(); }

void ProgressLine::Step(std::string text, const WorkCounter* counter) {
  if (!terminal_) return;
  std::lock_guard lock(mutex_);
  // The clock restarts only after a Pause or at the first step, so consecutive steps share one
  // delay and the elapsed time covers all of them.
  if (!working_) since_ = Clock::now();
  working_ = true;
  text_ = std::move(text);
  counter_ = counter;
}

void ProgressLine::Pause() {
  if (!terminal_) return;
  std::lock_guard lock(mutex_);
  working_ = false;
  counter_ = nullptr;
  Wipe();
}

void ProgressLine::Finish() {
  // A joinable thread exists only on a terminal and only until the first Finish, so later calls,
  // including the destructor's, return here.
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    counter_ = nullptr;
    Wipe();
  }
  // Notified after the lock is released, so Run can take it at once and see stop_.
  wake_.notify_all();
  thread_.join();
  // Flushing before the rdbufs are restored sends any pending text through Write while the
  // NoticingBuffers are still in place.
  out_.flush();
  err_.flush();
  out_.rdbuf(outBuffer_.Target());
  err_.rdbuf(errBuffer_.Target());
}

void ProgressLine::Write(const NoticingBuffer::Write& write, bool lineEnded) {
  std::lock_guard lock(mutex_);
  Wipe();
  write();
  // An open line of the command's text holds back drawing until it ends, since the carriage return
  // would overwrite it.
  lineOpen_ = !lineEnded;
}

void ProgressLine::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // The predicate ends the wait as soon as stop_ is set and ignores spurious wakeups; otherwise
    // it waits about kRedraw.
    wake_.wait_for(lock, kRedraw, [this] { return stop_; });
    if (!stop_ && working_ && !lineOpen_ && Clock::now() - since_ >= kDelay) Draw();
  }
}

// "import: reading million.csv [##########..........]  50%", or without a
// count "render: painting the page  | 3 s"; never wider than the terminal.
void ProgressLine::Draw() {
  static constexpr const char kSpinner[] = "|/-\\";
  const int width = TerminalWidth() - 1;  // the last column would wrap
  std::string line = prefix_ + text_;
  const double fraction = counter_ ? counter_->Fraction() : -1.0;
  if (fraction >= 0) {
    const int percent = static_cast<int>(std::floor(fraction * 100));
    const std::string tail = " " + std::to_string(percent) + "%";
    // The 3 columns hold " [" and "]". With width 79, a 27-character line and the tail " 50%",
    // room is 79 - 31 - 3 = 45, so bar is 30 and full is lround(0.5 * 30) = 15.
    const int room = width - static_cast<int>(line.size() + tail.size()) - 3;
    const int bar = std::min(30, room);
    // With fewer than 10 columns left the bar is dropped and only the percentage is shown.
    if (bar >= 10) {
      const int full = static_cast<int>(std::lround(fraction * bar));
      line += " [" + std::string(full, '#') + std::string(bar - full, '.') + "]";
    }
    line += tail;
  } else {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - since_).count();
    line += "  ";
    // turn_ advances on each draw, so the spinner turns once for every redraw.
    line += kSpinner[turn_++ % 4];
    line += " " + std::to_string(seconds) + " s";
  }
  if (width > 0 && static_cast<int>(line.size()) > width) {
    std::size_t end = static_cast<std::size_t>(width);
    // line[end] is the first byte cut off. Backing up while it is a UTF-8 continuation byte keeps
    // a character from being split.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
      --end;  // not inside a UTF-8 letter
    line.resize(end);
  }
  // The carriage return goes back to column one, and ESC [K clears anything left of a longer
  // previous line.
  WriteAll("\r" + line + "\033[K");
  drawn_ = true;
}

void ProgressLine::Wipe() {
  // Nothing is written unless a line was drawn, so writes with no progress line showing add no
  // escape codes.
  if (!drawn_) return;
  WriteAll("\r\033[K");
  drawn_ = false;
}

}  // namespace tracemont::cli
