/*
 * Shows the document's page in a scroll area at a chosen zoom and turns pointer, wheel, key and
 * drop input into work on it. ToPlot and ToViewport convert between viewport pixels and plot units
 * of a hundredth of an inch, with plot y growing upward, so the page lies at negative y. Mouse
 * events become CanvasInput for canvas_, and the rectangle it returns is repainted through
 * Invalidate, which also refreshes the loupe showing those pixels. Painting draws the page through
 * PaintPage, in a memory image when the density tones or the loupe need one. Heavy work runs
 * outside paint events: the distribution is recomputed from a queued call after document changes,
 * and function curves left unsampled by a paint's time budget are finished later under a progress
 * dialog.
 */
#include "app/ui/main_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/command_table.h"
#include "app/ui/canvas_cursors.h"
#include "app/ui/commentary_panel.h"
#include "app/ui/info_panels.h"
#include "approx/ui/equation_menu.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "base/work_limit.h"
#include "model/main_doc.h"
#include "platform/magnifier.h"
#include "platform/picture_loader.h"
#include "platform/qpainter_surface.h"
#include "render/page_painter.h"

namespace tracemont {
namespace {

// Visible function curves that a paint would still have to sample.
int CurvesToSample(const CMainDoc& document) {
  // Uses the same test SampleStaleCurves uses to collect its ids, so the catch-up queued after a
  // paint only runs when it will find work.
  int count = 0;
  for (const auto& f : document.Functions())
    if (f->visible && f->CurveStale() && !f->CurveHeld()) ++count;
  return count;
}

}  // namespace

// canvas_ must exist before the commentary panel, which is given a reference to it. The observer
// registration and range tracer set here are undone in the destructor.
CMainView::CMainView(CMainDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
  setAcceptDrops(true);
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setBackgroundRole(QPalette::Dark);
  setFocusPolicy(Qt::StrongFocus);
  document_.AddObserver(*this);
  canvas_ = std::make_unique<CCanvas>(document_, *this);
  // The visible area is computed each time a panel asks, so it follows later scrolling and
  // zooming.
  panels_ = std::make_unique<CInfoPanels>(document_, [this] { return VisiblePlotArea(); }, this);
  // What a panel makes of its points starts with the editor bar's look.
  const auto drawingDefaults = [this] {
    const DrawingSettings s = Settings();
    return ReadDefaults{s.colour, s.shape, s.size};
  };
  panels_->SeriesPanel().SetDrawingDefaults(drawingDefaults);
  panels_->AreaPanel().SetDrawingDefaults(drawingDefaults);
  panels_->FunctionPanel().SetDrawingDefaults(drawingDefaults);
  connect(&panels_->FunctionPanel(), &CFuncInfo::SeriesMade, this, &CMainView::DrawingSettingsChosen);
  commentaryPanel_ = new CCommentaryPanel(document_, *canvas_, [this](const Rect& r) { RepaintPlotRect(r); }, this);
  viewport()->setCursor(CanvasCursorPicture(canvas_->Cursor()));
  UpdateScrollBars();
  // The tracer captures this view; the destructor clears it so the document never calls into a
  // destroyed view.
  document_.SetRangeTracer([this](Point p) { return histo_.TraceRange(document_.Data(), p); });
  // Progress shows while the grids are computed outside painting; inside a
  // paint event nothing else may repaint.
  histo_.SetProgress([this](int done, int total) {
    // painting_ is set only for the duration of paintEvent, so progress reported from a grid
    // computation triggered by painting is dropped.
    if (!painting_) emit DistributionProgress(done, total);
  });
}

CMainView::~CMainView() {
  document_.SetRangeTracer({});
  document_.RemoveObserver(*this);
}

// The flag is cleared first, so a document change during the recomputation can post another call.
// The check is repeated because the grids may no longer need work by the time the queued call
// runs.
void CMainView::RecomputeDistribution() {
  recomputePosted_ = false;
  if (!histo_.NeedsRecompute(document_.Data())) return;
  histo_.Recompute(document_.Data());
  viewport()->update();
}

void CMainView::DocumentChanged() {
  // Computed before the next paint, with progress, once the change is done.
  if (recomputePosted_ || !histo_.NeedsRecompute(document_.Data())) return;
  recomputePosted_ = true;
  QMetaObject::invokeMethod(this, [this] { RecomputeDistribution(); }, Qt::QueuedConnection);
}

// At least 1, so the divisions by the display resolution elsewhere never divide by zero.
int CMainView::PixelsPerInchX() const { return std::max(1, logicalDpiX()); }
int CMainView::PixelsPerInchY() const { return std::max(1, logicalDpiY()); }
// Whole pixels per inch, as the surface takes them: the zoom shown is the
// one the mapping uses, to the pixel.
int CMainView::DisplayDpiX() const { return std::max(1, static_cast<int>(std::lround(PixelsPerInchX() * zoom_))); }
int CMainView::DisplayDpiY() const { return std::max(1, static_cast<int>(std::lround(PixelsPerInchY() * zoom_))); }

void CMainView::SetZoom(double zoom) { SetZoom(zoom, viewport()->rect().center()); }

// Keeps the page point under `anchor` in place. Example: anchor x 100, scroll 200, 96 dpi gives
// 3.125 inches; at double zoom (192 dpi) the scroll becomes 600 - 100 = 500. The scroll bars clamp
// to their range, so near the page edges the point can drift.
void CMainView::SetZoom(double zoom, QPoint anchor) {
  // A non-finite zoom is ignored; a clamped zoom equal to the current one changes nothing and
  // emits no ZoomChanged.
  if (!std::isfinite(zoom)) return;
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  // The page position under the anchor, in inches, before and after.
  const double inchX = (anchor.x() + horizontalScrollBar()->value()) / static_cast<double>(DisplayDpiX());
  const double inchY = (anchor.y() + verticalScrollBar()->value()) / static_cast<double>(DisplayDpiY());
  zoom_ = zoom;
  // Ranges must be widened for the new resolution before the new values are set, or setValue would
  // clamp them to the old range.
  UpdateScrollBars();
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(inchX * DisplayDpiX())) - anchor.x());
  verticalScrollBar()->setValue(static_cast<int>(std::lround(inchY * DisplayDpiY())) - anchor.y());
  viewport()->update();
  emit ZoomChanged(zoom_);
}

