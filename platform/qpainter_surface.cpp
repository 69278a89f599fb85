/*
 * Implements the plot's drawing surface on a QPainter. Plot coordinates are hundredths of an inch
 * with y up. toDevice_ maps them to device pixels with y down, and each drawing call converts its
 * points, sets the cached pen and brush, and draws. The constructor saves the painter state and
 * the destructor restores it. Pens, brushes and the resolved font are rebuilt only when the
 * requested one differs from the cached one. Gradients and pixel reads and writes build QImages by
 * hand; reading works only on an unscaled QImage device.
 */
#include "platform/qpainter_surface.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPolygon>
#include <QPolygonF>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/picture_loader.h"
#include "platform/qt_picture.h"

namespace tracemont {
namespace {

// Hatch patterns are 8 x 8 device pixels, one-pixel lines, like the system
// hatch brushes the drawing algorithms were written for.
constexpr int kHatchSize = 8;

// Used when a font record asks for height 0 ("any size"): 12 points.
constexpr qreal kDefaultEmHeightPlotUnits = 100.0 / 6.0;

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

// Keeps device coordinates inside int range whatever the plot coordinates.
int ToPixel(qreal v) {
  // A point far off the page, such as 1e12 pixels, becomes 2^30 instead of overflowing the int
  // conversion.
  constexpr qreal kLimit = 1 << 30;
  return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

bool HatchPixel(BrushStyle style, int x, int y) {
  // On the 8 x 8 tile, forward is (0,0)..(7,7) and back is (0,7)..(7,0). Cross takes row 0 and
  // column 0, which repeat as a grid every 8 pixels.
  const bool forward = x == y;                  // "\" going down to the right
  const bool back = x + y == kHatchSize - 1;   // "/" going up to the right
  switch (style) {
    case BrushStyle::ForwardDiagonal: return forward;
    case BrushStyle::BackDiagonal: return back;
    case BrushStyle::DiagonalCross: return forward || back;
    case BrushStyle::Cross: return x == 0 || y == 0;
    default: return false;
  }
}

QBrush MakeBrush(const Brush& brush) {
  switch (brush.style) {
    case BrushStyle::Null: return QBrush(Qt::NoBrush);
    case BrushStyle::Solid: return QBrush(ToQColor(brush.colour));
    case BrushStyle::DiagonalCross:
    case BrushStyle::BackDiagonal:
    case BrushStyle::ForwardDiagonal:
    case BrushStyle::Cross: break;
  }
  // A texture with transparent gaps, so hatches overlay what lies below.
  QImage tile(kHatchSize, kHatchSize, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  const QColor colour = ToQColor(brush.colour);
  for (int y = 0; y < kHatchSize; ++y) {
    for (int x = 0; x < kHatchSize; ++x) {
      if (HatchPixel(brush.style, x, y)) tile.setPixelColor(x, y, colour);
    }
  }
  // A QBrush made from an image is a texture tiled from the brush origin set in UseBrush.
  return QBrush(tile);
}

QPen MakePen(const Pen& pen, qreal unitsToPixels, bool antialiased) {
  if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
  QPen qpen(ToQColor(pen.colour));
  qreal width = 0;  // 0: Qt's cosmetic one-pixel pen
  if (pen.width > 0) {
    // Pen width is in plot units, so width 3 at 300 dpi is 9 pixels. Without antialiasing it is
    // rounded to whole pixels, and it is never under 1.
    width = pen.width * unitsToPixels;
    width = antialiased ? std::max<qreal>(1, width) : std::max<qreal>(1, std::round(width));
  }
  qpen.setWidthF(width);
  // Thin covers both the cosmetic 0 and a width of exactly 1.
  const bool thin = width <= 1;
  if (pen.style == PenStyle::Solid) {
    // Thin lines leave out their last pixel; wide ones get round ends and
    // joins so that polylines have no notches.
    qpen.setCapStyle(thin ? Qt::FlatCap : Qt::RoundCap);
    qpen.setJoinStyle(thin ? Qt::MiterJoin : Qt::RoundJoin);
    return qpen;
  }
  qpen.setCapStyle(Qt::FlatCap);
  if (!thin) {
    // Wide pens: Qt's patterns, which scale with the width.
    switch (pen.style) {
      case PenStyle::Dash: qpen.setStyle(Qt::DashLine); break;
      case PenStyle::Dot: qpen.setStyle(Qt::DotLine); break;
      case PenStyle::DashDot: qpen.setStyle(Qt::DashDotLine); break;
      // The default takes DashDotDot and any other non-solid style.
      default: qpen.setStyle(Qt::DashDotDotLine); break;
    }
    return qpen;
  }
  // Hairlines: pixel patterns of the classic cosmetic pens.
  switch (pen.style) {
    // Dash lengths count pen widths, which are pixels for these thin pens: 18 on, 6 off.
    case PenStyle::Dash: qpen.setDashPattern({18, 6}); break;
    case PenStyle::Dot: qpen.setDashPattern({3, 3}); break;
    case PenStyle::DashDot: qpen.setDashPattern({9, 6, 3, 6}); break;
    default: qpen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
  }
  return qpen;
}

// True for the four-point axis-parallel polygons that Region::AddRect makes.
bool IsAxisRect(const std::vector<Point>& p) {
  if (p.size() != 4) return false;
  // Both the horizontal-first and vertical-first corner orders match; for example,
  // (0,0),(10,0),(10,5),(0,5) starts horizontal.
  const bool startsHorizontal = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y &&
                                p[3].x == p[0].x;
  const bool startsVertical = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x &&
                              p[3].y == p[0].y;
  return startsHorizontal || startsVertical;
}

Rect BoundsOf(const std::vector<Point>& points) {
  // front() needs at least one point; both callers skip polygons under three.
  Rect r = Rect::At(points.front());
  for (const Point& p : points) r = r.Including(p);
  return r;
}

QFontMetricsF MetricsOn(const QFont& font, const QPaintDevice* device) {
  // Uses the device's metrics (for example a printer's resolution) when there is a device, else
  // the default.
  return device != nullptr ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

}  // namespace

QPainterSurface::QPainterSurface(QPainter& painter, int pixelsPerInchX, int pixelsPerInchY,
                                 bool printer, QPointF plotAtDeviceOrigin)
    : painter_(painter), ppiX_(pixelsPerInchX), ppiY_(pixelsPerInchY), printer_(printer) {
  // A zero resolution would leave the transform without an inverse.
  if (pixelsPerInchX <= 0 || pixelsPerInchY <= 0) {
    throw std::invalid_argument("QPainterSurface: the device resolution must be positive");
  }
  const qreal sx = ppiX_ / 100.0;
  const qreal sy = ppiY_ / 100.0;
  // Maps x to sx * (x - ox) and y to sy * (oy - y). At 100 dpi with an origin of (0, 1100), plot
  // (0, 1100) goes to device (0, 0) and plot (0, 0) goes to (0, 1100).
  toDevice_ = QTransform(sx, 0, 0, -sy, -plotAtDeviceOrigin.x() * sx, plotAtDeviceOrigin.y() * sy);
  toPlot_ = toDevice_.inverted();
  // On an inactive painter nothing is saved, the destructor restores nothing, and each drawing
  // call returns at once.
  if (!Ready()) return;
  painter_.save();
  savedPainterState_ = true;
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // Transparent mode leaves the gaps of hatches and patterned pens showing what lies beneath.
  painter_.setBackgroundMode(Qt::TransparentMode);
}

QPainterSurface::~QPainterSurface() {
  // Restores only what the constructor saved, and only while the painter is still active.
  if (savedPainterState_ && Ready()) painter_.restore();
}

bool QPainterSurface::Ready() const { return painter_.isActive(); }

QPointF QPainterSurface::DeviceF(Point plot) const { return toDevice_.map(QPointF(plot.x, plot.y)); }

QPoint QPainterSurface::DevicePixel(Point plot) const {
  const QPointF p = DeviceF(plot);
  return {ToPixel(p.x()), ToPixel(p.y())};
}

Point QPainterSurface::ToDevice(Point plot) const {
  const QPoint p = DevicePixel(plot);
  return {p.x(), p.y()};
}

QRect QPainterSurface::DeviceRect(const Rect& plot) const {
  const QPoint a = DevicePixel({plot.left, plot.top});
  const QPoint b = DevicePixel({plot.right, plot.bottom});
  // Ordered by min and abs because the y flip swaps top and bottom. At 100 dpi with an origin of
  // (0, 1100), plot top 1000 and bottom 900 become device y 100 to 200, giving height 100.
  return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
               std::abs(b.y() - a.y()));
}

QRect QPainterSurface::VisibleDeviceRect() const {
  const QPaintDevice* device = painter_.device();
  if (!Ready() || device == nullptr) return {};
  // Device pixels are the painter's own coordinates; undo any transform the
  // caller left on it to find the device edges in them.
  QRectF visible = painter_.worldTransform().inverted().mapRect(
      QRectF(0, 0, device->width(), device->height()));
  if (painter_.hasClipping()) visible = visible.intersected(painter_.clipBoundingRect());
  return visible.toAlignedRect();
}

Rect QPainterSurface::ClipBox() const {
  const QRectF plot = toPlot_.mapRect(QRectF(VisibleDeviceRect()));
  // QRectF's top is the smaller y, which is the lower edge in plot space.
  return {static_cast<int>(std::floor(plot.left())), static_cast<int>(std::ceil(plot.bottom())),
          static_cast<int>(std::ceil(plot.right())), static_cast<int>(std::floor(plot.top()))};
}

int QPainterSurface::DeviceLengthX(int plotUnits) const {
  if (plotUnits == 0) return 0;
  // Any nonzero length gives at least one pixel; for example, 1 unit at 72 dpi is 0.72, which
  // becomes 1.
  return std::max(1, ToPixel(std::abs(static_cast<qreal>(plotUnits)) * ppiX_ / 100.0));
}

int QPainterSurface::DeviceLengthY(int plotUnits) const {
  if (plotUnits == 0) return 0;
  return std::max(1, ToPixel(std::abs(static_cast<qreal>(plotUnits)) * ppiY_ / 100.0));
}

void QPainterSurface::UsePen(bool antialiased) {
  painter_.setRenderHint(QPainter::Antialiasing, antialiased);
  // The pen is rebuilt only when the pen or the antialias flag changes. Its width is scaled by the
  // x resolution alone.
  if (!builtPen_ || builtPen_->pen != CurrentPen() || builtPen_->antialiased != antialiased) {
    builtPen_ = BuiltPen{CurrentPen(), antialiased, MakePen(CurrentPen(), ppiX_ / 100.0, antialiased)};
  }
  painter_.setPen(builtPen_->qpen);
  // OutlineRect reads penVisible_ to decide whether to shrink the shape.
  penVisible_ = CurrentPen().style != PenStyle::Null;
}

void QPainterSurface::UseNoPen() {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setPen(Qt::NoPen);
  penVisible_ = false;
}

void QPainterSurface::UseBrush(const Brush& brush) {
  if (!builtBrush_ || builtBrush_->brush != brush) builtBrush_ = BuiltBrush{brush, MakeBrush(brush)};
  painter_.setBrush(builtBrush_->qbrush);
  // The origin is set on every use, so hatch tiles line up with BrushOrigin whatever drew before.
  painter_.setBrushOrigin(QPointF(BrushOrigin().x, BrushOrigin().y));
}

QRectF QPainterSurface::OutlineRect(const QRect& device) const {
  if (!penVisible_) return QRectF(device);
  // A visible non-antialiased pen makes drawRect cover width + 1 pixels. A 10 x 10 box is
  // therefore drawn as 9 x 9 and, with its outline, covers exactly 10 x 10.
  return QRectF(device.x(), device.y(), std::max(0, device.width() - 1),
                std::max(0, device.height() - 1));
}

void QPainterSurface::Polyline(std::span<const Point> points) {
  if (!Ready() || points.size() < 2) return;
  const bool smooth = SmoothLines();
  UsePen(smooth);
  painter_.setBrush(Qt::NoBrush);
  // Smooth lines keep fractional device points and are antialiased; otherwise points snap to whole
  // pixels.
  if (smooth) {
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(points.size()));
    for (const Point& p : points) line.append(DeviceF(p));
    painter_.drawPolyline(line);
    return;
  }
  QPolygon line;
  line.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) line.append(DevicePixel(p));
  painter_.drawPolyline(line);
}

void QPainterSurface::Polygon(std::span<const Point> points) {
  if (!Ready() || points.size() < 2) return;
  UsePen(false);
  UseBrush(CurrentBrush());
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const Point& p : points) polygon.append(DevicePixel(p));
  // With odd-even filling, the crossed parts of a self-crossing polygon stay empty.
  painter_.drawPolygon(polygon, Qt::OddEvenFill);
}

