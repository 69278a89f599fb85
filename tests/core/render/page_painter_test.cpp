/*
 * Tests PaintPage through a RecordingSurface that keeps every drawing operation, so order, colours
 * and positions can be read back. The Page fixture lays out a document with one rectangular area
 * and two single-point series. Markers are told apart by ellipse fill colour and function curves
 * by red polylines. The cases cover paint order, screen-only marks, clamping to the plot area,
 * distribution modes, the title, clip culling, and curve sampling cut short by the work limit that
 * ScopedContinueCheck installs.
 */
#include "render/page_painter.h"

#include <gtest/gtest.h>

#include "base/recording_surface.h"
#include "base/work_limit.h"
#include "formula/formula_function.h"
#include "model/archive.h"
#include "model/document_data.h"

namespace tracemont {
namespace {

using Bytes = std::vector<std::uint8_t>;

using Kind = RecordedOp::Kind;

// A document with one area, two series and a function, laid out on its page.
struct Page {
  DocumentData doc;
  CPlotClip* area = nullptr;
  CPlotDot* first = nullptr;
  CPlotDot* second = nullptr;

  Page() {
    LayoutPage(doc.pageWidth, doc.pageHeight, doc.axisX, doc.axisY, doc.indents);
    // Gives each object the document's axis scales before any value is added to it.
    auto add = [&](auto object) {
      object->xScale = doc.axisX.scale;
      object->yScale = doc.axisY.scale;
      return object;
    };
    auto a = add(std::make_unique<CPlotClip>(cmd::kBrownPoints, cmd::kRectArea));
    // The area's corners span u 1 to 6 and v 1 to 5.
    for (const DotValue& v : {DotValue(1, 1), DotValue(1, 5), DotValue(6, 5), DotValue(6, 1)}) a->AddValue(v);
    a->FinishEdit();
    a->id = 1;
    area = a.get();
    doc.areas.push_back(std::move(a));
    for (int i = 0; i < 2; ++i) {
      // The first series is red and the second blue, with one point each, at (2, 3) and (3, 3).
      auto s = add(std::make_unique<CPlotDot>(i == 0 ? cmd::kRedPoints : cmd::kBluePoints, cmd::kRoundPoints, 2));
      s->AddValue(DotValue(2 + i, 3));
      s->FinishEdit();
      // Ids 2 and 3 follow the area's 1, so currentId can pick out a single object.
      s->id = 2 + static_cast<std::uint32_t>(i);
      (i == 0 ? first : second) = s.get();
      doc.series.push_back(std::move(s));
    }
  }
};

// The fill colours of the ellipses drawn, in order: which series came when.
std::vector<Colour> MarkerFills(const RecordingSurface& s) {
  std::vector<Colour> fills;
  for (const RecordedOp& op : s.Ops())
    if (op.kind == Kind::Ellipse) fills.push_back(op.brush.colour);
  return fills;
}

TEST(PagePainter, PaintsAreasBeforeSeriesAndTheCurrentSeriesLast) {
  Page page;
  RecordingSurface surface;
  PagePaintOptions options;
  PaintPage(page.doc, surface, options);
  // Areas come first: their first polygon must precede any marker ellipse.
  const auto firstPolygon = std::find_if(surface.Ops().begin(), surface.Ops().end(),
                                         [](const RecordedOp& op) { return op.kind == Kind::Polygon; });
  const auto firstEllipse = std::find_if(surface.Ops().begin(), surface.Ops().end(),
                                         [](const RecordedOp& op) { return op.kind == Kind::Ellipse; });
  ASSERT_NE(firstPolygon, surface.Ops().end());
  ASSERT_NE(firstEllipse, surface.Ops().end());
  EXPECT_LT(firstPolygon, firstEllipse);
  EXPECT_EQ(MarkerFills(surface), (std::vector<Colour>{page.first->FillColour(), page.second->FillColour()}));

  surface.Clear();
  // Naming a current object moves it to the end of the paint order.
  options.currentId = page.first->id;  // first in the list, painted on top
  PaintPage(page.doc, surface, options);
  EXPECT_EQ(MarkerFills(surface), (std::vector<Colour>{page.second->FillColour(), page.first->FillColour()}));
}

TEST(PagePainter, SelectedPointsAreMarkedOnScreenOnly) {
  Page page;
  page.second->SelectPoint(0);
  RecordingSurface surface;
  PagePaintOptions options;
  PaintPage(page.doc, surface, options);
  // The selected point gets an extra ellipse in the series' line colour, after its ordinary
  // marker.
  EXPECT_EQ(MarkerFills(surface),
            (std::vector<Colour>{page.first->FillColour(), page.second->FillColour(),
                                 page.second->LineColour()}));
  surface.Clear();
  options.forPrinter = true;
  PaintPage(page.doc, surface, options);
  EXPECT_EQ(MarkerFills(surface),
            (std::vector<Colour>{page.first->FillColour(), page.second->FillColour()}));
}

TEST(PagePainter, PointsAndAreaOutlinesStayInsideThePlotArea) {
  // After a zoom a point may lie in an axis band or the title block; it is
  // not drawn there, and an area is clamped to the plot area.
  Page page;
  page.doc.indents[1].flag = 1;  // the title block above the plot
  const Rect plot = PlotRectOf(page.doc);
  // With the title block on, the plot rectangle's top lies below page y 0, and its bottom lies
  // above the page's bottom edge.
  ASSERT_LT(plot.top, 0);
  ASSERT_GT(plot.bottom, PageRectOf(page.doc).bottom);
  // With y running upward, the first position is 20 above the plot, the second 20 below it, and
  // only the middle one is inside; the values are all zero.
  page.first->RestorePoints({{plot.left + 50, plot.top + 20},
                             {plot.left + 50, plot.bottom - 20},
                             {plot.left + 50, (plot.top + plot.bottom) / 2}},
                            std::vector<DotValue>(3));
  page.first->FinishEdit();
  // The left corners lie 30 units left of the plot and the top ones 30 above it, so the polygon
  // must be clamped.
  page.area->RestorePoints({{plot.left - 30, plot.top + 30},
                            {plot.left - 30, plot.bottom},
                            {plot.left + 100, plot.bottom},
                            {plot.left + 100, plot.top + 30}},
                           std::vector<DotValue>(4));
  page.area->FinishEdit();
  RecordingSurface surface;
  PaintPage(page.doc, surface, PagePaintOptions{});
  int markers = 0;
  for (const RecordedOp& op : surface.Ops()) {
    if (op.kind == Kind::Ellipse && op.brush.colour == page.first->FillColour()) {
      ++markers;
      EXPECT_TRUE(
          plot.Contains({(op.rect.left + op.rect.right) / 2, (op.rect.top + op.rect.bottom) / 2}));
    }
    if (op.kind == Kind::Polygon && op.brush.colour == page.area->FillColour()) {
      for (const Point& p : op.points) {
        // One unit of slack is allowed beyond the normalized plot rectangle.
        EXPECT_TRUE(plot.Normalized().Inflated(1, 1).Contains(p)) << p.x << "," << p.y;
      }
    }
  }
  // Only the middle point is inside the plot.
  EXPECT_EQ(markers, 1);
}

TEST(PagePainter, DensityAndDiagramModesPaintNoSeries) {
  // In density and diagram modes no series markers are painted, while the area polygon still is.
  for (const int mode : {distribution::kDensity, distribution::kDiagram}) {
    Page page;
    page.doc.histo.mode = mode;
    RecordingSurface surface;
    PaintPage(page.doc, surface, {});
    EXPECT_TRUE(MarkerFills(surface).empty()) << mode;
    EXPECT_GE(surface.Count(Kind::Polygon), 1u) << mode;  // the area still is
  }
  Page occupied;
  occupied.doc.histo.mode = distribution::kOccupation;
  RecordingSurface surface;
  PaintPage(occupied.doc, surface, {});
  EXPECT_EQ(surface.Count(Kind::FillRegion) >= 2, true);  // page, bands and the hatched boxes
  // Occupation mode marks the series as occupied.
  EXPECT_TRUE(occupied.first->occupation);
}

TEST(PagePainter, GridAndGreySurroundingsOnlyOnScreen) {
  Page page;
  PagePaintOptions screen;
  screen.showGrid = true;
  screen.visibleArea = {0, 0, 2000, -2000};
  RecordingSurface onScreen;
  PaintPage(page.doc, onScreen, screen);
  const auto dotted = [](const RecordingSurface& s) {
    return std::count_if(s.Ops().begin(), s.Ops().end(), [](const RecordedOp& op) {
      // Grid lines are recognised by this pen colour.
      return op.kind == Kind::Polyline && op.pen.colour == Rgb(221, 221, 204);
    });
  };
  const auto grey = [](const RecordingSurface& s) {
    return std::count_if(s.Ops().begin(), s.Ops().end(), [](const RecordedOp& op) {
      return op.kind == Kind::FillRegion && op.brush.colour == Rgb(128, 128, 128);
    });
  };
  EXPECT_GT(dotted(onScreen), 10);
  EXPECT_EQ(grey(onScreen), 2);

  PagePaintOptions printer = screen;
  printer.forPrinter = true;
  // The paper surface's clip rectangle reaches far beyond the page, so clipping leaves nothing
  // out.
  RecordingSurface onPaper(Rect{-100000, 100000, 100000, -100000}, true);
  PaintPage(page.doc, onPaper, printer);
  EXPECT_EQ(dotted(onPaper), 0);
  EXPECT_EQ(grey(onPaper), 0);
  EXPECT_EQ(onPaper.Count(Kind::RoundRect), 1u);  // the frame round the axis bands
}

TEST(PagePainter, TheTitleStandsInTheUpperMarginBlock) {
  Page page;
  page.doc.title = "Title";
  RecordingSurface surface;
  PaintPage(page.doc, surface, {});
  const auto title = std::find_if(surface.Ops().begin(), surface.Ops().end(),
                                  [](const RecordedOp& op) { return op.kind == Kind::Text && op.text == "Title"; });
  ASSERT_NE(title, surface.Ops().end());
  EXPECT_EQ(title->points[0].y, -39);  // 1 cm block at the top: its lower edge
  page.doc.indents[1].flag = 0;
  surface.Clear();
  PaintPage(page.doc, surface, {});
  EXPECT_EQ(std::count_if(surface.Ops().begin(), surface.Ops().end(),
                          [](const RecordedOp& op) { return op.text == "Title"; }),
            0);
}

TEST(PagePainter, ObjectsOutsideTheClipBoxAreNotAskedToDraw) {
  Page page;
  // A clip box far from every object on the page, so no marker is drawn.
  RecordingSurface clipped(Rect{1500, -1500, 1600, -1600});
  PaintPage(page.doc, clipped, {});
  EXPECT_TRUE(MarkerFills(clipped).empty());
}

// The bytes of a document holding one family of 1000 formula curves.
Bytes FamilyDocument() {
  DocumentData doc;
  LayoutPage(doc.pageWidth, doc.pageHeight, doc.axisX, doc.axisY, doc.indents);
  FormulaCurve family;
  family.xText = "u";
  family.yText = "u*v/1000";
  family.uMax = 5;
  family.useV = true;
  // v runs from 0 to 999 in steps of 1, giving 1000 curves of y = u*v/1000 over u from 0 to 5.
  family.vMax = 999;
  family.vStep = 1;
  auto f = std::make_unique<CPlotFunc>(cmd::kRedPoints, 0);
  f->xScale = doc.axisX.scale;
  f->yScale = doc.axisY.scale;
  f->SetParameters(BuildFormulaParams(family));
  f->SetRange({DotValue(0, 0), DotValue(0, 5), DotValue(5, 5), DotValue(5, 0)});
  doc.functions.push_back(std::move(f));
  MemorySink sink;
  // Serialised to bytes, so the test can read the document back before any curve is sampled.
  WriteDocument(sink, doc);
  return sink.Bytes();
}

std::size_t CurvePieces(const RecordingSurface& s) {
  return static_cast<std::size_t>(
      std::count_if(s.Ops().begin(), s.Ops().end(), [](const RecordedOp& op) {
        return op.kind == Kind::Polyline && op.pen.colour == Rgb(255, 0, 0);
      }));
}

TEST(PagePainter, CurvesAreSampledWhenDrawnAsFarAsTheWorkLimitLets) {
  // Reading evaluates no curve: no sampler asked whether it might go on.
  const Bytes bytes = FamilyDocument();
  int asked = 0;
  DocumentData doc;
  {
    // Counts each query and always lets the work go on.
    ScopedContinueCheck counting([&] { return ++asked, true; });
    MemorySource source(bytes);
    ReadDocument(source, doc);
  }
  EXPECT_EQ(asked, 0);
  CPlotFunc& f = *doc.functions[0];
  // Reading leaves the curve marked stale, to be sampled by a later paint.
  EXPECT_TRUE(f.CurveStale());

  // A paint whose limit runs out after a few curves of the family draws
  // none of it and leaves it to be sampled later.
  {
    int left = 10;
    // Allows ten checks, then refuses every later one.
    ScopedContinueCheck deadline([&] { return left-- > 0; });
    RecordingSurface surface;
    PaintPage(doc, surface, {});
    // The family is drawn all or nothing: a partly sampled family draws no piece.
    EXPECT_EQ(CurvePieces(surface), 0u);
    EXPECT_TRUE(f.CurveStale());
  }
  // Held (the user cancelled its drawing), it is not sampled by paints.
  f.HoldCurve();
  RecordingSurface held;
  PaintPage(doc, held, {});
  EXPECT_EQ(CurvePieces(held), 0u);
  f.ReleaseCurve();
  PagePaintOptions noSampling;
  noSampling.sampleCurves = false;
  // The same surface is reused, so zero pieces here also confirms that the held paint drew none.
  PaintPage(doc, held, noSampling);
  EXPECT_EQ(CurvePieces(held), 0u);
  // Without a limit the whole family is drawn, and stays sampled.
  RecordingSurface whole;
  PaintPage(doc, whole, {});
  EXPECT_EQ(CurvePieces(whole), 1000u);
  EXPECT_FALSE(f.CurveStale());
  // 1000 curves of 101 samples each.
  EXPECT_EQ(f.curve.size(), 1000u * 101u);
}

}  // namespace
}  // namespace tracemont
