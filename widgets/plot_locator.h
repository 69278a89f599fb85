// Where a window shows the plot, so that a dialog whose results appear on
// the plot at once (the fitting wizard's preview) opens beside it, not over
// it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tracemont {

class PlotLocator {
 public:
  virtual ~PlotLocator() = default;
  // The visible part of the plot area inside the axes, screen coordinates;
  // empty when none of it is visible.
  virtual QRect PlotAreaOnScreen() const = 0;
  // The visible part of the box around the selected points (what a fit
  // works on and where its preview is drawn), screen coordinates; empty
  // when no point is selected or none is visible.
  virtual QRect SelectionOnScreen() const = 0;
};

// The top-left corner for a window of `size` inside `screen` that covers
// nothing of `keep` where it can, and then as little of `rather` as it can;
// beside the rectangles (right, left, below, above, in that preference) and
// always inside the screen as far as the size allows.
QPoint PlaceBeside(QSize size, const QRect& screen, const QRect& keep, const QRect& rather);

// Moves the top-level `dialog` (its size already set) beside the plot of
// the window it belongs to. Left where it is when no window among its
// parents shows a plot.
void MoveBesidePlot(QWidget& dialog);

}  // namespace tracemont