void CMainView::SetGridShown(bool on) {
  showGrid_ = on;
  viewport()->update();
}

void CMainView::SetCurrentObjectId(std::uint32_t id) {
  if (id == currentId_) return;
  currentId_ = id;
  viewport()->update();
}

// Rounds toward the pixel's top-left corner: floor for x, ceil for the negated y. Example at 96
// dpi with no scrolling: pixel (1, 1) gives 1.04 and -1.04, hence plot (1, -1).
Point CMainView::ToPlot(QPoint pixel) const {
  const double x = (pixel.x() + horizontalScrollBar()->value()) * 100.0 / DisplayDpiX();
  const double y = -(pixel.y() + verticalScrollBar()->value()) * 100.0 / DisplayDpiY();
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::ceil(y))};
}

// Rounds to the nearest pixel, so a round trip through ToPlot can land one pixel off.
QPoint CMainView::ToViewport(Point plot) const {
  return {static_cast<int>(std::lround(plot.x * DisplayDpiX() / 100.0)) - horizontalScrollBar()->value(),
          static_cast<int>(std::lround(-plot.y * DisplayDpiY() / 100.0)) - verticalScrollBar()->value()};
}

// Returns global screen coordinates of the part of `plot` inside the viewport, or an empty
// rectangle when none of it is visible.
QRect CMainView::OnScreen(const Rect& plot) const {
  const Rect r = plot.Normalized();
  const QRect pixels =
      QRect(ToViewport({r.left, r.top}), ToViewport({r.right, r.bottom})).normalized();
  const QRect visible = pixels.intersected(viewport()->rect());
  if (visible.isEmpty()) return {};
  return QRect(viewport()->mapToGlobal(visible.topLeft()), visible.size());
}

QRect CMainView::PlotAreaOnScreen() const { return OnScreen(PlotRectOf(document_.Data())); }

// Unites the marker boxes of every selected point of the visible series; selection indices past
// the end of a series' outline are skipped. Empty when nothing qualifies.
QRect CMainView::SelectionOnScreen() const {
  std::optional<Rect> box;
  for (const auto& series : document_.Series()) {
    if (!series->visible) continue;
    const std::vector<Point>& outline = series->Outline();
    for (const std::uint32_t index : series->Selection()) {
      if (index >= outline.size()) continue;
      const Rect marker = series->MarkerBox(outline[index]).Normalized();
      box = box ? box->United(marker) : marker;
    }
  }
  return box ? OnScreen(*box) : QRect();
}

