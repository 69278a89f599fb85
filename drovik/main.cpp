// Drovik, the automation sample: a window whose buttons drive a Tracemont
// document of its own through the automation interface, every member bound
// by name. See drovik_window.h and sample_commands.h.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <cstdio>

#include "drovik/drovik_window.h"
#include "drovik/late_bound_object.h"
#include "platform/client/bus_protocol.h"

namespace {

// Both ends of the socket pair: the handler writes to [1] and the notifier reads [0].
int signalPipe[2] = {-1, -1};

// Inside the handler only write() runs; the window is closed later by the notifier, inside the
// event loop.
void OnSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM close the window as its close button does, so that the
// Tracemont it started ends with it.
void CloseOnSignals(QWidget& window) {
  // If the pair cannot be made, no handler is installed and the signals keep their default action,
  // so the window is not closed through close().
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
    // The close goes through closeEvent, which postpones it while a command is running.
    window.close();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls interrupted by the signal resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  // Flushing each line makes the trace appear at once even when standard output is a pipe.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Drovik"));
  QApplication::setApplicationVersion(QStringLiteral(TM_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The Tracemont automation sample: starts a Tracemont of its own when its window opens,\n"
      "drives it through the automation interface and ends it when the window closes.\n"
      "Tracemont is found as automation clients find it (TRACEMONT_SERVER, the registration\n"
      "Tracemont writes, or tracemont beside this program); money.gif beside this program\n"
      "is the picture \"Digitize\" traces."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption trace(
      QStringLiteral("trace"),
      QStringLiteral("Print every automation call with its arguments and result, and every line "
                     "and row the window shows, on standard output."));
  parser.addOption(trace);
  parser.process(app);

  // Without --trace the Trace stays empty, and both the window and the late-bound object check for
  // that before tracing.
  tracemont::drovik::DrovikWindow::Trace printer;
  if (parser.isSet(trace)) printer = PrintLine;
  tracemont::drovik::DrovikWindow window(
      [printer] {
        return tracemont::drovik::CreateLateBound(QLatin1String(tracemont::bus::kProgId), printer);
      },
      printer);
  CloseOnSignals(window);
  // Open runs before show, so AppInit is sent before the sample's window first appears.
  window.Open();
  window.show();
  return QApplication::exec();
}