void QPainterSurface::Rectangle(const Rect& r) {
  if (!Ready()) return;
  UsePen(false);
  UseBrush(CurrentBrush());
  painter_.drawRect(OutlineRect(DeviceRect(r)));
}

void QPainterSurface::RoundRect(const Rect& r, int cornerWidth, int cornerHeight) {
  if (!Ready()) return;
  UsePen(false);
  UseBrush(CurrentBrush());
  // The corner sizes are the diameters of the corner ellipse.
  const qreal rx = std::abs(cornerWidth) * ppiX_ / 200.0;
  const qreal ry = std::abs(cornerHeight) * ppiY_ / 200.0;
  painter_.drawRoundedRect(OutlineRect(DeviceRect(r)), rx, ry, Qt::AbsoluteSize);
}

void QPainterSurface::Ellipse(const Rect& box) {
  if (!Ready()) return;
  UsePen(false);
  UseBrush(CurrentBrush());
  painter_.drawEllipse(OutlineRect(DeviceRect(box)));
}

void QPainterSurface::FillRegion(const Region& region, const Brush& brush) {
  if (!Ready() || brush.style == BrushStyle::Null) return;
  UseNoPen();
  UseBrush(brush);
  // Filling the parts one by one paints the same pixels as filling their
  // union (no blending, no anti-aliasing), without the cost of the union.
  for (const std::vector<Point>& polygon : region.polygons) {
    if (polygon.size() < 3) continue;
    if (IsAxisRect(polygon)) {
      // Axis rectangles are drawn with no pen, so they fill exactly their device rectangle.
      painter_.drawRect(DeviceRect(BoundsOf(polygon)));
      continue;
    }
    QPolygon device;
    device.reserve(static_cast<qsizetype>(polygon.size()));
    for (const Point& p : polygon) device.append(DevicePixel(p));
    painter_.drawPolygon(device, Qt::OddEvenFill);
  }
}

