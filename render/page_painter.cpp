/*
 * Paints one document page onto a Surface in layers: a white ground, an optional background
 * picture, the page grid, then the plot objects, axes, legend and commentaries, then the title and
 * comment blocks, and last a grey strip over any visible area beyond the page. The plot rectangle,
 * axis bands and indents are laid out afresh on copies of the document's axes and indents at every
 * paint, so the document's own axes and indents stay as they were. Objects are culled against the
 * clip box widened by about one device pixel. The histogram mode decides the order of
 * distribution, grid lines, areas, series and functions.
 */
#include "render/page_painter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model/document_data.h"
#include "render/page_parts.h"
#include "render/picture_placement.h"

namespace tracemont {
namespace {

const Colour kWhite = Rgb(255, 255, 255);
const Colour kLightGrey = Rgb(192, 192, 192);
const Colour kSurroundings = Rgb(128, 128, 128);

// The clip box widened by one device unit (in plot units, a little more).
Rect CullBox(Surface& surface) {
  // Plot units per device pixel, rounded up: at 96 ppi (100 + 95) / 96 = 2, at 600 ppi (100 + 599)
  // / 600 = 1.
  const int unitX = std::max(1, (100 + surface.PixelsPerInchX() - 1) / surface.PixelsPerInchX());
  const int unitY = std::max(1, (100 + surface.PixelsPerInchY() - 1) / surface.PixelsPerInchY());
  return surface.ClipBox().Inflated(unitX, unitY);
}

// An object with an empty outline is skipped even when its bounds meet the cull box.
bool Visible(const CPlot& object, const Rect& cull) {
  return !object.Outline().empty() && object.Bounds().Intersects(cull);
}

// Draws every object of a list, the current one last so that it lies on top.
template <class T, class DrawFn>
void DrawList(const PlotList<T>& list, std::uint32_t currentId, const Rect& cull, DrawFn draw) {
  // A current id of 0 means there is no current object, so every visible object draws in list
  // order.
  T* current = nullptr;
  for (const auto& object : list) {
    if (object->id == currentId && currentId != 0) {
      current = object.get();
      continue;
    }
    if (Visible(*object, cull)) draw(*object);
  }
  if (current && Visible(*current, cull)) draw(*current);
}

// Only the pass with true is drawn here; the pass with false comes after the axis bands in
// PaintObjects, so the bands do not cover it.
void PaintGridLines(const CPlaneAxe& x, const CPlaneAxe& y, Surface& surface, const Rect& plot) {
  PaintAxis(x, surface, true, plot);
  PaintAxis(y, surface, true, plot);
}

}  // namespace

Rect PageRectOf(const DocumentData& document) {
  // The page corner is at the origin and the height is negated because plot y runs up, so the page
  // lies below y = 0.
  return {0, 0, TenthMmToPlot(document.pageWidth), -TenthMmToPlot(document.pageHeight)};
}

Rect PlotRectOf(const DocumentData& document) {
  // LayoutPage takes the axes and indents by reference and fills in their layout, which is why it
  // gets copies.
  CPlaneAxe x = document.axisX;
  CPlaneAxe y = document.axisY;
  std::array<CIndent, 4> indents = document.indents;
  return LayoutPage(document.pageWidth, document.pageHeight, x, y, indents);
}

void PaintObjects(DocumentData& document, Surface& surface, const PagePaintOptions& options) {
  const Rect cull = CullBox(surface);
  // The plot rectangle and the axis bands, laid out afresh on copies of the
  // axes: painting changes nothing and never relies on a stale layout (a
  // document just read has none).
  CPlaneAxe x = document.axisX;
  CPlaneAxe y = document.axisY;
  std::array<CIndent, 4> indents = document.indents;
  const Rect plot = LayoutPage(document.pageWidth, document.pageHeight, x, y, indents);

  DrawContext context;
  // Points and area outlines stay inside the plot area, off the title and
  // the axis bands, however far a zoom has moved them.
  context.page = plot;
  // Smoothed lines and selection marks are drawn only on screen, and smoothing is also off while
  // in-place active.
  context.smoothLines = !options.forPrinter && !options.inPlaceActive;
  context.sampleCurves = options.sampleCurves;
  context.selection = !options.forPrinter;
  const bool marks = document.editor.areasMarks != 0;
  const std::uint32_t current = options.currentId;

  // Each call yields a drawer with filled fixed; every draw copies the context, so per-object
  // flags never carry over to the next object.
  const auto drawArea = [&](bool filled) {
    return [&, filled](CPlotClip& area) {
      DrawContext c = context;
      c.filled = filled;
      c.marks = marks;
      area.Draw(surface, c);
    };
  };
  const auto drawFunction = [&](bool filled) {
    return [&, filled](CPlotFunc& function) {
      DrawContext c = context;
      c.filled = filled;
      c.marks = marks;
      function.Draw(surface, c);
    };
  };

  // In density mode the grid lines go over the density picture; in diagram mode they go under the
  // diagram.
  const int mode = document.histo.mode;
  if (mode == distribution::kDensity) {
    if (options.distribution) options.distribution->PaintDensity(document, surface, cull);
    PaintGridLines(x, y, surface, plot);
    DrawList(document.areas, current, cull, drawArea(false));
    DrawList(document.functions, 0, cull, drawFunction(false));
  } else if (mode == distribution::kDiagram) {
    PaintGridLines(x, y, surface, plot);
    if (options.distribution) options.distribution->PaintDiagram(document, surface, cull);
    DrawList(document.areas, current, cull, drawArea(false));
    DrawList(document.functions, 0, cull, drawFunction(false));
  } else {
    DrawList(document.areas, current, cull, drawArea(true));
    PaintGridLines(x, y, surface, plot);
    DrawList(document.series, current, cull, [&](CPlotDot& series) {
      // Set at every paint from the mode: 1 in occupation mode, otherwise 0.
      series.occupation = mode == distribution::kOccupation ? 1 : 0;
      DrawContext c = context;
      c.marks = false;
      series.Draw(surface, c);
    });
    DrawList(document.functions, 0, cull, drawFunction(true));
    // Selected areas again on top of the points, outlined with their marks.
    for (const auto& area : document.areas) {
      if (!area->selected || area->id == current || !Visible(*area, cull)) continue;
      drawArea(false)(*area);
    }
    // The current area, when selected, comes after the other selected areas so that it ends up on
    // top.
    for (const auto& area : document.areas) {
      if (area->selected && area->id == current && Visible(*area, cull)) drawArea(false)(*area);
    }
  }

  // Axis bands: grey on screen, a thin rounded frame on paper.
  {
    SurfaceStateGuard guard(surface);
    // Only positions 1 and 2 have a band; any other value draws none.
    const bool haveX = x.position == 1 || x.position == 2;
    const bool haveY = y.position == 1 || y.position == 2;
    if (options.forPrinter) {
      if (haveX || haveY) {
        // On paper one rounded frame surrounds the union of both bands, rather than one frame for
        // each band.
        Rect bands = haveX ? x.axisRect : y.axisRect;
        if (haveX && haveY) bands = bands.United(y.axisRect);
        surface.SetPen({PenStyle::Solid, 1, Rgb(221, 221, 204)});
        surface.SetBrush({BrushStyle::Null, 0});
        surface.RoundRect(bands, 10, 10);
      }
    } else {
      if (haveX) surface.FillRect(x.axisRect, {BrushStyle::Solid, kLightGrey});
      if (haveY) surface.FillRect(y.axisRect, {BrushStyle::Solid, kLightGrey});
    }
  }
  PaintAxis(x, surface, false, plot);
  PaintAxis(y, surface, false, plot);

  std::vector<CPlot*> series;
  for (const auto& s : document.series) series.push_back(s.get());
  std::vector<CPlot*> functions;
  for (const auto& f : document.functions) functions.push_back(f.get());
  PaintLegend(document.legend, document.visu, surface, series, functions);

  for (const auto& commentary : document.commentaries) {
    if (!commentary->visible || !Visible(*commentary, cull)) continue;
    DrawContext c = context;
    c.marks = false;
    commentary->Draw(surface, c);
  }
}

void PaintPage(DocumentData& document, Surface& surface, const PagePaintOptions& options) {
  const Rect page = PageRectOf(document);
  {
    SurfaceStateGuard guard(surface);
    // On a printer the whole clip box is whitened, not just the page.
    surface.FillRect(options.forPrinter ? surface.ClipBox() : page, {BrushStyle::Solid, kWhite});
  }
  // The picture is placed in the plot rectangle, not the page, by the stretch and centre flags.
  if (options.background != nullptr && document.editor.pictureShown != 0) {
    const Picture& picture = *options.background;
    const PicturePlacement at =
        PlacePicture(picture.PixelSize(), picture.NaturalSize(), PlotRectOf(document),
                     document.editor.pictureStretched != 0, document.editor.pictureCentred != 0);
    if (!at.IsEmpty())
      surface.DrawPicturePart(picture, at.dest, at.sourceLeft, at.sourceTop, at.sourceWidth,
                              at.sourceHeight);
  }
  if (!options.forPrinter && options.showGrid)
    PaintPageGrid(surface, page.right, -page.bottom, document.inches != 0);

  PaintObjects(document, surface, options);

  // The title and comment blocks, laid out afresh like the axes.
  CPlaneAxe x = document.axisX;
  CPlaneAxe y = document.axisY;
  std::array<CIndent, 4> indents = document.indents;
  LayoutPage(document.pageWidth, document.pageHeight, x, y, indents);
  // Title and comment use indents 1 and 3 of the fresh layout.
  PaintIndentText(indents[1], surface, document.title);
  PaintIndentText(indents[3], surface, document.comment);

  if (!options.forPrinter && !options.visibleArea.IsEmpty()) {
    SurfaceStateGuard guard(surface);
    const Rect v = options.visibleArea.Normalized();
    const Brush grey{BrushStyle::Solid, kSurroundings};
    // With page right 850 and visible right 1000, the right strip covers x 850 to 1000 over the
    // whole visible height; the bottom strip ends at 850, so the two do not overlap.
    if (v.right > page.right) surface.FillRect({page.right, v.top, v.right, v.bottom}, grey);
    if (v.bottom < page.bottom) surface.FillRect({v.left, page.bottom, std::min(v.right, page.right), v.bottom}, grey);
  }
}

}  // namespace tracemont