Rect CMainView::VisiblePlotArea() const { return PlotAreaOf(viewport()->rect()); }

// QRect::bottomRight is the last pixel itself, not the edge past it, so two pixels are added to
// keep the rounding in ToPlot from cutting off the last row and column.
Rect CMainView::PlotAreaOf(const QRect& pixels) const {
  const Point topLeft = ToPlot(pixels.topLeft());
  const Point bottomRight = ToPlot(pixels.bottomRight() + QPoint(2, 2));
  return Rect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}.Normalized();
}

// The page spans from (0, 0) down to negative y. Example: a page 850 plot units wide at 96 dpi
// needs ceil(816) + 1 = 817 pixels; in a 600-pixel viewport the range is 0 to 217. A page smaller
// than the viewport gets range 0.
void CMainView::UpdateScrollBars() {
  const Rect page{0, 0, TenthMmToPlot(document_.Data().pageWidth), -TenthMmToPlot(document_.Data().pageHeight)};
  const int width = static_cast<int>(std::ceil(page.Width() * DisplayDpiX() / 100.0)) + 1;
  const int height = static_cast<int>(std::ceil(page.Height() * DisplayDpiY() / 100.0)) + 1;
  horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void CMainView::paintEvent(QPaintEvent* event) {
  // The scroll offset in plot units, which the surface uses as the page position at the viewport's
  // top-left.
  const QPointF origin(horizontalScrollBar()->value() * 100.0 / DisplayDpiX(),
                       -verticalScrollBar()->value() * 100.0 / DisplayDpiY());
  const QRect area = event->rect();
  // The loupe shows pixels that may lie outside this paint's area: they are
  // painted with it, in memory.
  const std::optional<LoupePlace> loupe = PlaceLoupe();
  const bool withLoupe = loupe && area.intersects(loupe->target);
  // The loupe's source square may lie outside the damaged area, so the painted region grows to
  // include it and the loupe itself.
  const QRect painted = withLoupe ? area.united(loupe->source).united(loupe->target) : area;
  PagePaintOptions options;
  options.forPrinter = false;
  options.showGrid = showGrid_;
  options.inPlaceActive = inPlaceActive_;
  options.currentId = currentId_;
  // The painted region can reach past the viewport where the loupe's source square does, so both
  // are included in the area the page painter is told is visible.
  options.visibleArea = VisiblePlotArea().United(PlotAreaOf(painted));
  options.background =
      BackgroundPicture::Instance().For(document_.Data().editor, document_.Data().folder);
  options.distribution = &histo_;
  // Curves not sampled yet get a share of this paint, no more: a costly
  // one must not freeze the window. The rest follow with a progress dialog.
  options.sampleCurves = !samplingCurves_;
  // The check answers true only until samplingBudget_ has passed from the start of this paint, and
  // it stays in force while `limit` lives, through the whole paint.
  const auto deadline = std::chrono::steady_clock::now() + samplingBudget_;
  const ScopedContinueCheck limit(
      [deadline] { return std::chrono::steady_clock::now() < deadline; });
  painting_ = true;
  if (document_.Data().histo.mode == distribution::kDensity || withLoupe) {
    // The density's tones are mixed with the pixels beneath them in a
    // picture in memory, then the picture goes to the screen.
    QImage memory(painted.size(), QImage::Format_RGB32);
    // White, as the memory image starts undefined and the density tones are mixed with what lies
    // beneath them.
    memory.fill(Qt::white);
    {
      QPainter painter(&memory);
      // Shifts drawing so the painted region's top-left lands at the image origin; the clip keeps
      // drawing inside it.
      painter.translate(-painted.left(), -painted.top());
      painter.setClipRect(painted);
      QPainterSurface surface(painter, DisplayDpiX(), DisplayDpiY(), false, origin);
      PaintPage(document_.Data(), surface, options);
    }
    {
      // The marks go into the memory image, not straight to the screen, so the loupe enlarges them
      // along with the page.
      QPainter marks(&memory);
      marks.translate(-painted.left(), -painted.top());
      PaintMarks(marks);
    }
    QPainter screen(viewport());
    // Only the damaged area is copied out; the extra pixels painted for the loupe serve only as
    // its source.
    screen.drawImage(area.topLeft(), memory, area.translated(-painted.topLeft()));
    if (withLoupe) {
      screen.setClipRect(area);
      // The clip stops the enlarged square from covering pixels outside this paint's area.
      DrawEnlargedPixels(screen, memory.copy(loupe->source.translated(-painted.topLeft())),
                         loupe->target);
    }
  } else {
    QPainter painter(viewport());
    painter.setClipRect(area);
    {
      QPainterSurface surface(painter, DisplayDpiX(), DisplayDpiY(), false, origin);
      PaintPage(document_.Data(), surface, options);
    }
    PaintMarks(painter);
  }
  painting_ = false;
  // Queued after the paint instead of run inside it, because sampling shows a modal dialog and
  // processes events. catchUpQueued_ keeps repeated paints from queuing more than one timer.
  if (!samplingCurves_ && !catchUpQueued_ && CurvesToSample(document_) > 0) {
    catchUpQueued_ = true;
    QTimer::singleShot(0, this, [this] {
      catchUpQueued_ = false;
      SampleStaleCurves();
    });
  }
}

// Returns the number of curves held because the user cancelled, or 0. The guard stops re-entry
// from the events processed while sampling.
int CMainView::SampleStaleCurves() {
  if (samplingCurves_) return 0;
  // Ids are collected rather than pointers because the events processed while sampling may change
  // the functions; each id is looked up again before use and skipped if gone.
  std::vector<std::uint32_t> ids;
  for (const auto& f : document_.Functions())
    if (f->visible && f->CurveStale() && !f->CurveHeld()) ids.push_back(f->id);
  if (ids.empty()) return 0;
  samplingCurves_ = true;
  QProgressDialog progress(tr("Drawing function curves..."), tr("Cancel"), 0,
                           static_cast<int>(ids.size()), this);
  progress.setObjectName("CurveProgress");
  progress.setWindowModality(Qt::WindowModal);
  // The dialog appears only if sampling takes longer than half a second.
  progress.setMinimumDuration(500);
  progress.setAutoReset(false);  // a reset would forget the cancel
  progress.setValue(0);
  // The samplers ask between curves of a family: the window keeps painting
  // (curves left out meanwhile) and Cancel is heard.
  auto last = std::chrono::steady_clock::now();
  ScopedContinueCheck check([&] {
    const auto now = std::chrono::steady_clock::now();
    // Events are processed at most every 50 ms, which keeps repaints and the Cancel button working
    // without spending the run in the event loop.
    if (now - last > std::chrono::milliseconds(50)) {
      QCoreApplication::processEvents();
      last = now;
    }
    return !progress.wasCanceled();
  });
  int done = 0;
  for (const std::uint32_t id : ids) {
    if (progress.wasCanceled()) break;
    if (CPlotFunc* f = document_.FindById(document_.Functions(), id)) f->EnsureCurve();
    progress.setValue(++done);
  }
  int held = 0;
  // On cancel every function still stale and not held is held, visible or not, so paints stop
  // trying to sample them until ReleaseHeldCurves.
  if (progress.wasCanceled()) {
    for (const auto& f : document_.Functions()) {
      if (!f->CurveStale() || f->CurveHeld()) continue;
      f->HoldCurve();
      ++held;
    }
  }
  // Cleared before the update so the following paint may sample again.
  samplingCurves_ = false;
  viewport()->update();
  if (held > 0) emit CurvesHeld(held);
  return held;
}

void CMainView::ReleaseHeldCurves() {
  // Every function is released, so the next paint finds stale curves and starts sampling them
  // again.
  for (const auto& f : document_.Functions()) f->ReleaseCurve();
  viewport()->update();
}

void CMainView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The page step and range depend on the viewport size, so they follow each resize.
  UpdateScrollBars();
}