void QPainterSurface::FrameRegion(const Region& region, const Brush& brush, int w, int h) {
  if (!Ready() || brush.style == BrushStyle::Null) return;
  const int dx = DeviceLengthX(w);
  const int dy = DeviceLengthY(h);
  // Both frame widths being zero leaves nothing to draw.
  if (dx == 0 && dy == 0) return;

  std::vector<QRegion> parts;
  parts.reserve(region.polygons.size());
  for (const std::vector<Point>& polygon : region.polygons) {
    if (polygon.size() < 3) continue;
    if (IsAxisRect(polygon)) {
      parts.emplace_back(DeviceRect(BoundsOf(polygon)));
      continue;
    }
    QPolygon device;
    device.reserve(static_cast<qsizetype>(polygon.size()));
    for (const Point& p : polygon) device.append(DevicePixel(p));
    parts.emplace_back(device, Qt::OddEvenFill);
  }
  if (parts.empty()) return;
  // Unite pairwise, so that many small parts (marker boxes) stay cheap.
  while (parts.size() > 1) {
    std::vector<QRegion> merged;
    merged.reserve((parts.size() + 1) / 2);
    // Eight parts merge in three rounds, 8 to 4 to 2 to 1. Each union joins regions of similar
    // size instead of growing one large region part by part.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) merged.push_back(parts[i].united(parts[i + 1]));
    // An odd part out passes unchanged to the next round.
    if (parts.size() % 2 == 1) merged.push_back(parts.back());
    parts = std::move(merged);
  }
  const QRegion whole = parts.front();
  // What stays inside when the region is shifted by the frame width in each
  // direction is the interior; the rest is the border.
  const QRegion interior = whole.intersected(whole.translated(dx, 0))
                               .intersected(whole.translated(-dx, 0))
                               .intersected(whole.translated(0, dy))
                               .intersected(whole.translated(0, -dy));
  const QRegion frame = whole.subtracted(interior);

  UseNoPen();
  UseBrush(brush);
  // A QRegion iterates as disjoint rectangles, so each frame pixel is painted once.
  for (const QRect& r : frame) painter_.drawRect(r);
}

