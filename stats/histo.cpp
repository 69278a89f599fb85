/*
 * Owns the density grid and the diagram grid for one document and keeps them in step with its
 * settings. Every paint or trace first calls Recompute, which passes the document's recompute flag
 * on to both grids. It then rebuilds only the grid of the current display mode, and only when that
 * grid reports itself stale. Painting and tracing return early outside their own modes, so the
 * grid of a mode not being shown can stay stale until that mode is shown.
 */
#include "stats/histo.h"

#include "model/document_data.h"

namespace tracemont {

std::vector<const CPlotDot*> DistributionSeries(const DocumentData& document) {
  std::vector<const CPlotDot*> series;
  for (const auto& s : document.series)
    if (s->visible) series.push_back(s.get());
  return series;
}

void CHisto::SetProgress(CHbase::Progress progress) {
  density_.SetProgress(progress);
  diagram_.SetProgress(std::move(progress));
}

// Both grids are marked, not just the current one, so a later switch of mode still rebuilds the
// other grid. Clearing the flag afterwards stops the next call from marking them again.
void CHisto::TakeFlag(DocumentData& document) {
  if (!document.histo.recomputeNeeded) return;
  density_.MarkForRecompute();
  diagram_.MarkForRecompute();
  document.histo.recomputeNeeded = false;
}

// Reads the document's flag without taking it, so this query stays const and a raised flag still
// answers true.
bool CHisto::NeedsRecompute(const DocumentData& document) const {
  const Rect page = PlotRectOf(document);
  switch (document.histo.mode) {
    case distribution::kDensity:
      return document.histo.recomputeNeeded || density_.NeedsRecompute(page, document.histo.density);
    case distribution::kDiagram:
      return document.histo.recomputeNeeded || diagram_.NeedsRecompute(page, document.histo.diagram);
    default:
      return false;
  }
}

void CHisto::Recompute(DocumentData& document) {
  TakeFlag(document);
  const Rect page = PlotRectOf(document);
  const CHistoSettings& h = document.histo;
  if (h.mode == distribution::kDensity && density_.NeedsRecompute(page, h.density))
    density_.Recompute(page, DistributionSeries(document), h.density);
  else if (h.mode == distribution::kDiagram && diagram_.NeedsRecompute(page, h.diagram))
    diagram_.Recompute(page, DistributionSeries(document), h.diagram);
}

void CHisto::PaintDensity(DocumentData& document, Surface& surface, const Rect& area) {
  if (document.histo.mode != distribution::kDensity) return;
  Recompute(document);
  density_.Draw(surface, area, document.histo.density);
}

void CHisto::PaintDiagram(DocumentData& document, Surface& surface, const Rect& area) {
  if (document.histo.mode != distribution::kDiagram) return;
  Recompute(document);
  diagram_.Draw(surface, area, document.histo.diagram, document.visu);
}

std::vector<Point> CHisto::TraceRange(DocumentData& document, Point at) {
  const int mode = document.histo.mode;
  if (mode != distribution::kDensity && mode != distribution::kDiagram) return {};
  // Tracing reads the grid of the current mode, so it needs that grid up to date first.
  Recompute(document);
  const CHdistSettings& d = document.histo.density;
  const CHbase& grid = mode == distribution::kDensity ? static_cast<const CHbase&>(density_) : diagram_;
  return grid.TraceRange(at, d.range.minimum, d.selectOutside != 0);
}

}  // namespace tracemont
