// CVeskView: the scrolling view of the page. It paints the page, its grid
// and every item's cached picture, marks the selected item with a tracker
// (a frame with eight handles to resize it; dragging its inside moves or
// copies it, also to other programs), shows the pointer's position in
// millimetres, hosts the object edited in place, and asks the frame for
// the context menus and for what was dropped.
#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <cstdint>

#include "vesk/vesk_doc.h"

class QMimeData;
class QWindow;

namespace vesk {

// Where a page point lies on an item's tracker.
enum class TrackerHit {
  None,
  Inside,
  TopLeft,
  Top,
  TopRight,
  Right,
  BottomRight,
  Bottom,
  BottomLeft,
  Left
};

// The tracker's handle (or inside) at viewport pixel `at` of an item drawn
// in `rect` (pixels), with handles of `handle` pixels.
TrackerHit HitTracker(const QRect& rect, QPoint at, int handle);
// The rectangle after dragging `hit` by `delta` pixels; never smaller than
// `minimum` on a side (the opposite edges stay put).
QRect DragTracker(const QRect& rect, TrackerHit hit, QPoint delta, int minimum);

class CVeskView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit CVeskView(CVeskDoc& doc, QWidget* parent = nullptr);
  ~CVeskView() override;

  CRectItem* Selected() const;
  void Select(CRectItem* item);
  bool GridShown() const { return grid_; }
  void SetGridShown(bool on);
  // The series the last "Add Points" made (0 before any).
  std::int32_t LastSeries() const { return lastSeries_; }
  void SetLastSeries(std::int32_t id) { lastSeries_ = id; }

  // Pixels per inch of the view.
  int Dpi() const;
  // Viewport pixel of a page point (logical units, y down), and back.
  QPoint ToViewport(QPoint page) const;
  QPoint ToPage(QPoint viewport) const;
  QRect ViewportRect(const QRect& page) const;

  // The show verb: in place where windows of other programs can hold the
  // object (X11), otherwise in the object's own window. False with the
  // reason when neither works.
  bool Activate(CRectItem& item, QString* error);
  // Opens the object in its own window.
  bool OpenItem(CRectItem& item, QString* error);
  // Ends in-place editing (nothing when none).
  void Deactivate();
  CRectItem* InPlaceItem() const;
  // The window the in-place object lives in (null when none).
  QWidget* InPlaceSite() const { return siteBox_; }

  // Paints the page and its items for printing (no grid, no tracker) on a
  // painter whose unit is a device pixel at `dpi`.
  static void PaintForPrinter(QPainter& painter, const CVeskDoc& doc, int dpi);

 signals:
  void SelectionChanged();
  // " X %d, Y %d" of the pointer in millimetres.
  void PositionText(const QString& text);
  // The right button: over `item` (null: an empty place at `page`).
  void ContextMenuRequested(QPoint globalPos, CRectItem* item, QPoint page);
  // Something was dropped at `page` that is not an item of this view.
  void Dropped(const QMimeData& data, QPoint page, bool link);
  // .vsk documents were dropped.
  void ContainersDropped(const QStringList& paths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateScrollBars();
  void PlaceSite();
  void StartDrag(CRectItem& item);
  const QPixmap& PictureOf(const CRectItem& item, QSize size);
  int HandleSize() const;

  CVeskDoc& doc_;
  QPointer<CRectItem> selected_;
  bool grid_ = false;
  std::int32_t lastSeries_ = 0;
  // The tracker being dragged.
  TrackerHit dragHit_ = TrackerHit::None;
  QPoint pressAt_;
  QRect dragRect_;
  bool dragging_ = false;
  // A drag of an item that started in this view and ended in it.
  QPointer<CRectItem> dragItem_;
  QPoint dragOffset_;
  bool droppedHere_ = false;
  // In-place editing.
  QPointer<CRectItem> inPlace_;
  QWindow* site_ = nullptr;
  QWidget* siteBox_ = nullptr;
  // The pictures drawn at their last size.
  struct CachedPicture {
    QByteArray svg;
    QPixmap pixmap;
  };
  QHash<const CRectItem*, CachedPicture> pictures_;
};

}  // namespace vesk