const QPainterSurface::ResolvedFont& QPainterSurface::CurrentResolvedFont() {
  const FontDescription& d = CurrentFont();
  // The cache is keyed by the whole description, so any changed field rebuilds the font.
  if (font_ && font_->description == d) return *font_;

  QFont font(QString::fromUtf8(d.face.data(), static_cast<qsizetype>(d.face.size())));
  // A weight of 0 or less means normal; other weights are clamped to Qt's 1..1000 scale.
  font.setWeight(d.weight <= 0 ? QFont::Normal
                               : static_cast<QFont::Weight>(std::clamp(d.weight, 1, 1000)));
  font.setItalic(d.italic != 0);
  font.setUnderline(d.underline != 0);
  font.setStrikeOut(d.strikeOut != 0);

  const QPaintDevice* device = painter_.device();
  const qreal sy = ppiY_ / 100.0;
  qreal emPixels = kDefaultEmHeightPlotUnits * sy;
  if (d.height < 0) {
    // A negative height is the em size itself; for example, -50 units at 300 dpi gives 150 pixels.
    emPixels = -static_cast<qreal>(d.height) * sy;
  } else if (d.height > 0) {
    // A positive height is the cell (ascent + descent); find the em size
    // that gives it in whatever face fontconfig picked.
    constexpr int kProbePixels = 256;
    QFont probe(font);
    probe.setPixelSize(kProbePixels);
    const QFontMetricsF pm = MetricsOn(probe, device);
    const qreal cellPerEm = (pm.ascent() + pm.descent()) / kProbePixels;
    // For example, a face whose ascent plus descent is 307.2 at the 256-pixel probe has 1.2 cells
    // per em. A height of 120 units at 100 dpi then gives a 100-pixel em.
    emPixels = d.height * sy / (cellPerEm > 0 ? cellPerEm : 1);
  }
  font.setPixelSize(std::max(1, ToPixel(emPixels)));

  if (d.width > 0) {
    // The record's width is the average character width.
    const qreal average = MetricsOn(font, device).averageCharWidth();
    if (average > 0) {
      // Stretch is a percentage; for example, a width of 10 units at 100 dpi is 10 pixels, and
      // over an average of 8 pixels gives 125.
      font.setStretch(std::clamp(ToPixel(100.0 * d.width * (ppiX_ / 100.0) / average), 1, 4000));
    }
  }

  const QFontMetricsF metrics = MetricsOn(font, device);
  // Ascent and descent come from the final font; Text uses them to align and TextExtent to measure
  // height.
  font_ = ResolvedFont{d, font, metrics.ascent(), metrics.descent()};
  return *font_;
}

