// The page picture on paper and in files: printers, PNG, SVG and PDF, all
// painted for the printer (no page grid, no grey surroundings) at the
// device's resolution and at the page's true size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPrinter;
class QPaintDevice;

namespace tracemont {

class DistributionPicture;
struct DocumentData;

// Page size in device pixels at `dpi`.
QSize PagePixels(const DocumentData& document, int dpi);
// Each takes the distribution picture of display modes 2 and 3 (the view
// passes its own, whose grids are already computed); without one, a
// picture is computed for the occasion.
//
// Paints the page on any paint device whose origin is the page's top-left.
void PaintPageOn(DocumentData& document, QPaintDevice& device, int dpiX, int dpiY,
                 DistributionPicture* distribution = nullptr);
// The page as an image at `dpi` (white background).
QImage RenderPageImage(DocumentData& document, int dpi, DistributionPicture* distribution = nullptr);
// Writes `path` as PNG, SVG or PDF by its suffix. Returns an empty string on
// success, otherwise the reason.
QString RenderPageFile(DocumentData& document, const QString& path, int dpi,
                       DistributionPicture* distribution = nullptr);
// The picture a container shows of the plot: an SVG document of `size`
// pixels into which the page is drawn as for printing, stretched in each
// direction to fill it (the container chooses the proportions). An empty or
// invalid size gives the page's own size at 96 dpi; sides are kept within
// 1 .. 20000.
QByteArray RenderPlotSvg(DocumentData& document, QSize size,
                         DistributionPicture* distribution = nullptr);
// How the page goes onto paper: at its true size (the scales' centimetres
// are centimetres on paper; what does not fit the paper is cut off), or
// scaled to fill the paper's printable area, keeping its proportions.
enum class PaperFit { TrueSize, FitToPage };
// The true size when the page fits the printer's printable area, otherwise
// fitted: nothing of the plot is cut off unless the user asks for it.
PaperFit DefaultPaperFit(const DocumentData& document, const QPrinter& printer);
// Paints the page on a device whose origin is the top-left of an `area` of
// device pixels at `dpi`; fitted, the page is scaled to fill the area.
void PaintPageInArea(DocumentData& document, QPaintDevice& device, QSize area, int dpi,
                     PaperFit fit, DistributionPicture* distribution = nullptr);
// Prints the page on the printer (one page).
void PrintPage(DocumentData& document, QPrinter& printer, PaperFit fit,
               DistributionPicture* distribution = nullptr);

}  // namespace tracemont
