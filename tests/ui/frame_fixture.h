// A main window shown on a document of its own, with its settings in a file
// of its own (the tests never touch the user's).
#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/ui/main_frame.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"

namespace tracemont {

struct TestFrame {
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  CMainDoc doc;
  CMainFrame frame{doc, settings, QCoreApplication::applicationDirPath()};
  TestFrame() {
    frame.resize(1100, 780);
    frame.show();
  }
};

}  // namespace tracemont