void QPainterSurface::Text(Point at, std::string_view utf8, HAlign h, VAlign v) {
  if (!Ready() || utf8.empty()) return;
  const ResolvedFont& resolved = CurrentResolvedFont();
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const qreal width = MetricsOn(resolved.font, painter_.device()).horizontalAdvance(text);

  // Offsets from the anchor in the text's own (possibly rotated) frame.
  qreal x = 0;
  if (h == HAlign::Centre) x = -width / 2;
  if (h == HAlign::Right) x = -width;
  qreal baseline = 0;
  // Top moves the baseline down by the ascent so the text's top lies at the anchor, and Bottom
  // moves it up by the descent. Both are rounded to whole pixels.
  if (v == VAlign::Top) baseline = std::round(resolved.ascent);
  if (v == VAlign::Bottom) baseline = -std::round(resolved.descent);

  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  // Offsets and rotation apply about the anchor, snapped to a whole pixel.
  painter_.translate(QPointF(DevicePixel(at)));
  // Escapement turns counter-clockwise as seen; device y points down.
  if (CurrentFont().escapement != 0) painter_.rotate(-CurrentFont().escapement / 10.0);
  if (!TransparentText()) {
    // The opaque background spans the advance width and the full cell from the top of the ascent
    // to the bottom of the descent.
    painter_.fillRect(QRectF(x, baseline - resolved.ascent, width, resolved.ascent + resolved.descent),
                      ToQColor(TextBackground()));
  }
  painter_.setFont(resolved.font);
  painter_.setPen(QPen(ToQColor(TextColour())));
  painter_.drawText(QPointF(x, baseline), text);
  painter_.restore();
}

