// render and digitize paint or read pictures, which takes Qt. Their
// arguments are declared here, in the program without Qt, which hands the
// run over to the program beside it that links Qt (tracemont-cli-qt, the
// same commands with Qt linked in): every other command starts without
// Qt's libraries, in a tenth of the time and half the memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"

namespace tracemont::cli {

struct RenderArgs {
  std::string in, out;
  int dpi = 150;
  std::optional<std::string> mode;
};
void DeclareRenderArguments(Arguments& args, RenderArgs& a);

struct DigitizeArgs {
  std::string image, out;
  std::optional<std::string> colourName;
  std::optional<double> tolerance;
  std::vector<std::string> excluded;
  bool follow = false, noFollow = false;
  bool markers = false;
  std::vector<std::vector<double>> regions, polygons;
  std::optional<std::vector<double>> limits;
  std::optional<std::vector<double>> axisX, axisY;
  std::vector<std::vector<double>> points;  // PX PY X Y each: three anywhere
  bool logX = false, logY = false, autoAxes = false;
  int step = 10;
  int dpi = 96;
};
void DeclareDigitizeArguments(Arguments& args, DigitizeArgs& a);

// The runs, set where Qt is linked in (by cli/qt); empty in the program
// without Qt, which then hands the command over.
struct PictureRunners {
  int (*render)(const RenderArgs& a, CommandIo& io) = nullptr;
  int (*digitize)(const DigitizeArgs& a, CommandIo& io) = nullptr;
};
PictureRunners& PictureCommandRunners();

}  // namespace tracemont::cli
