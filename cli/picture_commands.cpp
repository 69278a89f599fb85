/*
 * Declares the arguments of the render and digitize commands into RenderArgs and DigitizeArgs, and
 * registers the two commands when TM_WITH_PICTURE_COMMANDS is defined. Declared binds a shared
 * Args object to the declaration and returns work that, at run time, uses the runner found in
 * PictureCommandRunners. When that runner is empty, HandOver executes tracemont-cli-qt in the same
 * folder with the same words, so the command's output and exit status become those of that
 * program. The runners live in a function-local static, so code in another file can fill them
 * during its own static initialization whatever the order.
 */
#include "cli/picture_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "acquire/digitize.h"

namespace tracemont::cli {

void DeclareRenderArguments(Arguments& args, RenderArgs& a) {
  args.Describe(
      "The page is painted as it prints, into a PNG, SVG or PDF file chosen by the ending of OUT, "
      "in the document's display mode or the one given. No display is needed. It prints the name "
      "of the file written.");
  // The .Files patterns use the bash extglob form @(a|b).
  args.Positional("FILE.tmr", a.in, "the document").Files("*.tmr");
  args.Positional("OUT.(png|svg|pdf)", a.out, "the picture file to write")
      .Files("*.@(png|svg|pdf)");
  // Range bounds the value while arguments are parsed, so a run never sees a resolution outside 10
  // to 2400.
  args.Option("--dpi", a.dpi, "N", "the resolution (default 150)").Range(10, 2400);
  args.Option("--mode", a.mode, "", "the display mode (default: the document's)")
      .Choices({"none", "occupation", "distribution", "diagram"});
}

void DeclareDigitizeArguments(Arguments& args, DigitizeArgs& a) {
  args.Describe(
      "The pixels of the colour inside the selected areas (one or more --region or --polygon, in "
      "pixels from the picture's top left corner) are traced into new series, one per curve "
      "found; the edges of the areas' bounding box take the values of --limits. A colour name "
      "traces its colour class; #rrggbb traces that colour and the blends of its antialiased "
      "edges within the tolerance (CIELAB delta E), following the curve. The document shows the "
      "picture behind the series, with its axes set so that the points lie on the curve they "
      "came from. It prints how many points (and curves) were digitized.");
  args.Positional("IMAGE", a.image, "the picture (BMP, PNG, GIF, JPEG, TIFF, ...)")
      .Files("*.@(bmp|png|gif|jpg|jpeg|tif|tiff|BMP|PNG|GIF|JPG|JPEG|TIF|TIFF)");
  args.Positional("OUT.tmr", a.out, "the document to write").Files("*.tmr");
  // Both spellings name the same option. Required makes parsing fail when the option is absent,
  // which lets the run dereference colourName without checking.
  args.Option("--color,--colour", a.colourName, "NAME|#rrggbb",
              "the colour of the curve: red, green, blue, black, brown or gray (grey), or a "
              "colour #rrggbb picked from the picture")
      .Suggest({"red", "green", "blue", "black", "brown", "gray"})
      .Required();
  // Each --region occurrence adds one group of four numbers to `regions`. A --polygon needs at
  // least six numbers, three corners.
  args.Option("--region", a.regions, "X1 Y1 X2 Y2", "a rectangle of pixels to search").Finite();
  args.Option("--polygon", a.polygons, "X1 Y1 X2 Y2 X3 Y3 ...", "a polygon of pixels to search")
      .Finite()
      .AtLeast(6);
  args.Option("--limits", a.limits, "XMIN XMAX YMIN YMAX", "the values at the areas' edges")
      .Finite();
  args.Option(
          "--axis-x", a.axisX, "PX1 X1 PX2 X2",
          "instead of --limits: two places on the picture's X axis (x in pixels as in --region, "
          "pixel i covering [i, i+1)) and their values")
      .Finite();
  args.Option(
          "--axis-y", a.axisY, "PY1 Y1 PY2 Y2",
          "with --axis-x: two places on the picture's Y axis (y in pixels from the top) and their "
          "values")
      .Finite();
  args.Option("--point", a.points, "PX PY X Y",
              "instead of --limits: a place on the picture (x and y in pixels as in --region and "
              "--axis-y) and its X and Y values; three of them anywhere, not in one line, "
              "calibrate a turned or sheared scan")
      .Finite();
  args.Flag("--log-x", a.logX, "the X axis of --axis-x or --point is logarithmic");
  args.Flag("--log-y", a.logY, "the Y axis of --axis-y or --point is logarithmic");
  args.Flag(
      "--auto-axes", a.autoAxes,
      "instead of --limits: read the axes off the picture (their box, ticks and tick labels, "
      "linear or logarithmic) and print what was read; --axis-x or --axis-y beside it replace "
      "that axis; without --region the inside of the box is searched (the whole extent of axes "
      "that cross inside the plot)");
  args.Option("--step", a.step, "TENTHS_MM", "the tracing step, 0.1 mm (default 10)")
      .Range(0, DigitLimits::kMaxStep);
  args.Option("--dpi", a.dpi, "N", "the picture's resolution (default 96)").Range(10, 2400);
  args.Option("--tolerance", a.tolerance, "DE",
              "with #rrggbb: how far a pixel's colour may lie from the blends of the curve's, "
              "CIELAB delta E above 0, at most 100 (default 12)");
  args.Option("--exclude", a.excluded, "#rrggbb",
              "a colour #rrggbb to leave out (a grid, a frame)");
  args.Flag("--follow", a.follow, "follow the curve column by column (the default for #rrggbb)");
  args.Flag("--no-follow", a.noFollow, "take every pixel of the colour, also away from the curve");
  args.Flag("--markers", a.markers,
            "a scatter plot: one point per marker, at its centre (markers that touch are told "
            "apart), instead of tracing a curve");
}

PictureRunners& PictureCommandRunners() {
  // A function-local static is built on first use. It is therefore ready even when another file's
  // static initializer sets a runner before this file's statics exist.
  static PictureRunners runners;
  return runners;
}

#ifdef TM_WITH_PICTURE_COMMANDS
namespace {

// Runs the command in the program beside this one that links Qt, with the
// same arguments, streams and exit code; returns only when it cannot.
int HandOver(CommandIo& io) {
  // The Qt program is looked for only in this program's own folder, not on PATH.
  const std::string program = ProgramFolder() + "/tracemont-cli-qt";
  // argv[0] stays "tracemont-cli" and the command name comes next, so the other program parses
  // exactly the words this one received.
  std::vector<std::string> words = {"tracemont-cli", io.command};
  words.insert(words.end(), io.arguments.begin(), io.arguments.end());
  std::vector<char*> argv;
  // execv wants non-const char pointers. These point into `words`, which stays alive until the
  // call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Text already buffered in the streams would be lost when execv replaces the process, so both
  // streams are flushed first.
  io.out.flush();
  io.err.flush();
  ::execv(program.c_str(), argv.data());
  // Reached only when execv failed; errno then tells why.
  io.err << "tracemont-cli " << io.command << ": " << program << ": " << std::strerror(errno)
         << " (the part of Tracemont that paints and reads pictures; reinstall it)\n";
  return kExitFailed;
}

// Declares the arguments; the work runs here where Qt is linked in, else
// in the program that links it.
template <class Args>
CommandWork Declared(Arguments& args, void (*declare)(Arguments&, Args&),
                     int (*PictureRunners::*runner)(const Args&, CommandIo&)) {
  // The Args live on the heap, shared with the returned work. The declaration binds options to its
  // fields, so they must outlive this function and every copy of the work.
  auto a = std::make_shared<Args>();
  declare(args, *a);
  return [a, runner](CommandIo& io) {
    // The runner is looked up when the work runs, not when it is declared, so one set later during
    // static initialization is still found.
    const auto run = PictureCommandRunners().*runner;
    return run ? run(*a, io) : HandOver(io);
  };
}

CommandWork DeclareRender(Arguments& args) {
  return Declared(args, DeclareRenderArguments, &PictureRunners::render);
}

CommandWork DeclareDigitize(Arguments& args) {
  return Declared(args, DeclareDigitizeArguments, &PictureRunners::digitize);
}

// Constructing these objects at namespace scope registers the commands at program start.
const CommandRegistration kRender{{"render", "Paint the page into a picture file.", DeclareRender}};
const CommandRegistration kDigitize{
    {"digitize", "Trace the curves of a colour in a picture into new series.", DeclareDigitize}};
}  // namespace
#endif

}  // namespace tracemont::cli
