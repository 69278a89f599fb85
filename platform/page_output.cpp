/*
 * Renders the document's page for output. Page sizes are in hundredths of an inch and PagePixels
 * turns them into device pixels. Paint wraps a painter in a printer-mode surface with the
 * background picture and a distribution picture. PaintPageOn, RenderPageImage, RenderPageFile,
 * RenderPlotSvg and the printing functions each set up a device and paint through it.
 * RenderPageFile checks resolution, type and image size before opening the file.
 */
#include "platform/page_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

#include "model/document_data.h"
#include "platform/picture_loader.h"
#include "platform/qpainter_surface.h"
#include "render/page_painter.h"
#include "stats/histo.h"

namespace tracemont {

QSize PagePixels(const DocumentData& document, int dpi) {
  // For example, an 850-unit width at 300 dpi gives ceil(850 * 300 / 100) = 2550 pixels; rounding
  // up keeps a last partial pixel.
  const Rect page = PageRectOf(document);
  return {static_cast<int>(std::ceil(page.Width() * dpi / 100.0)),
          static_cast<int>(std::ceil(page.Height() * dpi / 100.0))};
}

namespace {

void Paint(DocumentData& document, QPainter& painter, int dpiX, int dpiY, DistributionPicture* picture) {
  QPainterSurface surface(painter, dpiX, dpiY, true);
  PagePaintOptions options;
  options.forPrinter = true;
  options.background = BackgroundPicture::Instance().For(document.editor, document.folder);
  options.distribution = picture;
  const int mode = document.histo.mode;
  // A caller's picture, or any mode other than density and diagram, paints directly with no
  // temporary picture.
  if (picture != nullptr || (mode != distribution::kDensity && mode != distribution::kDiagram)) {
    PaintPage(document, surface, options);
    return;
  }
  // A picture of our own computes from scratch; the document's flag stays
  // for the picture that shows it on screen.
  CHisto own;
  options.distribution = &own;
  // The flag is saved before PaintPage and written back after it, whatever painting with the
  // temporary CHisto does to it.
  const bool pending = document.histo.recomputeNeeded;
  PaintPage(document, surface, options);
  document.histo.recomputeNeeded = pending;
}

}  // namespace

void PaintPageOn(DocumentData& document, QPaintDevice& device, int dpiX, int dpiY,
                 DistributionPicture* distribution) {
  // The painter ends when this function returns, so the device is finished before the caller saves
  // or reads it.
  QPainter painter(&device);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Paint(document, painter, dpiX, dpiY, distribution);
}

QImage RenderPageImage(DocumentData& document, int dpi, DistributionPicture* distribution) {
  QImage image(PagePixels(document, dpi), QImage::Format_RGB32);
  // For example, 300 dpi / 0.0254 gives 11811 dots per metre, so programs reading the PNG see 300
  // dpi.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  // A new QImage's pixels are uninitialised, so the white ground is laid first.
  image.fill(Qt::white);
  PaintPageOn(document, image, dpi, dpi, distribution);
  return image;
}

QString RenderPageFile(DocumentData& document, const QString& path, int dpi, DistributionPicture* distribution) {
  // These checks come before the QSaveFile is opened, so a refused request touches no file.
  if (dpi < 10 || dpi > 2400) return QStringLiteral("the resolution must be 10 to 2400 dpi");
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != "png" && suffix != "svg" && suffix != "pdf")
    return QStringLiteral("unknown picture type '") + suffix + "' (use .png, .svg or .pdf)";
  const QSize size = PagePixels(document, dpi);
  // Only PNG is held whole in memory. For example, a 1000 by 1000 unit page at 2400 dpi is 24000 x
  // 24000 = 576 million pixels and is refused.
  if (suffix == "png" && static_cast<long long>(size.width()) * size.height() > 400'000'000LL)
    return QStringLiteral("the picture would be too large; choose a lower resolution");
  // Written beside the target and renamed over it when complete: a failed
  // export says so and leaves an earlier file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write ") + path + ": " + file.errorString();
  if (suffix == "png") {
    // cancelWriting makes the final commit fail, so an encoding failure is reported through its
    // error and the target is left alone.
    if (!RenderPageImage(document, dpi, distribution).save(&file, "PNG")) file.cancelWriting();
  } else if (suffix == "svg") {
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setResolution(dpi);
    svg.setSize(size);
    // Size and view box are both the page in pixels, so one SVG unit is one device pixel at dpi.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QString::fromStdString(document.title));
    PaintPageOn(document, svg, dpi, dpi, distribution);
  } else {
    QPdfWriter pdf(&file);
    const Rect page = PageRectOf(document);
    // Hundredths of an inch become inches, and zero margins make the page fill the PDF page at its
    // true size.
    pdf.setPageSize(QPageSize(QSizeF(page.Width() / 100.0, page.Height() / 100.0), QPageSize::Inch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(dpi);
    pdf.setTitle(QString::fromStdString(document.title));
    pdf.setCreator(QStringLiteral("Tracemont"));
    PaintPageOn(document, pdf, dpi, dpi, distribution);
  }
  if (!file.commit()) return QStringLiteral("cannot write ") + path + ": " + file.errorString();
  return {};
}

QByteArray RenderPlotSvg(DocumentData& document, QSize size, DistributionPicture* distribution) {
  constexpr int kDpi = 96;
  constexpr int kLargest = 20000;
  const Rect page = PageRectOf(document);
  const QSizeF natural(std::max(1, page.Width()) * kDpi / 100.0,
                       std::max(1, page.Height()) * kDpi / 100.0);
  if (size.width() <= 0 || size.height() <= 0)
    size = QSize(static_cast<int>(std::ceil(natural.width())),
                 static_cast<int>(std::ceil(natural.height())));
  // Caps each side on its own, so 30000 x 500 becomes 20000 x 500.
  size = size.boundedTo(QSize(kLargest, kLargest));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(kDpi);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(QString::fromStdString(document.title));
  {
    QPainter painter(&svg);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The page at 96 dpi, stretched onto the size asked for: lines of one
    // pixel stay one pixel wide.
    painter.scale(size.width() / natural.width(), size.height() / natural.height());
    Paint(document, painter, kDpi, kDpi, distribution);
  }
  return buffer.data();
}

namespace {

QSize PrintableArea(const QPrinter& printer) {
  // The layout's paint rectangle is the paper less its margins, in printer pixels.
  return printer.pageLayout().paintRectPixels(printer.resolution()).size();
}

}  // namespace

PaperFit DefaultPaperFit(const DocumentData& document, const QPrinter& printer) {
  const QSize page = PagePixels(document, printer.resolution());
  const QSize area = PrintableArea(printer);
  // TrueSize is chosen only when both width and height fit.
  return page.width() <= area.width() && page.height() <= area.height() ? PaperFit::TrueSize
                                                                        : PaperFit::FitToPage;
}

void PaintPageInArea(DocumentData& document, QPaintDevice& device, QSize area, int dpi,
                     PaperFit fit, DistributionPicture* distribution) {
  QPainter painter(&device);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QSize page = PagePixels(document, dpi);
  if (fit == PaperFit::FitToPage && !page.isEmpty() && !area.isEmpty()) {
    // The smaller ratio keeps proportions. For example, an area of 2400 x 3200 and a page of 4800
    // x 3200 give min(0.5, 1) = 0.5.
    const double scale = std::min(static_cast<double>(area.width()) / page.width(),
                                  static_cast<double>(area.height()) / page.height());
    painter.scale(scale, scale);
  }
  Paint(document, painter, dpi, dpi, distribution);
}

void PrintPage(DocumentData& document, QPrinter& printer, PaperFit fit,
               DistributionPicture* distribution) {
  // The printer's resolution serves both for sizing the page and for the surface.
  PaintPageInArea(document, printer, PrintableArea(printer), printer.resolution(), fit,
                  distribution);
}

}  // namespace tracemont
