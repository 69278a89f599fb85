#include "platform/magnifier.h"

#include <QPainter>

namespace tracemont {

void DrawMagnifier(QPainter& painter, const QImage& image, QPoint pixel, QPoint pointer, QSize size) {
  if (!image.rect().contains(pixel)) return;
  constexpr int kHalf = 7, kZoom = 8;
  const QRect source(pixel.x() - kHalf, pixel.y() - kHalf, 2 * kHalf + 1, 2 * kHalf + 1);
  const int side = source.width() * kZoom;
  QPoint where = pointer + QPoint(16, 16);
  if (where.x() + side > size.width()) where.setX(pointer.x() - 16 - side);
  if (where.y() + side > size.height()) where.setY(pointer.y() - 16 - side);
  const QRect target(where, QSize(side, side));
  painter.fillRect(target, Qt::white);
  painter.drawImage(target, image.copy(source));
  painter.setPen(Qt::black);
  painter.drawRect(target.adjusted(0, 0, -1, -1));
  painter.drawRect(QRect(where + QPoint(kHalf * kZoom, kHalf * kZoom), QSize(kZoom, kZoom)));
}

}  // namespace tracemont
