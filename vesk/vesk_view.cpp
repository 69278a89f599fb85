/*
 * Draws the document's page and its items, and turns mouse, key and drag-and-drop input into
 * selection, moving, resizing and activation of items. Page coordinates are logical units at 100
 * per inch; ToViewport and ToPage scale them by the view's DPI and subtract or add the scroll bar
 * values. Painting takes each item's SVG picture through a per-item pixmap cache, or draws a
 * placeholder, then hatches items that are open or unavailable and draws the selection tracker. A
 * press records which tracker part was grabbed. Later moves either start drag-and-drop (the inside
 * was grabbed) or reshape dragRect_ (a handle was grabbed), and the release writes the result back
 * to the item. A double click activates an item: in place, inside a child window container on X11,
 * and in its own window otherwise.
 */
#include "vesk/vesk_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "vesk/item_transfer.h"

namespace vesk {
namespace {

// Grid lines: every centimetre (39.37 logical units), grey, one pixel.
constexpr double kGridStep = 39.37;
const QColor kGridColour(128, 128, 128);
// The object edited in place brings its menu and tool bars into its window:
// the window grows by about their size, so that the object's view keeps
// about the item's, and is never smaller than they need.
constexpr QSize kSiteChrome(340, 64);
constexpr QSize kSmallestSite(640, 480);

// The brush outside the page: a pattern aligned to 8-pixel multiples of the
// page origin.
QBrush OutsideBrush() {
  // An 8 by 8 grey tile whose darker dots repeat every 8 pixels.
  QPixmap tile(8, 8);
  tile.fill(QColor(160, 160, 160));
  QPainter p(&tile);
  p.setPen(QColor(128, 128, 128));
  // For i = 0, 2, 4 and 6 this draws (i, i) and ((i + 4) % 8, i), so the even rows get two dots
  // four pixels apart, e.g. (2, 2) and (6, 2).
  for (int i = 0; i < 8; i += 2) {
    p.drawPoint(i, i);
    p.drawPoint((i + 4) % 8, i);
  }
  return QBrush(tile);
}

// The eight handles of a tracker drawn round `r`, in TrackerHit order from
// TopLeft.
std::array<QRect, 8> Handles(const QRect& r, int size) {
  // x0 is flush with the left edge, x1 is centred and x2 ends on the right edge. For left 10,
  // width 100 (right 109) and size 7: x1 = 59 - 3 = 56 and x2 = 103, covering 103 to 109.
  const int x0 = r.left(), x1 = r.center().x() - size / 2, x2 = r.right() - size + 1;
  const int y0 = r.top(), y1 = r.center().y() - size / 2, y2 = r.bottom() - size + 1;
  const QSize s(size, size);
  // Clockwise from the top left corner; HitTracker depends on this order matching the TrackerHit
  // values that follow TopLeft.
  return {QRect(QPoint(x0, y0), s), QRect(QPoint(x1, y0), s), QRect(QPoint(x2, y0), s),
          QRect(QPoint(x2, y1), s), QRect(QPoint(x2, y2), s), QRect(QPoint(x1, y2), s),
          QRect(QPoint(x0, y2), s), QRect(QPoint(x0, y1), s)};
}

void DrawTracker(QPainter& p, const QRect& r, int handle) {
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::black, 1, Qt::DotLine));
  // Shrunk by one pixel so that the one-pixel outline stays inside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  for (const QRect& h : Handles(r, handle)) p.fillRect(h, Qt::black);
  p.restore();
}

// An item that its own window is editing, or whose server is gone: hatched
// over its picture, with a word on why.
void DrawState(QPainter& p, const QRect& r, const CRectItem& item) {
  // Nothing is drawn for an item that is neither open nor unavailable; when both are true, the
  // unavailable colour and text take precedence.
  if (!item.Open() && !item.Unavailable()) return;
  p.save();
  p.fillRect(r, QBrush(item.Unavailable() ? QColor(160, 0, 0, 150) : QColor(0, 0, 0, 130),
                       Qt::BDiagPattern));
  if (item.Unavailable()) {
    const QString text = QObject::tr("Unavailable: the object's server has ended");
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    // The wrapped text's bounds, padded 6 by 4 pixels and filled with near-opaque white so the
    // text reads over the hatching.
    const QRect box = p.fontMetrics()
                          .boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap, text)
                          .adjusted(-6, -4, 6, 4);
    p.fillRect(box, QColor(255, 255, 255, 220));
    p.setPen(QColor(160, 0, 0));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, text);
  }
  p.restore();
}

