// The magnified view of the pixels round the pointer that colour pickers
// show, placed beside the pointer and kept inside the widget.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>

class QPainter;

namespace tracemont {

// Draws the pixels of `image` round `pixel` (15 x 15, 8 times enlarged)
// near `pointer` (widget coordinates) inside a widget of `size`, with the
// pixel under the pointer framed.
void DrawMagnifier(QPainter& painter, const QImage& image, QPoint pixel, QPoint pointer, QSize size);

}  // namespace tracemont
