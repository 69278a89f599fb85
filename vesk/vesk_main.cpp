// Vesk, the container of Tracemont plots: a page of objects, each embedded
// or linked, edited by its own server process over the session bus.
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusError>
#include <QMessageBox>
#include <cstdio>

#include "vesk/vesk_frame.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  QApplication::setApplicationName(QStringLiteral("Vesk"));
  QApplication::setApplicationVersion(QStringLiteral(TM_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Vesk: documents of Tracemont plots."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .vsk document to open."),
                               QStringLiteral("[file]"));
  parser.process(app);

  // The objects' servers are reached over the session bus; without it
  // nothing can be embedded (the message of a failed start of the
  // compound-document services).
  if (!QDBusConnection::sessionBus().isConnected()) {
    const QString text = QStringLiteral(
        "OLE initialization failed.  Make sure that the OLE libraries are the correct version.");
    std::fprintf(stderr, "vesk: %s (%s)\n", qPrintable(text),
                 qPrintable(QDBusConnection::sessionBus().lastError().message()));
    QMessageBox::critical(nullptr, QStringLiteral("Vesk"), text);
    return 1;
  }

  vesk::CVeskFrame frame;
  frame.show();
  if (!parser.positionalArguments().isEmpty()) frame.OpenFile(parser.positionalArguments().first());
  return app.exec();
}
