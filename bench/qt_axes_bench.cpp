// Reading the axes off a 1000 x 800 picture of a chart (what
// `tracemont-cli digitize --auto-axes` does before tracing): the whole
// reading with the OCR engine started afresh, beside the engine's own
// reading of the whole picture as a page (its start included), the floor of
// any reading that goes through it.
#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <memory>

#include "acquire/axes_reader.h"
#include "platform/picture_loader.h"
#include "tests/ui/chart_picture.h"

namespace tracemont {
namespace {

const QImage& Chart() {
  static const QImage chart = DrawChart(2).scaled(1000, 800);
  return chart;
}

void BM_ReadAxes_1000x800(benchmark::State& state) {
  const PixelBuffer pixels = ToPixelBuffer(Chart());
  for (auto _ : state) {
    const std::unique_ptr<TextReader> reader = MakeOcrReader();
    const AxesReading reading = ReadAxes(pixels, *reader);
    if (!reading.Calibration()) state.SkipWithError("the axes were not read");
    benchmark::DoNotOptimize(reading);
  }
}
BENCHMARK(BM_ReadAxes_1000x800)->Unit(benchmark::kMillisecond)->Iterations(5);

// Peer: the engine reads the whole picture as a page of text.
void BM_OcrEngineWholePage_1000x800(benchmark::State& state) {
  const QImage grey = Chart().convertToFormat(QImage::Format_Grayscale8);
  for (auto _ : state) {
    tesseract::TessBaseAPI api;
    api.SetVariable("debug_file", "/dev/null");
    if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
      state.SkipWithError("no English data for the OCR engine");
      break;
    }
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                 static_cast<int>(grey.bytesPerLine()));
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    benchmark::DoNotOptimize(text.get());
    api.End();
  }
}
BENCHMARK(BM_OcrEngineWholePage_1000x800)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tracemont

#include "bench/qt_bench_main.h"
