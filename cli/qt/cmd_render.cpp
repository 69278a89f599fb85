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

struct RenderArgs {
  std::string in, out;
  int dpi = 150;
  std::optional<std::string> mode;
};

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

CommandWork DeclareRender(Arguments& args) {
  auto a = std::make_shared<RenderArgs>();
  args.Describe(
      "The page is painted as it prints, into a PNG, SVG or PDF file chosen by the ending of OUT, "
      "in the document's display mode or the one given. No display is needed. It prints the name "
      "of the file written.");
  args.Positional("FILE.tmr", a->in, "the document").Files("*.tmr");
  args.Positional("OUT.(png|svg|pdf)", a->out, "the picture file to write")
      .Files("*.@(png|svg|pdf)");
  args.Option("--dpi", a->dpi, "N", "the resolution (default 150)").Range(10, 2400);
  args.Option("--mode", a->mode, "", "the display mode (default: the document's)")
      .Choices({"none", "occupation", "distribution", "diagram"});
  return [a](CommandIo& io) { return RunRender(*a, io); };
}

const CommandRegistration kRender{{"render", "Paint the page into a picture file.", DeclareRender}};

}  // namespace
}  // namespace tracemont::cli