void CMainView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (panning_) {
    // Scrolls by the drag distance from the values saved at the press: dragging right by 30 pixels
    // lowers the scroll value by 30, moving the page with the pointer. The canvas sees no moves
    // while panning.
    horizontalScrollBar()->setValue(panScroll_.x() - (at.x() - panStart_.x()));
    verticalScrollBar()->setValue(panScroll_.y() - (at.y() - panStart_.y()));
    return;
  }
  emit PointerMoved(ToPlot(at));
  Handle(canvas_->MouseMove(InputOf(*event)));
  // The picker's cross wins; while the canvas holds a capture its cursor is left as set for the
  // drag.
  if (picker_)
    viewport()->setCursor(Qt::CrossCursor);
  else if (!canvas_->HasCapture())
    viewport()->setCursor(CanvasCursorPicture(canvas_->Cursor()));
  pointer_ = at;
  RefreshLoupe();
}

CanvasInput CMainView::InputOf(const QMouseEvent& event) const {
  return {ToPlot(event.position().toPoint()), (event.modifiers() & Qt::ShiftModifier) != 0};
}

void CMainView::Handle(const std::optional<Rect>& changed) {
  if (changed) RepaintPlotRect(*changed);
}

// Order of handling: a left press goes to the picker when one is set, the middle button starts
// panning, the right opens the context menu, and only a remaining left press reaches the canvas.
void CMainView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && picker_) {
    // The centre of the pixel under the pointer.
    const QPoint pixel = event->position().toPoint();
    // Unrounded plot position of the pixel's centre: pixel (10, 0) at 100 dpi with no scrolling
    // gives x = 10.5.
    picker_(ToPlotF(QPointF(pixel) + QPointF(0.5, 0.5)));
    return;
  }
  if (event->button() == Qt::MiddleButton) {
    panning_ = true;
    panStart_ = event->position().toPoint();
    panScroll_ = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    // The loupe is hidden during the pan; LoupeWanted also refuses while panning_ is set.
    MoveLoupe(std::nullopt);
    viewport()->setCursor(Qt::ClosedHandCursor);
    return;
  }
  if (event->button() == Qt::RightButton) {
    ShowContextMenu(event->position().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  Handle(canvas_->ButtonDown(InputOf(*event)));
}

void CMainView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && panning_) {
    panning_ = false;
    viewport()->setCursor(CanvasCursorPicture(canvas_->Cursor()));
    // The loupe returns at the release point, as no moves were tracked for it during the pan.
    pointer_ = event->position().toPoint();
    RefreshLoupe();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  Handle(canvas_->ButtonUp(InputOf(*event)));
  viewport()->setCursor(CanvasCursorPicture(canvas_->Cursor()));
}

