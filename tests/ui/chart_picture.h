// A chart drawn with QPainter, as office programs draw them: a box with
// outward ticks, labels 0..500 under the X axis and 0.0..0.8 left of the Y
// axis. For the reading of axes (a test and a benchmark).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace tracemont {

// The box spans x = 80 .. 80 + 100 * scale, y = 40 .. 40 + 90 * 4 * scale
// (pixel edges; the ticks' centres are at half pixels).
inline QImage DrawChart(int scale = 1) {
  QImage image(160 + 500 * scale, 120 + 360 * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setFont(QFont("Liberation Sans", 10 + scale));
  const int right = 80 + 500 * scale, bottom = 40 + 360 * scale;
  p.drawRect(80, 40, right - 80, bottom - 40);
  for (int i = 0; i <= 5; ++i) {
    const int x = 80 + 100 * scale * i;
    p.drawLine(x, bottom + 1, x, bottom + 6);
    p.drawText(QRect(x - 30, bottom + 10, 60, 30), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(100 * i));
  }
  for (int i = 0; i <= 4; ++i) {
    const int y = bottom - 90 * scale * i;
    p.drawLine(74, y, 79, y);
    p.drawText(QRect(10, y - 12, 58, 24), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(0.2 * i, 'f', 1));
  }
  // A curve through the box, which the reading has to leave alone.
  p.setPen(QPen(QColor(31, 119, 180), 2));
  for (int x = 81; x < right - 1; ++x)
    p.drawPoint(x, bottom - static_cast<int>((bottom - 40) *
                                             (0.5 + 0.4 * std::sin((x - 80) / (60.0 * scale)))));
  return image;
}

}  // namespace tracemont
