// Redrawing the density view after a scroll: 100,000 points in display
// mode 2, grids computed once, every paint of a 1280 x 900 view through its
// memory picture (as the view paints) without recomputation.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "model/document_data.h"
#include "platform/qpainter_surface.h"
#include "render/page_painter.h"
#include "stats/histo.h"

namespace tracemont {
namespace {

void BM_RedrawDensityAfterScroll(benchmark::State& state) {
  DocumentData doc;
  doc.pageWidth = 2100;  // A4
  doc.pageHeight = 2970;
  LayoutPage(doc.pageWidth, doc.pageHeight, doc.axisX, doc.axisY, doc.indents);
  auto series = std::make_unique<CPlotDot>(cmd::kRedPoints, cmd::kRoundPoints, source::kRead);
  series->xScale = doc.axisX.scale;
  series->yScale = doc.axisY.scale;
  std::mt19937 random(3);
  std::normal_distribution<double> x(10.0, 3.0);
  std::normal_distribution<double> y(14.0, 5.0);
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) series->AddValue(DotValue(x(random), y(random)));
  series->FinishEdit();
  doc.series.push_back(std::move(series));
  doc.histo.mode = distribution::kDensity;

  CHisto histo;
  histo.Recompute(doc);
  QImage memory(1280, 900, QImage::Format_RGB32);
  int scroll = 0;
  for (auto _ : state) {
    if (histo.NeedsRecompute(doc)) state.SkipWithError("recomputed on a redraw");
    scroll = (scroll + 37) % 300;  // a new part of the page every time
    memory.fill(Qt::white);
    QPainter painter(&memory);
    QPainterSurface surface(painter, 96, 96, false, QPointF(0, -scroll));
    PagePaintOptions options;
    options.distribution = &histo;
    options.visibleArea = surface.ClipBox();
    PaintPage(doc, surface, options);
  }
}
BENCHMARK(BM_RedrawDensityAfterScroll)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tracemont

#include "qt_bench_main.h"