void CMainView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Handle(canvas_->DoubleClick(InputOf(*event)));
}

void CMainView::keyReleaseEvent(QKeyEvent* event) {
  // Delete acts on release, not on press; Shift is passed to the canvas.
  if (event->key() == Qt::Key_Delete) {
    canvas_->DeleteKey((event->modifiers() & Qt::ShiftModifier) != 0);
    return;
  }
  QAbstractScrollArea::keyReleaseEvent(event);
}

void CMainView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // One notch of 120 multiplies the zoom by kZoomStep, half a notch by its square root; the
    // point under the pointer stays put.
    if (delta != 0) SetZoom(zoom_ * std::pow(kZoomStep, delta / 120.0), event->position().toPoint());
    return;
  }
  // Pixels as the touchpad reports them, else three lines of 20 pixels per
  // notch (fractions of a notch from fine wheels count).
  QPointF pixels = event->pixelDelta();
  if (pixels.isNull())
    pixels = QPointF(angle) * (QApplication::wheelScrollLines() * verticalScrollBar()->singleStep() / 120.0);
  // With Shift, a purely vertical wheel scrolls horizontally instead.
  if ((event->modifiers() & Qt::ShiftModifier) && pixels.x() == 0) pixels = {pixels.y(), 0.0};
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() - static_cast<int>(std::lround(pixels.x())));
  verticalScrollBar()->setValue(verticalScrollBar()->value() - static_cast<int>(std::lround(pixels.y())));
}

void CMainView::leaveEvent(QEvent* event) {
  // With no pointer, RefreshLoupe can only hide the loupe until the pointer returns.
  pointer_.reset();
  MoveLoupe(std::nullopt);
  QAbstractScrollArea::leaveEvent(event);
}

void CMainView::SetLoupeEnabled(bool on) {
  loupeEnabled_ = on;
  RefreshLoupe();
}

void CMainView::SetLoupeRequested(bool on) {
  loupeRequested_ = on;
  RefreshLoupe();
}

// An empty function ends picking and restores the canvas cursor.
void CMainView::SetPicker(std::function<void(QPointF page)> picker) {
  picker_ = std::move(picker);
  viewport()->setCursor(picker_ ? QCursor(Qt::CrossCursor)
                                : CanvasCursorPicture(canvas_->Cursor()));
  RefreshLoupe();
}

// Like ToPlot but without rounding, for positions finer than a plot unit.
QPointF CMainView::ToPlotF(QPointF at) const {
  return {(at.x() + horizontalScrollBar()->value()) * 100.0 / DisplayDpiX(),
          -(at.y() + verticalScrollBar()->value()) * 100.0 / DisplayDpiY()};
}