void DrawPlaceholder(QPainter& p, const QRect& r, const CRectItem& item) {
  p.save();
  p.fillRect(r, QColor(235, 235, 235));
  p.setPen(Qt::darkGray);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, item.ProgId());
  p.restore();
}

}  // namespace

// Handles are tested before the body, so a handle that lies inside the rectangle counts as that
// handle. On a small rectangle with overlapping handles, the first one in clockwise order wins.
TrackerHit HitTracker(const QRect& rect, QPoint at, int handle) {
  const std::array<QRect, 8> handles = Handles(rect, handle);
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (handles[i].contains(at))
      return static_cast<TrackerHit>(static_cast<int>(TrackerHit::TopLeft) + i);
  return rect.contains(at) ? TrackerHit::Inside : TrackerHit::None;
}

QRect DragTracker(const QRect& rect, TrackerHit hit, QPoint delta, int minimum) {
  // Right and bottom are made exclusive so that widths are plain differences.
  int left = rect.left(), top = rect.top(), right = rect.right() + 1, bottom = rect.bottom() + 1;
  const bool movesLeft =
      hit == TrackerHit::TopLeft || hit == TrackerHit::Left || hit == TrackerHit::BottomLeft;
  const bool movesRight =
      hit == TrackerHit::TopRight || hit == TrackerHit::Right || hit == TrackerHit::BottomRight;
  const bool movesTop =
      hit == TrackerHit::TopLeft || hit == TrackerHit::Top || hit == TrackerHit::TopRight;
  const bool movesBottom =
      hit == TrackerHit::BottomLeft || hit == TrackerHit::Bottom || hit == TrackerHit::BottomRight;
  // The body moves the rectangle whole, keeping its size.
  if (hit == TrackerHit::Inside) return rect.translated(delta);
  // Each edge stops `minimum` short of the opposite one. With left 0, exclusive right 100 and
  // minimum 14, a Left drag of +95 gives min(95, 86) = 86, a width of 14.
  if (movesLeft) left = std::min(left + delta.x(), right - minimum);
  if (movesRight) right = std::max(right + delta.x(), left + minimum);
  if (movesTop) top = std::min(top + delta.y(), bottom - minimum);
  if (movesBottom) bottom = std::max(bottom + delta.y(), top + minimum);
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

CVeskView::CVeskView(CVeskDoc& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc) {
  setAcceptDrops(true);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  // Runs on every document change, so cached pictures, the in-place site and the screen follow
  // deletions, moves and state changes.
  connect(&doc_, &CVeskDoc::Changed, this, [this] {
    // Items deleted meanwhile leave no pictures behind.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
      if (doc_.Holds(it.key()))
        ++it;
      else
        it = pictures_.erase(it);
    }
    // The in-place item has stopped being in place on its own side, so the site window is torn
    // down here.
    if (inPlace_ && !inPlace_->InPlace()) Deactivate();
    PlaceSite();
    viewport()->update();
  });
  UpdateScrollBars();
}

// Ends any in-place session and deletes its container window along with the view.
CVeskView::~CVeskView() { Deactivate(); }

// The floor of 24 keeps the logical-to-pixel scale away from zero.
int CVeskView::Dpi() const { return std::max(24, logicalDpiX()); }

int CVeskView::HandleSize() const { return 7; }

// At 96 DPI with no scrolling, page x 250 maps to 240 pixels.
QPoint CVeskView::ToViewport(QPoint page) const {
  return {static_cast<int>(std::lround(page.x() * Dpi() / 100.0)) - horizontalScrollBar()->value(),
          static_cast<int>(std::lround(page.y() * Dpi() / 100.0)) - verticalScrollBar()->value()};
}

// Floor maps each pixel to the logical unit it lies in. At 96 DPI, pixel 240 gives 250 and pixel
// 241 gives floor(251.04) = 251.
QPoint CVeskView::ToPage(QPoint viewport) const {
  return {
      static_cast<int>(std::floor((viewport.x() + horizontalScrollBar()->value()) * 100.0 / Dpi())),
      static_cast<int>(std::floor((viewport.y() + verticalScrollBar()->value()) * 100.0 / Dpi()))};
}

// The far corner is converted from the exclusive corner and then made inclusive again, so abutting
// items stay abutting after rounding.
QRect CVeskView::ViewportRect(const QRect& page) const {
  const QPoint a = ToViewport(page.topLeft());
  const QPoint b = ToViewport(page.topLeft() + QPoint(page.width(), page.height()));
  return QRect(a, b - QPoint(1, 1));
}