Size QPainterSurface::TextExtent(std::string_view utf8) {
  const ResolvedFont& resolved = CurrentResolvedFont();
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const qreal width = MetricsOn(resolved.font, painter_.device()).horizontalAdvance(text);
  // Back to plot units; for example, 150 pixels at 300 dpi gives 50 units.
  return {ToPixel(width * 100.0 / ppiX_),
          ToPixel((resolved.ascent + resolved.descent) * 100.0 / ppiY_)};
}

void QPainterSurface::GradientTriangle(const GradientVertex& a, const GradientVertex& b,
                                       const GradientVertex& c) {
  if (!Ready()) return;
  const QPointF p[3] = {DeviceF(a.at), DeviceF(b.at), DeviceF(c.at)};
  const Colour colour[3] = {a.colour, b.colour, c.colour};
  // Twice the signed area. Dividing the weights by it makes them correct for either vertex order.
  const qreal area = (p[1].x() - p[0].x()) * (p[2].y() - p[0].y()) -
                     (p[2].x() - p[0].x()) * (p[1].y() - p[0].y());
  // A zero-area triangle has no interior and would divide by zero.
  if (std::abs(area) < 1e-9) return;

  const QRectF bounds = QPolygonF({p[0], p[1], p[2]}).boundingRect();
  // QRect's point form includes its bottom-right corner, hence the -1: bounds 0.2 to 3.7 give
  // pixels 0 to 3. Clipping to the visible area keeps a large off-screen triangle from allocating
  // a large image.
  const QRect pixels =
      QRect(QPoint(ToPixel(std::floor(bounds.left())), ToPixel(std::floor(bounds.top()))),
            QPoint(ToPixel(std::ceil(bounds.right())) - 1, ToPixel(std::ceil(bounds.bottom())) - 1))
          .intersected(VisibleDeviceRect());
  if (pixels.isEmpty()) return;

  // Rasterise into a transparent image: each pixel centre inside the
  // triangle gets the vertex colours mixed by its barycentric weights.
  QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  constexpr qreal kEdgeTolerance = 1e-9;
  for (int row = 0; row < pixels.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    const qreal y = pixels.top() + row + 0.5;
    for (int col = 0; col < pixels.width(); ++col) {
      const qreal x = pixels.left() + col + 0.5;
      // w0 is the area of the sub-triangle opposite vertex 0 over the whole area, so it is 1 at p0
      // and 0 on the far edge.
      const qreal w0 = ((p[1].x() - x) * (p[2].y() - y) - (p[2].x() - x) * (p[1].y() - y)) / area;
      const qreal w1 = ((p[2].x() - x) * (p[0].y() - y) - (p[0].x() - x) * (p[2].y() - y)) / area;
      const qreal w2 = 1 - w0 - w1;
      // The tolerance keeps centres lying exactly on an edge, so triangles sharing that edge leave
      // no gap.
      if (w0 < -kEdgeTolerance || w1 < -kEdgeTolerance || w2 < -kEdgeTolerance) continue;
      const auto mix = [&](int (*channel)(Colour)) {
        const qreal value = w0 * channel(colour[0]) + w1 * channel(colour[1]) + w2 * channel(colour[2]);
        return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
      };
      line[col] = qRgb(mix(RedOf), mix(GreenOf), mix(BlueOf));
    }
  }
  painter_.drawImage(pixels.topLeft(), image);
}

