#include "cli/qt/gui_application.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace tracemont::cli {
namespace {

QtMessageHandler previousHandler = nullptr;

// Qt tells every program started without a session (cron, a build job, a
// container) that XDG_RUNTIME_DIR is not set, although a batch command
// never needs that folder; the line on the error stream would read as a
// fault of the command. Every other message goes on as before.
void QuietMissingRuntimeFolder(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (previousHandler) {
    previousHandler(type, context, message);
    return;
  }
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

std::unique_ptr<QGuiApplication> MakeGuiApplication() {
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    static const bool installed = [] {
      previousHandler = qInstallMessageHandler(QuietMissingRuntimeFolder);
      return true;
    }();
    (void)installed;
  }
  static int argc = 1;
  static char name[] = "tracemont-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace tracemont::cli