void CVeskView::UpdateScrollBars() {
  // The page in pixels plus a 20-pixel margin. The range is the overflow past the viewport, and 0
  // when the page fits.
  const int width = CVeskDoc::kPageWidth * Dpi() / 100 + 20;
  const int height = CVeskDoc::kPageHeight * Dpi() / 100 + 20;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void CVeskView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// The deltas are ignored because ToViewport reads the scroll bar values directly; only the site
// and the picture need refreshing.
void CVeskView::scrollContentsBy(int, int) {
  PlaceSite();
  viewport()->update();
}

// Null when nothing is selected, when the selected item has been destroyed, or when the document
// no longer holds it.
CRectItem* CVeskView::Selected() const {
  return selected_ && doc_.Holds(selected_) ? selected_.data() : nullptr;
}

void CVeskView::Select(CRectItem* item) {
  // Compared with Selected() so that SelectionChanged is emitted only on a real change, including
  // a change away from a stale item.
  if (item == Selected()) return;
  selected_ = item;
  viewport()->update();
  emit SelectionChanged();
}

void CVeskView::SetGridShown(bool on) {
  grid_ = on;
  viewport()->update();
}

// The cache is keyed by the item's address. It re-renders only when the size or the SVG bytes
// differ. An invalid SVG leaves a null pixmap, which callers take as the cue to draw a
// placeholder, and it is not parsed again until the bytes or the size change.
const QPixmap& CVeskView::PictureOf(const CRectItem& item, QSize size) {
  CachedPicture& cached = pictures_[&item];
  const QByteArray& svg = item.Record().client.picture;
  if (cached.pixmap.size() != size || cached.svg != svg) {
    cached.svg = svg;
    cached.pixmap = QPixmap(size);
    cached.pixmap.fill(Qt::white);
    QSvgRenderer renderer(svg);
    if (renderer.isValid()) {
      QPainter painter(&cached.pixmap);
      renderer.render(&painter);
    } else {
      cached.pixmap = QPixmap();
    }
  }
  return cached.pixmap;
}

void CVeskView::paintEvent(QPaintEvent* event) {
  QPainter p(viewport());
  p.setClipRect(event->rect());
  const QRect page = ViewportRect(QRect(0, 0, CVeskDoc::kPageWidth, CVeskDoc::kPageHeight));
  QRegion outside(viewport()->rect());
  outside -= page;
  p.setBrushOrigin(page.topLeft());
  // The pattern is anchored at the page origin (set on the line above), so it stays still relative
  // to the page while scrolling.
  for (const QRect& r : outside) p.fillRect(r, OutsideBrush());
  p.fillRect(page, Qt::white);
  if (grid_) {
    p.setPen(QPen(kGridColour, 0));
    // The step accumulates as a double and each line is rounded to a logical unit, so lines at 39,
    // 79, 118 and so on do not drift.
    for (double x = 0; x <= CVeskDoc::kPageWidth; x += kGridStep) {
      const int px = ToViewport(QPoint(static_cast<int>(std::lround(x)), 0)).x();
      p.drawLine(px, page.top(), px, page.bottom());
    }
    for (double y = 0; y <= CVeskDoc::kPageHeight; y += kGridStep) {
      const int py = ToViewport(QPoint(0, static_cast<int>(std::lround(y)))).y();
      p.drawLine(page.left(), py, page.right(), py);
    }
  }
  for (const auto& item : doc_.Items()) {
    const QRect r = ViewportRect(item->PageRect());
    // Items outside the exposed area are skipped.
    if (!r.intersects(event->rect())) continue;
    // An item with no picture bytes bypasses the cache and falls through to the placeholder.
    const QPixmap& picture =
        item->Record().client.picture.isEmpty() ? QPixmap() : PictureOf(*item, r.size());
    if (picture.isNull())
      DrawPlaceholder(p, r, *item);
    else
      p.drawPixmap(r.topLeft(), picture);
    DrawState(p, r, *item);
  }
  // While a handle is being dragged, the tracker follows dragRect_ instead of the item's stored
  // rectangle.
  if (CRectItem* item = Selected())
    DrawTracker(p, dragging_ ? dragRect_ : ViewportRect(item->PageRect()), HandleSize());
}

// Uses the same 100-per-inch scale at the printer's DPI, with no scrolling, grid, tracker or
// hatching. Each SVG is rendered straight at the target size, bypassing the screen cache.
void CVeskView::PaintForPrinter(QPainter& painter, const CVeskDoc& doc, int dpi) {
  const auto px = [dpi](int logical) {
    return static_cast<int>(std::lround(logical * dpi / 100.0));
  };
  for (const auto& item : doc.Items()) {
    const QRect page = item->PageRect();
    const QRect r(px(page.x()), px(page.y()), px(page.width()), px(page.height()));
    QSvgRenderer renderer(item->Record().client.picture);
    if (renderer.isValid())
      renderer.render(&painter, r);
    else
      DrawPlaceholder(painter, r, *item);
  }
}

// --- mouse ----------------------------------------------------------------------------

void CVeskView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  const QPoint at = event->position().toPoint();
  // A click anywhere in the view ends in-place editing.
  if (inPlace_) Deactivate();
  const QPoint page = ToPage(at);
  // A right click selects whatever lies under it (or clears the selection) before requesting the
  // menu at the page point.
  if (event->button() == Qt::RightButton) {
    CRectItem* item = doc_.ItemAt(page);
    Select(item);
    viewport()->update();
    emit ContextMenuRequested(event->globalPosition().toPoint(), item, page);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  CRectItem* selected = Selected();
  // Grabbing a handle of the current selection keeps it selected. Any other press reselects by
  // position, and dragHit_ is then worked out against the new selection, becoming None on empty
  // page.
  const TrackerHit hit = selected ? HitTracker(ViewportRect(selected->PageRect()), at, HandleSize())
                                  : TrackerHit::None;
  if (hit == TrackerHit::None || hit == TrackerHit::Inside) {
    Select(doc_.ItemAt(page));
    selected = Selected();
  }
  dragHit_ = selected ? HitTracker(ViewportRect(selected->PageRect()), at, HandleSize())
                      : TrackerHit::None;
  pressAt_ = at;
  dragging_ = false;
}

void CVeskView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const QPoint page = ToPage(at);
  // Millimetres from the page origin, y down the page.
  emit PositionText(QStringLiteral("X %1, Y %2")
                        .arg(static_cast<int>(page.x() * 0.254))
                        .arg(static_cast<int>(page.y() * 0.254)));
  CRectItem* selected = Selected();
  // Without a held left button and a grabbed tracker part, a move only updates the position text.
  if (!(event->buttons() & Qt::LeftButton) || !selected || dragHit_ == TrackerHit::None) return;
  if (dragHit_ == TrackerHit::Inside) {
    // Past the start distance a body grab becomes drag-and-drop. dragHit_ is cleared so later
    // moves do not start it again, and StartDrag blocks until the drop.
    if ((at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
      dragHit_ = TrackerHit::None;
      StartDrag(*selected);
    }
    return;
  }
  dragging_ = true;
  // The delta runs from the press point and is applied to the stored rectangle, so it never
  // accumulates; the smallest size is two handles (14 pixels).
  dragRect_ =
      DragTracker(ViewportRect(selected->PageRect()), dragHit_, at - pressAt_, HandleSize() * 2);
  viewport()->update();
}

void CVeskView::mouseReleaseEvent(QMouseEvent*) {
  CRectItem* selected = Selected();
  if (dragging_ && selected) {
    // The exclusive corner is converted, so the new size is the plain difference of the two page
    // points.
    const QPoint topLeft = ToPage(dragRect_.topLeft());
    const QPoint bottomRight = ToPage(dragRect_.bottomRight() + QPoint(1, 1));
    selected->MoveTo(topLeft);
    selected->Resize(QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
    doc_.SetModified(true);
  }
  dragging_ = false;
  dragHit_ = TrackerHit::None;
  viewport()->update();
}

void CVeskView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  CRectItem* item = doc_.ItemAt(ToPage(event->position().toPoint()));
  if (!item) return;
  Select(item);
  QString error;
  // Starting a server can take time; a failure is shown through the position text.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool shown = Activate(*item, &error);
  QApplication::restoreOverrideCursor();
  if (!shown) emit PositionText(tr("The object cannot be shown: %1").arg(error));
}

void CVeskView::keyPressEvent(QKeyEvent* event) {
  // Escape ends in-place editing; other keys keep the default scrolling behaviour.
  if (event->key() == Qt::Key_Escape && inPlace_) {
    Deactivate();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// --- activation -----------------------------------------------------------------------

CRectItem* CVeskView::InPlaceItem() const {
  // Null once the item is destroyed or no longer reports being in place.
  return inPlace_ && inPlace_->InPlace() ? inPlace_.data() : nullptr;
}

void CVeskView::PlaceSite() {
  if (!siteBox_ || !inPlace_) return;
  const QRect r = ViewportRect(inPlace_->PageRect());
  // A 200 by 150 pixel item gets 540 by 214 pixels, raised to 640 by 480.
  siteBox_->setGeometry(QRect(r.topLeft(), (r.size() + kSiteChrome).expandedTo(kSmallestSite)));
}

bool CVeskView::Activate(CRectItem& item, QString* error) {
  // Repeat activation of the in-place item does nothing; otherwise any other session is ended
  // first.
  if (InPlaceItem() == &item) return true;
  Deactivate();
  // A link is edited as its file, in the object's own window.
  if (item.IsLinked()) return OpenItem(item, error);
  // In-place embedding by native window id is tried only on X11, and only after the server runs. A
  // failed embed undoes the site and falls back to the object's own window.
  if (QGuiApplication::platformName() == QLatin1String("xcb") && item.Run(error)) {
    site_ = new QWindow;
    siteBox_ = QWidget::createWindowContainer(site_, viewport());
    inPlace_ = &item;
    PlaceSite();
    siteBox_->show();
    if (item.EmbedInto(site_->winId())) {
      siteBox_->setFocus();
      return true;
    }
    inPlace_ = nullptr;
    delete siteBox_;  // and the window it contains
    siteBox_ = nullptr;
    site_ = nullptr;
  }
  // Elsewhere the object is edited in its own window.
  return OpenItem(item, error);
}

bool CVeskView::OpenItem(CRectItem& item, QString* error) {
  // An item edited in place is taken out of place before it is shown in its own window.
  if (InPlaceItem() == &item) Deactivate();
  return item.ShowOpen(error);
}

void CVeskView::Deactivate() {
  // inPlace_ is cleared before EndInPlace, so any call back into Deactivate while it runs finds
  // nothing left to end.
  QPointer<CRectItem> item = inPlace_;
  inPlace_ = nullptr;
  if (item) item->EndInPlace();
  delete siteBox_;
  siteBox_ = nullptr;
  site_ = nullptr;
  viewport()->update();
}

// --- drag and drop ----------------------------------------------------------------------

void CVeskView::StartDrag(CRectItem& item) {
  auto* drag = new QDrag(this);
  // The default action is Move, and exec blocks until the drop ends.
  drag->setMimeData(ItemMimeData(item).release());
  const QRect r = ViewportRect(item.PageRect());
  const QPixmap& picture = PictureOf(item, r.size());
  if (!picture.isNull())
    drag->setPixmap(picture.scaled(picture.size().boundedTo(QSize(200, 200)), Qt::KeepAspectRatio));
  dragItem_ = &item;
  dragOffset_ = pressAt_ - r.topLeft();
  droppedHere_ = false;
  const Qt::DropAction done =
      drag->exec(Qt::MoveAction | Qt::CopyAction | Qt::LinkAction, Qt::MoveAction);
  // Moved into another program: it is no longer here.
  if (done == Qt::MoveAction && !droppedHere_ && dragItem_) {
    doc_.Remove(dragItem_);
  }
  dragItem_ = nullptr;
}

void CVeskView::dragEnterEvent(QDragEnterEvent* event) {
  // Only item data or container files are accepted; anything else is refused.
  if (HoldsItem(event->mimeData()) || !ContainerFiles(*event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void CVeskView::dragMoveEvent(QDragMoveEvent* event) {
  if (HoldsItem(event->mimeData()) || !ContainerFiles(*event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void CVeskView::dropEvent(QDropEvent* event) {
  const QMimeData& data = *event->mimeData();
  const QPoint at = event->position().toPoint();
  // dragOffset_ keeps the grabbed point under the cursor. A copy inserts a new item at that place,
  // and a move repositions the existing one.
  if (dragItem_ && event->source() == this) {
    droppedHere_ = true;
    const QPoint page = ToPage(at - dragOffset_);
    if (event->dropAction() == Qt::CopyAction) {
      emit Dropped(data, page, false);
    } else {
      dragItem_->MoveTo(page);
      doc_.SetModified(true);
    }
    event->acceptProposedAction();
    return;
  }
  const QStringList containers = ContainerFiles(data);
  // Container files carrying no item data are passed on as paths to open, not inserted.
  if (!HoldsItem(&data) && !containers.isEmpty()) {
    event->acceptProposedAction();
    emit ContainersDropped(containers);
    return;
  }
  event->acceptProposedAction();
  // Everything else is inserted at the drop point, as a link when the action is Link.
  emit Dropped(data, ToPage(at), event->dropAction() == Qt::LinkAction);
}

}  // namespace vesk
