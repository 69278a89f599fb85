// CHisto: the working state of a document's distribution display — its
// density and its diagram — and the picture the page painter asks for in
// display modes 2 and 3. The document keeps only the settings (and a flag
// raised by every change of points); whoever shows the document keeps one
// CHisto for it, so the grids survive between paints and are recomputed
// only when the flag is up or their cells changed.
//
//   CHisto histo;
//   PagePaintOptions options;
//   options.distribution = &histo;
//   PaintPage(document, surface, options);
//   doc.SetRangeTracer([&](Point p) { return histo.TraceRange(doc.Data(), p); });
#pragma once

#include <vector>

#include "base/geometry.h"
#include "render/page_painter.h"
#include "stats/density.h"
#include "stats/diagram.h"

namespace tracemont {

class CPlotDot;
struct DocumentData;

class CHisto final : public DistributionPicture {
 public:
  // Told the progress of every recomputation (may be empty).
  void SetProgress(CHbase::Progress progress);

  // Whether showing the document's display mode needs a recomputation.
  bool NeedsRecompute(const DocumentData& document) const;
  // Brings the grid of the display mode up to date (modes 0 and 1 have
  // none). Takes the document's recompute flag.
  void Recompute(DocumentData& document);

  // DistributionPicture
  void PaintDensity(DocumentData& document, Surface& surface, const Rect& area) override;
  void PaintDiagram(DocumentData& document, Surface& surface, const Rect& area) override;

  // The outline of the density range at `at` (plot units), on the grid of
  // the display mode (the density's in mode 2, the diagram's in mode 3),
  // from the range minimum and the "Select Outside" switch. Empty in modes
  // 0 and 1.
  std::vector<Point> TraceRange(DocumentData& document, Point at);

  CHdist& Density() { return density_; }
  CHstat& Diagram() { return diagram_; }

 private:
  // The document's flag marks both grids.
  void TakeFlag(DocumentData& document);

  CHdist density_;
  CHstat diagram_;
};

// The series that enter the distribution: the visible ones.
std::vector<const CPlotDot*> DistributionSeries(const DocumentData& document);

}  // namespace tracemont