void CMainView::SetMarks(std::vector<Mark> marks) {
  // The old area is invalidated before the marks are replaced, so crosses that go away are erased;
  // the new area is then invalidated for the new ones.
  viewport()->update(MarksRect());
  marks_ = std::move(marks);
  viewport()->update(MarksRect());
}

QRect CMainView::MarksRect() const {
  QRect box;
  for (const Mark& m : marks_) {
    const QPointF at((m.page.x() * DisplayDpiX() / 100.0) - horizontalScrollBar()->value(),
                     (-m.page.y() * DisplayDpiY() / 100.0) - verticalScrollBar()->value());
    // Each box spans the cross (9 pixels each way) and its label below and to the right of it.
    box |= QRect(at.toPoint() - QPoint(12, 12), QSize(90, 80));
  }
  return box;
}

void CMainView::PaintMarks(QPainter& painter) const {
  if (marks_.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const Mark& m : marks_) {
    const QPointF at((m.page.x() * DisplayDpiX() / 100.0) - horizontalScrollBar()->value(),
                     (-m.page.y() * DisplayDpiY() / 100.0) - verticalScrollBar()->value());
    const QPoint c = at.toPoint();
    // A cross in white under red, seen on any picture.
    for (const auto& [colour, width] :
         {std::pair{QColor(Qt::white), 3}, std::pair{QColor(220, 0, 0), 1}}) {
      painter.setPen(QPen(colour, width));
      painter.drawLine(c - QPoint(9, 0), c - QPoint(3, 0));
      painter.drawLine(c + QPoint(3, 0), c + QPoint(9, 0));
      painter.drawLine(c - QPoint(0, 9), c - QPoint(0, 3));
      painter.drawLine(c + QPoint(0, 3), c + QPoint(0, 9));
    }
    // Marks at one place (X1 and Y1 at the origin) get their names in a
    // column.
    int stacked = 0;
    for (const Mark* other = marks_.data(); other != &m; ++other)
      if (QLineF(other->page, m.page).length() * DisplayDpiX() / 100.0 < 6) ++stacked;
    painter.setPen(QColor(220, 0, 0));
    painter.drawText(c + QPoint(6, 18 + 14 * stacked), m.text);
  }
  painter.restore();
}

void CMainView::RefreshLoupe() { MoveLoupe(pointer_ && LoupeWanted() ? pointer_ : std::nullopt); }

// The loupe needs to be enabled and no pan under way. A request or an active picker then always
// shows it; otherwise it follows the drawing tool, only for the three tools listed, and not while
// the canvas reports magnifier state 2.
bool CMainView::LoupeWanted() const {
  if (!loupeEnabled_ || panning_) return false;
  if (loupeRequested_ || picker_) return true;
  const int tool = tool::Normalised(Settings().tool);
  return canvas_->MagnifierState() != 2 &&
         (tool == tool::kDropPoints || tool == tool::kPointsOnLines || tool == tool::kErase);
}

std::optional<CMainView::LoupePlace> CMainView::PlaceLoupe() const {
  if (!loupePointer_) return std::nullopt;
  const QPoint p = *loupePointer_;
  // The source square has an odd side, so the pointer's pixel is its centre.
  const int side = (2 * kLoupeHalf + 1) * kLoupeZoom;
  constexpr int kGap = 24;  // clear of the cursor's picture
  QPoint corner = p + QPoint(kGap, kGap);
  const QSize port = viewport()->size();
  // A loupe that would leave the viewport flips to the other side of the pointer. Example: if side
  // were 200, a pointer at x 700 in an 800-pixel viewport gives 724 + 200 > 800, so x becomes 700
  // - 24 - 200 = 476. Negative corners are then clamped to 0.
  if (corner.x() + side > port.width()) corner.setX(p.x() - kGap - side);
  if (corner.y() + side > port.height()) corner.setY(p.y() - kGap - side);
  corner = {std::max(0, corner.x()), std::max(0, corner.y())};
  return LoupePlace{QRect(p.x() - kLoupeHalf, p.y() - kLoupeHalf, 2 * kLoupeHalf + 1, 2 * kLoupeHalf + 1),
                    QRect(corner, QSize(side, side))};
}

QRect CMainView::LoupeRect() const {
  const std::optional<LoupePlace> place = PlaceLoupe();
  return place ? place->target : QRect();
}

