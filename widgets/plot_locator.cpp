/*
 * Chooses where a dialog opens so that it covers the selected points, and then the plot, as little
 * as possible. MoveBesidePlot climbs from the dialog's parent, window by window, to the first
 * window that is a PlotLocator or holds one. It passes the plot, the selection padded by kGap and
 * the screen's available area to PlaceBeside. PlaceBeside tries spots beside each rectangle and in
 * the screen's corners, clamps each spot into the screen, and keeps the cheapest.
 */
#include "widgets/plot_locator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tracemont {
namespace {

// Room for a window manager's frame around the dialog's own size.
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 32;
// Space left between the dialog and what it keeps clear of.
constexpr int kGap = 8;

// The area comes out as long long because width times height can exceed int.
long long Overlap(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

// When the window is larger than the screen, max wins and the window is pinned to the top or left
// edge. For a screen of 0..1919, a width of 400 and an x of 1800, min gives 1520.
QPoint Clamped(QPoint at, QSize size, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(at.x(), screen.right() + 1 - size.width()));
  const int y = std::max(screen.top(), std::min(at.y(), screen.bottom() + 1 - size.height()));
  return {x, y};
}

PlotLocator* LocatorAmong(QWidget& window) {
  if (auto* locator = dynamic_cast<PlotLocator*>(&window)) return locator;
  for (QWidget* child : window.findChildren<QWidget*>())
    if (auto* locator = dynamic_cast<PlotLocator*>(child)) return locator;
  return nullptr;
}

}  // namespace

QPoint PlaceBeside(QSize size, const QRect& screen, const QRect& keep, const QRect& rather) {
  const QSize outer = size + QSize(kFrameWidth, kFrameHeight);
  std::vector<QPoint> candidates;
  // Plot-side spots come first, so they win ties.
  for (const QRect& r : {rather, keep}) {
    if (r.isEmpty()) continue;
    // The order is right, then left, then below, then above, each kGap away.
    candidates.push_back({r.right() + 1 + kGap, r.top()});
    candidates.push_back({r.left() - kGap - outer.width(), r.top()});
    candidates.push_back({r.left(), r.bottom() + 1 + kGap});
    candidates.push_back({r.left(), r.top() - kGap - outer.height()});
  }
  // The screen's corners, when nothing beside the rectangles is free.
  candidates.push_back({screen.right(), screen.bottom()});
  candidates.push_back({screen.left(), screen.bottom()});
  candidates.push_back({screen.right(), screen.top()});
  candidates.push_back(screen.topLeft());
  QPoint best = Clamped(candidates.front(), outer, screen);
  // The value -1 means no candidate yet. The pair compares the overlap with keep first, so any
  // spot that covers less of keep beats one that covers less of rather.
  std::pair<long long, long long> bestCost{-1, -1};
  for (const QPoint& candidate : candidates) {
    const QPoint at = Clamped(candidate, outer, screen);
    const QRect placed(at, outer);
    const std::pair<long long, long long> cost{Overlap(placed, keep), Overlap(placed, rather)};
    // Strict less-than keeps the earliest of equally costly spots.
    if (bestCost.first < 0 || cost < bestCost) {
      best = at;
      bestCost = cost;
    }
  }
  return best;
}

void MoveBesidePlot(QWidget& dialog) {
  PlotLocator* locator = nullptr;
  // Each step moves to the parent of the current top-level window, so windows that own the owner
  // are searched as well.
  for (QWidget* w = dialog.parentWidget(); w && !locator; w = w->window()->parentWidget())
    locator = LocatorAmong(*w->window());
  if (!locator) return;
  const QRect plot = locator->PlotAreaOnScreen();
  QRect selection = locator->SelectionOnScreen();
  if (!selection.isEmpty()) selection.adjust(-kGap, -kGap, kGap, kGap);
  QScreen* screen =
      dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (!screen || (plot.isEmpty() && selection.isEmpty())) return;
  // The size it will show at: a page may ask for more than it was given.
  const QSize size = dialog.size().expandedTo(dialog.minimumSizeHint());
  dialog.move(PlaceBeside(size, screen->availableGeometry(), selection, plot));
}

}  // namespace tracemont
