// Tracing a 4000 x 3000 picture with the search covering all of it, next to
// a plain scan that only tests each pixel's colour (the floor any tracer
// must pay). Goal: the tracer within 4 times the floor. The same for a
// picked colour with curve following on an antialiased plot (grid, text,
// two curves of the colour, error bars), beside the plain scan of its pixels.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/core/acquire/plot_painter.h"
#include "acquire/digit_tracer.h"
#include "acquire/digitize.h"
#include "base/colours.h"

namespace tracemont {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// White with grey grid lines, black axes and a red and a blue sine.
const PixelBuffer& Picture() {
  static const PixelBuffer picture = [] {
    PixelBuffer p = PixelBuffer::Filled(kWidth, kHeight);
    for (int x = 0; x < kWidth; x += 100)
      for (int y = 0; y < kHeight; ++y) p.Set(x, y, Rgb(200, 200, 200));
    for (int x = 0; x < kWidth; ++x) {
      p.Set(x, kHeight - 50, 0);
      const double s = std::sin(x / 300.0);
      for (int t = -1; t <= 1; ++t) {
        p.Set(x, static_cast<int>(1500 + 1000 * s) + t, Rgb(255, 0, 0));
        p.Set(x, static_cast<int>(1500 - 1000 * s) + t, Rgb(0, 0, 255));
      }
    }
    return p;
  }();
  return picture;
}

// Tests every pixel against a colour class and counts the hits: the floor.
void ScanFloor(benchmark::State& state, const PixelBuffer& picture, int colourCommand) {
  const ColourClass colours = ColourClassOf(colourCommand);
  for (auto _ : state) {
    long hits = 0;
    for (const Colour c : picture.pixels)
      if (c != 0xFFFFFFu && colours.Accepts(c)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ColourScanFloor(benchmark::State& state) { ScanFloor(state, Picture(), cmd::kRedPoints); }
BENCHMARK(BM_ColourScanFloor)->Unit(benchmark::kMillisecond);

void BM_TraceWholePicture(benchmark::State& state) {
  const PixelBuffer& picture = Picture();
  for (auto _ : state) {
    DigitTracer tracer(ColourClassOf(cmd::kRedPoints), StepToCells(20, 96, 96));
    auto points = tracer.Trace(picture, {0, 0, kWidth, kHeight}, true);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TraceWholePicture)->Unit(benchmark::kMillisecond);

constexpr Colour kInk = Rgb(31, 119, 180);

// An antialiased plot: grey grid, black axes and labels, two curves of one
// blue with error bars, a legend with a blue sample, an orange curve.
const PixelBuffer& PlotPicture() {
  static const PixelBuffer picture = [] {
    testing::PlotPainter painter(kWidth, kHeight);
    painter.Grid(200, Rgb(176, 176, 176));
    painter.Segment(150, 50, 150, 2850, 3, 0);
    painter.Segment(150, 2850, 3950, 2850, 3, 0);
    for (int x = 300; x < 3900; x += 400) painter.Text(x, 2930, "10.5", 50, 0);
    const auto upper = [](double x) { return 1000 - 600 * std::sin(x / 500.0); };
    const auto lower = [](double x) { return 2200 - 0.1 * x + 300 * std::cos(x / 350.0); };
    painter.Curve(upper, 200, 3900, 6, kInk);
    painter.Curve(lower, 200, 3900, 6, kInk);
    painter.Curve([](double x) { return 1600 + 500 * std::sin(x / 700.0); }, 200, 3900, 6, Rgb(255, 127, 14));
    for (double x = 300; x < 3900; x += 300) {
      painter.Segment(x, upper(x) - 120, x, upper(x) + 120, 4, kInk);
      painter.Segment(x - 20, upper(x) - 120, x + 20, upper(x) - 120, 4, kInk);
      painter.Segment(x - 20, upper(x) + 120, x + 20, upper(x) + 120, 4, kInk);
    }
    painter.Fill(3300, 150, 3900, 400, Rgb(255, 255, 255));
    painter.Segment(3350, 275, 3500, 275, 6, kInk);
    painter.Text(3550, 300, "measured", 50, 0);
    return painter.Picture();
  }();
  return picture;
}

void BM_PlotColourScanFloor(benchmark::State& state) { ScanFloor(state, PlotPicture(), cmd::kBluePoints); }
BENCHMARK(BM_PlotColourScanFloor)->Unit(benchmark::kMillisecond);

void BM_TracePickedColourFollowing(benchmark::State& state) {
  const PixelBuffer& picture = PlotPicture();
  std::size_t curves = 0;
  for (auto _ : state) {
    const auto traced = TraceCurves(picture, {0, 0, kWidth, kHeight}, cmd::kBluePoints,
                                    CurveChoice::Picked(kInk), StepToCells(20, 96, 96), true);
    curves = traced.size();
    benchmark::DoNotOptimize(traced.data());
  }
  if (curves != 2) state.SkipWithError("the two blue curves were not found");
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TracePickedColourFollowing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracemont

BENCHMARK_MAIN();
