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

// Draws `pixels` enlarged into `target` (whole pixels, no smoothing),
// framed, with its middle pixel outlined in black and white so that it
// shows on any colour. The loupe of the plot view draws with it too.
void DrawEnlargedPixels(QPainter& painter, const QImage& pixels, const QRect& target);

}  // namespace tracemont