void CMainView::MoveLoupe(std::optional<QPoint> pointer) {
  // No change, no repaint. Otherwise both the old and new loupe squares are repainted, the old to
  // erase it.
  if (pointer == loupePointer_) return;
  if (const auto old = PlaceLoupe()) viewport()->update(old->target);
  loupePointer_ = pointer;
  if (const auto now = PlaceLoupe()) viewport()->update(now->target);
}

// Pixels that lie in the loupe's source square also appear enlarged in the loupe, so its square is
// repainted with them.
void CMainView::Invalidate(const QRect& pixels) {
  viewport()->update(pixels);
  if (const auto loupe = PlaceLoupe(); loupe && pixels.intersects(loupe->source))
    viewport()->update(loupe->target);
}

void CMainView::RepaintPlotRect(const Rect& region) {
  const Rect r = region.Normalized();
  const QPoint a = ToViewport({r.left, r.top});
  const QPoint b = ToViewport({r.right, r.bottom});
  // Pens and markers reach past the logical rectangle by a few pixels.
  Invalidate(QRect(a, b).normalized().adjusted(-5, -6, 6, 5));
}

QPoint CMainView::ScreenOf(Point plot) const { return viewport()->mapToGlobal(ToViewport(plot)); }

// Without a source the defaults of DrawingSettings are used.
DrawingSettings CMainView::Settings() const { return settingsSource_ ? settingsSource_() : DrawingSettings{}; }

// Qt already sends every move and the release to the widget that got the
// press, which is the capture the canvas needs.
void CMainView::SetCapture(bool /*on*/) {}

void CMainView::SetCursor(CanvasCursor cursor) { viewport()->setCursor(CanvasCursorPicture(cursor)); }

void CMainView::ShowPosition(const std::string& text) { emit PositionText(QString::fromStdString(text)); }

// Only whether a plot point was given is passed on, not the point itself.
void CMainView::ShowAxisValues(std::optional<Point> plot, double x, double y) {
  emit AxisValues(plot.has_value(), x, y);
}

void CMainView::OpenPanel(PanelKind kind, CPlot& object, Point at) {
  // The panel is chosen by the object's id and placed at the screen position of `at`.
  panels_->Open(kind, object.id, ScreenOf(at));
}

void CMainView::OpenCommentaryPanel(CPlotText& commentary, Point at) {
  // Reloading the panel it already edits would drop text not yet put in.
  if (commentaryPanel_->isVisible() && document_.CurrentCommentary() == &commentary) {
    commentaryPanel_->raise();
    commentaryPanel_->activateWindow();
    return;
  }
  commentaryPanel_->Load(commentary, ScreenOf(at));
}

bool CMainView::CommentaryPanelOpen() const { return commentaryPanel_->isVisible(); }

