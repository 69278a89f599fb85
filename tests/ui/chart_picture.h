// A chart drawn with QPainter: a box with outward ticks, labels 0..500
// under the X axis and 0.0..0.8 left of the Y axis; or as office programs
// draw one: light grey axes and grid lines at the labels, no ticks, grey
// text; with `rowsOnly`, as office programs draw a scatter chart now: only
// the horizontal grid lines and the X axis, no vertical line at all. For
// the reading of axes (tests and a benchmark).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>

namespace tracemont {

// The box spans x = 80 .. 80 + 500 * scale, y = 40 .. 40 + 360 * scale
// (pixel edges; the ticks' centres are at half pixels).
inline QImage DrawChart(int scale = 1, bool office = false, bool rowsOnly = false) {
  QImage image(160 + 500 * scale, 120 + 360 * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  const QColor line = office ? QColor(0xB3, 0xB3, 0xB3) : QColor(Qt::black);
  const QColor grid(0xD9, 0xD9, 0xD9);
  const QColor text = office ? QColor(0x59, 0x59, 0x59) : QColor(Qt::black);
  p.setFont(QFont("Liberation Sans", 10 + scale));
  const int right = 80 + 500 * scale, bottom = 40 + 360 * scale;
  for (int i = 0; i <= 5; ++i) {
    const int x = 80 + 100 * scale * i;
    p.setPen(office ? grid : line);
    if (!office)
      p.drawLine(x, bottom + 1, x, bottom + 6);
    else if (i > 0 && !rowsOnly)
      p.drawLine(x, 40, x, bottom);
    p.setPen(text);
    p.drawText(QRect(x - 30, bottom + 10, 60, 30), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(100 * i));
  }
  for (int i = 0; i <= 4; ++i) {
    const int y = bottom - 90 * scale * i;
    p.setPen(office ? grid : line);
    if (!office)
      p.drawLine(74, y, 79, y);
    else if (i > 0)
      p.drawLine(80, y, right, y);
    p.setPen(text);
    p.drawText(QRect(10, y - 12, 58, 24), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(0.2 * i, 'f', 1));
  }
  // The axes: a box, or the two lines of an office chart.
  p.setPen(line);
  if (office) {
    p.drawLine(80, bottom, right, bottom);
    if (!rowsOnly) p.drawLine(80, 40, 80, bottom);
  } else {
    p.drawRect(80, 40, right - 80, bottom - 40);
  }
  // A curve through the box, which the reading has to leave alone.
  p.setPen(QPen(QColor(31, 119, 180), 2));
  for (int x = 81; x < right - 1; ++x)
    p.drawPoint(x, bottom - static_cast<int>((bottom - 40) *
                                             (0.5 + 0.4 * std::sin((x - 80) / (60.0 * scale)))));
  return image;
}

}  // namespace tracemont
