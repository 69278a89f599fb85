// tracemont-cli render FILE.tmr OUT.(png|svg|pdf) [--dpi N] [--mode M]: the
// page as it prints, into a picture file, in the document's display mode or
// the one given (none, occupation, distribution, diagram). Needs no display.
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command.h"
#include "cli/picture_commands.h"
#include "cli/document_input.h"
#include "cli/progress.h"
#include "cli/qt/gui_application.h"
#include "model/distribution_settings.h"
#include "model/document_file.h"
#include "platform/page_output.h"
#include "stats/histo.h"

namespace tracemont::cli {
namespace {

// The display mode of a --mode name.
std::optional<int> ModeOfName(const std::string& name) {
  if (name == "none") return distribution::kNone;
  if (name == "occupation") return distribution::kOccupation;
  if (name == "distribution") return distribution::kDensity;
  if (name == "diagram") return distribution::kDiagram;
  return std::nullopt;
}

int RunRender(const RenderArgs& a, CommandIo& io) {
  ProgressLine progress(io);
  progress.Step("reading " + a.in);
  DocumentData document;
  if (!ReadDocument(a.in, document, io)) return kExitUsage;
  if (a.mode) document.histo.mode = *ModeOfName(*a.mode);
  const auto app = MakeGuiApplication();
  // The density or the diagram is computed before the painting, so that its
  // progress can be counted.
  CHisto histo;
  WorkCounter computing;
  histo.SetProgress([&computing](int done, int total) { computing.Report(done, total); });
  if (histo.NeedsRecompute(document)) {
    progress.Step(document.histo.mode == distribution::kDensity ? "computing the density"
                                                                : "computing the diagram",
                  &computing);
    histo.Recompute(document);
  }
  progress.Step("painting the page into " + a.out);
  const QString error = RenderPageFile(document, QString::fromStdString(a.out), a.dpi, &histo);
  progress.Finish();
  if (!error.isEmpty()) {
    io.err << "tracemont-cli render: " << error.toStdString() << "\n";
    return kExitUsage;
  }
  io.out << a.out << "\n";
  return kExitDone;
}

const bool kRenderRuns = [] {
  PictureCommandRunners().render = RunRender;
  return true;
}();

}  // namespace
}  // namespace tracemont::cli
