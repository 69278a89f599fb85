// The program started as a server (--automation, or --embedding for the
// document server): no window, the document exported on the session bus
// under the name given, and an end when the last client is gone.
#pragma once

#include <QString>

namespace tracemont {

class CMainDoc;

struct ServerOptions {
  // The well-known name to own; one is made from the process id when empty.
  QString busName;
  // The unique name of the client that started the server ("--client"):
  // counted from the start, so that the server ends if it dies before its
  // first call.
  QString creator;
  // How long a server waits for its creator's, or without one for any
  // client's, first call.
  int graceMs = 60000;
  // Started with --embedding (for a container) rather than --automation;
  // both serve the same document object.
  bool embedding = false;
};

// Whether the command line asks for a server start (either switch), read
// before the application object exists.
bool IsServerStart(int argc, char** argv);

// Serves `doc` until the last client has released it or left the bus, a
// client calls AppQuit, or the user closes a window a client showed when
// no client is left. Needs the application object. Returns the exit code
// (2 when the bus or the name cannot be had).
int RunAutomationServer(CMainDoc& doc, const QString& programFolder, const ServerOptions& options);

}  // namespace tracemont