bool CMainView::Confirm(std::string_view message) {
  // The view is passed with its length, as a string_view need not end in a null. Only Ok counts as
  // consent.
  return QMessageBox::question(this, tr("Tracemont"), QString::fromUtf8(message.data(), static_cast<int>(message.size())),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

// Items emit CommandRequested instead of running commands here. commandAvailable_, when set, can
// disable them; when unset every command counts as available.
void CMainView::ShowContextMenu(QPoint viewportPixel) {
  setFocus(Qt::MouseFocusReason);
  viewport()->update();
  const Point at = ToPlot(viewportPixel);
  QMenu menu(this);
  const auto available = [&](int command) { return !commandAvailable_ || commandAvailable_(command); };
  const auto add = [&](int textId, int command, bool enabled = true) {
    QAction* action = menu.addAction(QString::fromStdString(LoadStr(textId)));
    action->setEnabled(enabled && available(command));
    connect(action, &QAction::triggered, this, [this, command] { emit CommandRequested(command); });
    return action;
  };
  add(str::kPaintLegend, cmd::kLegend);
  menu.addSeparator();
  const DocumentData& d = document_.Data();
  const bool onLegend = d.legend.visible != 0 && d.legend.rect.Contains(at);
  // A commentary under the pointer becomes current as soon as the menu opens, before any item is
  // picked.
  CPlotText* commentary = document_.HitObject(document_.Commentaries(), at, 0);
  if (commentary) {
    document_.SetCurrentCommentary(commentary);
    QAction* remove = menu.addAction(QString::fromStdString(LoadStr(str::kRemoveCommentary)));
    const std::uint32_t id = commentary->id;
    // The actions capture the id and look the commentary up again, since it may be gone by the
    // time the item is triggered.
    connect(remove, &QAction::triggered, this, [this, id] {
      if (CPlotText* c = document_.FindById(document_.Commentaries(), id)) {
        document_.RemoveObject(c);
        document_.Changed();
      }
    });
    // "Edit commentary" (32713): its panel, as a double click with the tool opens it.
    QAction* edit = menu.addAction(QString::fromStdString(LoadStr(str::kEditCommentary)));
    connect(edit, &QAction::triggered, this, [this, id, at] {
      if (CPlotText* c = document_.FindById(document_.Commentaries(), id)) {
        document_.SetCurrentCommentary(c);
        SetCurrentObjectId(id);
        OpenCommentaryPanel(*c, at);
      }
    });
  }
  // The selection items appear only when the pointer is on neither the legend nor a commentary.
  if (!onLegend && !commentary) {
    std::size_t selected = 0;
    for (const auto& s : document_.Series())
      if (s->visible) selected += s->Selection().size();
    const bool any = selected > 0;
    std::string colour = ColourNameOfCommand(Settings().colour);
    // When the editor bar's colour has no name, the items name black instead.
    if (colour.empty()) colour = ColourNameOfCommand(cmd::kBlackPoints);
    const auto addColoured = [&](int textId, int command, bool enabled) {
      QString text = QString::fromStdString(LoadStr(textId));
      text.replace(QStringLiteral("%s"), QString::fromStdString(colour));
      QAction* action = menu.addAction(text);
      action->setEnabled(enabled && available(command));
      connect(action, &QAction::triggered, this, [this, command] { emit CommandRequested(command); });
    };
    addColoured(str::kCopySelectedColour, cmd::kCopyColoured, any);
    add(str::kCopyAllSelected, cmd::kCopySelected, any);
    menu.addSeparator();
    addColoured(str::kRemoveSelectedColour, cmd::kRemoveColoredPoints, any);
    add(str::kRemoveAllSelected, cmd::kRemoveAllSelectedPoints, any);
    menu.addSeparator();
    // Like every item of this group, the fits need selected points (the
    // menu bar's Approximation follows the selected areas instead).
    const auto addFit = [&](int textId, int command, bool coloured) {
      QString text = QString::fromStdString(LoadStr(textId));
      if (coloured) text.replace(QStringLiteral("%s"), QString::fromStdString(colour));
      QAction* action = menu.addAction(text);
      // Enabled by the selection alone; commandAvailable_ is not asked for these two items.
      action->setEnabled(any);
      connect(action, &QAction::triggered, this,
              [this, command] { emit CommandRequested(command); });
    };
    addFit(str::kFunctionThroughColour, cmd::kFunctionOnColored, true);
    addFit(str::kFunctionThroughAll, cmd::kApproximation, false);
    addColoured(str::kTransformThroughColour, cmd::kTransformAll, any);
    add(str::kTransformThroughAll, cmd::kTransformSelected, any);
    add(str::kCorrelationInArea, cmd::kCorrelation, any);
  }
  menu.addSeparator();
  add(str::kBuildFormulaFunction, cmd::kFormula);
  // The equation of the function under the pointer, for other programs.
  if (const CPlotFunc* function = document_.HitObject(document_.Functions(), at, 0)) {
    const std::uint32_t id = function->id;
    menu.addMenu(EquationMenu(&menu, [this, id](EquationForm form) {
      if (const CPlotFunc* f = document_.FindById(document_.Functions(), id)) CopyEquation(this, f->params, form);
    }));
  }
  menu.exec(viewport()->mapToGlobal(viewportPixel));
}

void CMainView::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag carrying URLs is accepted here; the drop itself keeps only local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainView::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  // A drop with no local file is left unaccepted and emits nothing.
  if (!paths.isEmpty()) {
    event->acceptProposedAction();
    emit FilesDropped(paths);
  }
}

void CMainView::RepaintAll() { viewport()->update(); }

void CMainView::SelectedAreasCounted(int /*count*/) { viewport()->update(); }

void CMainView::RepaintRegion(const Rect& region) {
  const Rect r = region.Normalized();
  const QPoint a = ToViewport({r.left, r.top});
  const QPoint b = ToViewport({r.right, r.bottom});
  // A narrower 2-pixel margin than RepaintPlotRect uses.
  Invalidate(QRect(a, b).normalized().adjusted(-2, -2, 2, 2));
}

// A new page size changes the scroll ranges, so they are reset before the repaint.
void CMainView::PageResized() {
  UpdateScrollBars();
  viewport()->update();
}

}  // namespace tracemont