void QPainterSurface::GradientRect(const Rect& r, const std::array<Colour, 4>& corners) {
  if (!Ready()) return;
  const QRect box = DeviceRect(r.Normalized());
  if (box.width() <= 0 || box.height() <= 0) return;
  // Only the visible part is computed, but u and v are measured over the whole box, so colours do
  // not shift when it is clipped.
  const QRect pixels = box.intersected(VisibleDeviceRect());
  if (pixels.isEmpty()) return;
  QImage image(pixels.size(), QImage::Format_RGB32);
  const auto channel = [&](int (*of)(Colour), double u, double v) {
    // Bilinear mix with corners 0 to 3 at device top-left, top-right, bottom-right and
    // bottom-left, since v grows downward from box.top.
    const double value = (1 - u) * (1 - v) * of(corners[0]) + u * (1 - v) * of(corners[1]) + u * v * of(corners[2]) +
                         (1 - u) * v * of(corners[3]);
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
  };
  for (int row = 0; row < pixels.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    // Sampling at pixel centres: the first row of a 10-high box has v = 0.05.
    const double v = (pixels.top() + row + 0.5 - box.top()) / box.height();
    for (int col = 0; col < pixels.width(); ++col) {
      const double u = (pixels.left() + col + 0.5 - box.left()) / box.width();
      line[col] = qRgb(channel(RedOf, u, v), channel(GreenOf, u, v), channel(BlueOf, u, v));
    }
  }
  painter_.drawImage(pixels.topLeft(), image);
}

QImage* QPainterSurface::PaintedImage(QPoint& shift) const {
  QPaintDevice* device = painter_.device();
  if (!Ready() || device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QTransform& t = painter_.worldTransform();
  // Pixels can be read only while painter units are image pixels: no scaling and no high-DPI
  // ratio. A pure translation is allowed and returned as shift.
  if (image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate) return nullptr;
  shift = QPoint(ToPixel(t.dx()), ToPixel(t.dy()));
  return image;
}

std::optional<PixelBuffer> QPainterSurface::ReadPixels(const Rect& area) {
  QPoint shift;
  const QImage* image = PaintedImage(shift);
  if (image == nullptr) return std::nullopt;
  // Clipped to the visible area and to the image's bounds, both in painter coordinates.
  const QRect pixels = DeviceRect(area.Normalized())
                           .intersected(VisibleDeviceRect())
                           .intersected(image->rect().translated(-shift));
  if (pixels.isEmpty()) return std::nullopt;
  // The copy is taken in image coordinates, while origin keeps painter coordinates for
  // WritePixels.
  PixelBuffer buffer = ToPixelBuffer(image->copy(pixels.translated(shift)));
  buffer.origin = {pixels.left(), pixels.top()};
  return buffer;
}

void QPainterSurface::WritePixels(const PixelBuffer& buffer) {
  if (!Ready() || buffer.IsEmpty()) return;
  painter_.save();
  // Source mode replaces pixels instead of blending, so a buffer read earlier puts back exactly
  // what was there.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(QPoint(buffer.origin.x, buffer.origin.y), ToImage(buffer));
  painter_.restore();
}

void QPainterSurface::DrawPicture(const Picture& picture, const Rect& dest) {
  if (!Ready()) return;
  // Only a QtPicture can be drawn here; any other Picture draws nothing.
  const auto* qtPicture = dynamic_cast<const QtPicture*>(&picture);
  if (qtPicture == nullptr || qtPicture->Image().isNull()) return;
  const QRect target = DeviceRect(dest);
  if (target.isEmpty()) return;
  painter_.drawImage(target, qtPicture->Image());
}

void QPainterSurface::DrawPicturePart(const Picture& picture, const Rect& dest, int sx, int sy,
                                      int sw, int sh) {
  if (!Ready()) return;
  const auto* qtPicture = dynamic_cast<const QtPicture*>(&picture);
  if (qtPicture == nullptr || qtPicture->Image().isNull() || sw <= 0 || sh <= 0) return;
  const QRect target = DeviceRect(dest);
  if (target.isEmpty()) return;
  // The source rectangle is in the picture's pixels, and drawImage scales it onto the target.
  painter_.drawImage(target, qtPicture->Image(), QRect(sx, sy, sw, sh));
}

}  // namespace tracemont
