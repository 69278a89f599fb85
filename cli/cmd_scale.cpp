// Scale arithmetic from the command line: scale, nice, labelformat.
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/command.h"
#include "model/axes.h"

namespace tracemont::cli {
namespace {

// The shortest text that reads back as the same double.
std::string Format(double v) {
  // std::to_chars with no format or precision writes the shortest digits that parse back to the
  // same double. 64 bytes is more than any double needs, and the string ends at result.ptr because
  // no terminating null is written.
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
}

// Every field is optional so RunScale can tell an option that was not given and substitute its
// default. type and direction are read as doubles and converted when the scale is built.
struct ScaleArgs {
  std::optional<double> k, b, type, base, lo, hi, direction, value;
};

int RunScale(const ScaleArgs& a, CommandIo& io) {
  // Defaults: k=1, b=0, lo=0, hi=1, direction 1, type 0, base 2. Any negative direction becomes -1
  // and zero or positive becomes 1, so --direction -0.5 gives -1. type is cast to int after
  // Whole().Range(0, 1), which keeps it at 0 or 1.
  CAxeScale scale(a.k.value_or(1.0), a.b.value_or(0.0), a.lo.value_or(0.0), a.hi.value_or(1.0),
                  a.direction && *a.direction < 0 ? -1 : 1, a.type ? static_cast<int>(*a.type) : 0,
                  a.base.value_or(2.0));
  // Dereferencing value is valid only because --value is declared Required.
  const double distance = scale.ToDistance(*a.value);
  const int plot = scale.ToPlot(*a.value);
  // value_back runs the whole-number plot position back through FromPlot, so any loss from
  // rounding to plot units shows as a difference from --value. The last line prints the scale's
  // own fields as they stand after construction, not the options as given.
  io.out << "distance_cm " << Format(distance) << "\n"
         << "plot_units " << plot << "\n"
         << "value_back " << Format(scale.FromPlot(plot)) << "\n"
         << "normalised k=" << Format(scale.k) << " b=" << Format(scale.b)
         << " base=" << Format(scale.base) << " lo=" << Format(scale.lo)
         << " hi=" << Format(scale.hi) << "\n";
  return kExitDone;
}

CommandWork DeclareScale(Arguments& args) {
  // The arguments live in a shared_ptr so that the parser writes into them and the returned work
  // still owns them after this function returns.
  auto a = std::make_shared<ScaleArgs>();
  args.Option("--value", a->value, "V", "the value to convert").Required();
  args.Option("--k", a->k, "K",
              "the scale's factor: units per centimetre, or the start of a "
              "logarithmic scale (default 1)");
  args.Option("--b", a->b, "B", "the value at the axis start (default 0)");
  args.Option("--type", a->type, "0|1", "0 linear (default), 1 logarithmic").Whole().Range(0, 1);
  args.Option("--base", a->base, "BASE", "the base of a logarithmic scale (default 2)");
  args.Option("--lo", a->lo, "LO", "the axis start on the page, cm (default 0)");
  args.Option("--hi", a->hi, "HI", "the axis end on the page, cm (default 1)");
  args.Option("--direction", a->direction, "1|-1",
              "-1 for an axis that runs backwards (default 1)");
  return [a](CommandIo& io) { return RunScale(*a, io); };
}

struct NiceArgs {
  double v = 0, mode = 0;
};

int RunNice(const NiceArgs& a, CommandIo& io) {
  io.out << Format(Nice(a.v, static_cast<int>(a.mode))) << "\n";
  return kExitDone;
}

CommandWork DeclareNice(Arguments& args) {
  auto a = std::make_shared<NiceArgs>();
  args.Positional("V", a->v, "the value to round");
  args.Positional("MODE", a->mode, "-1 down, 0 nearest, 1 up").Whole().Range(-1, 1);
  return [a](CommandIo& io) { return RunNice(*a, io); };
}

CommandWork DeclareLabelFormat(Arguments& args) {
  auto step = std::make_shared<double>();
  args.Positional("STEP", *step, "the step between ticks");
  return [step](CommandIo& io) {
    io.out << LabelFormat(*step) << "\n";
    return kExitDone;
  };
}

const CommandRegistration kScale{
    {"scale", "A value to a distance (cm), a page position (plot units) and back.", DeclareScale}};
const CommandRegistration kNice{{"nice", "Round V for axis starts and scales.", DeclareNice}};
const CommandRegistration kLabelFormat{
    {"labelformat", "The printf format of tick labels for a tick step.", DeclareLabelFormat}};

}  // namespace
}  // namespace tracemont::cli
