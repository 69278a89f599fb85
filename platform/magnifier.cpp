/*
 * Draws a loupe beside the pointer. DrawMagnifier cuts a 15 by 15 square centred on the picked
 * pixel and places a box eight times larger near the pointer. It then hands the square to
 * DrawEnlargedPixels, which paints it without smoothing and frames the middle pixel.
 */
#include "platform/magnifier.h"

#include <QPainter>
#include <algorithm>

namespace tracemont {

void DrawMagnifier(QPainter& painter, const QImage& image, QPoint pixel, QPoint pointer, QSize size) {
  if (!image.rect().contains(pixel)) return;
  constexpr int kHalf = 7, kZoom = 8;
  const QRect source(pixel.x() - kHalf, pixel.y() - kHalf, 2 * kHalf + 1, 2 * kHalf + 1);
  const int side = source.width() * kZoom;
  QPoint where = pointer + QPoint(16, 16);
  // The box is 15 * 8 = 120 pixels a side. If it would pass the widget's right edge it moves to
  // the pointer's left, and the bottom edge is handled the same way.
  if (where.x() + side > size.width()) where.setX(pointer.x() - 16 - side);
  if (where.y() + side > size.height()) where.setY(pointer.y() - 16 - side);
  const QRect target(where, QSize(side, side));
  painter.fillRect(target, Qt::white);
  DrawEnlargedPixels(painter, image.copy(source), target);
}

void DrawEnlargedPixels(QPainter& painter, const QImage& pixels, const QRect& target) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, pixels);
  // Whole-pixel enlargement, for example 120 / 15 = 8; max keeps an empty image from dividing by
  // zero.
  const int zoom = target.width() / std::max(1, pixels.width());
  const QRect middle(target.left() + (pixels.width() / 2) * zoom,
                     target.top() + (pixels.height() / 2) * zoom, zoom, zoom);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(middle.adjusted(-1, -1, 0, 0));
  painter.drawRect(target.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(Qt::white, 1));
  painter.drawRect(middle.adjusted(-2, -2, 1, 1));
  painter.restore();
}

}  // namespace tracemont
