/*
 * Draws the searched part of the picture scaled to fit the widget with its aspect ratio kept,
 * marks each traced point with a cross, and turns clicks into colours for the dialog's callbacks.
 * SetPicture keeps the pixel buffer for colour lookups and a QImage of it for painting. ImageRect
 * gives one fit that both painting (pixel to widget) and PixelAt (widget to pixel) use, so marks
 * and clicks agree. Mouse tracking keeps hover_ current so each repaint can draw the magnifier at
 * the pointer.
 */
#include "acquire/ui/curve_preview.h"

#include <QMouseEvent>
#include <QPainter>

#include "acquire/curve_colour.h"
#include "platform/magnifier.h"
#include "platform/picture_loader.h"

namespace tracemont {
namespace {

// Distinct colours for the curves' marks, none of them a plot's usual one.
const QColor kMarks[] = {QColor(230, 0, 180), QColor(0, 170, 80), QColor(250, 140, 0), QColor(120, 0, 230)};

}  // namespace

CurvePreview::CurvePreview(QWidget* parent) : QWidget(parent) {
  setObjectName("CurvePreview");
  // Without tracking, move events come only while a button is held, and the magnifier would not
  // follow a hovering pointer.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setMinimumSize(320, 200);
  setToolTip(tr("Click the curve to pick its colour; right click (or Shift+click) a colour to leave it out"));
}

void CurvePreview::SetPicture(const PixelBuffer& part, Colour background) {
  part_ = part;
  image_ = ToImage(part);
  background_ = background;
  update();
}

void CurvePreview::SetCurves(std::vector<std::vector<Point>> curves) {
  curves_ = std::move(curves);
  update();
}

QSize CurvePreview::sizeHint() const {
  if (image_.isNull()) return {480, 300};
  return image_.size().scaled(QSize(560, 360), Qt::KeepAspectRatio).expandedTo(QSize(320, 200));
}

QRect CurvePreview::ImageRect() const {
  if (image_.isNull()) return {};
  // A 200x100 image in a 400x400 widget fits as 400x200 and is placed at (0,100), centred
  // vertically.
  const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

Point CurvePreview::PixelAt(QPoint p) const {
  const QRect r = ImageRect();
  if (r.isEmpty()) return {-1, -1};
  // Widget point to picture pixel by the fit's scale, truncating toward zero: in the 400x200 fit
  // above, widget point (101,151) maps to (50,25). Points just left of or above the fit also
  // truncate to pixel 0, which is why callers test ImageRect().contains as well.
  return {static_cast<int>((p.x() - r.left()) * static_cast<double>(image_.width()) / r.width()),
          static_cast<int>((p.y() - r.top()) * static_cast<double>(image_.height()) / r.height())};
}

Colour CurvePreview::ColourAt(Point at) const {
  // PickCurveColour looks within two pixels of `at`; when it gives nothing the background is
  // returned, so the pick callback always receives a colour.
  return PickCurveColour(part_, at, 2, background_).value_or(background_);
}

Colour CurvePreview::NearestInk(Point at) const {
  // Rings of growing radius: radius 0 is the pixel itself, then the 8 pixels at distance 1, then
  // the 16 at distance 2, each ring scanned row by row. The first pixel unlike the background
  // wins.
  for (int radius = 0; radius <= 2; ++radius)
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != radius || !part_.Contains(at.x + dx, at.y + dy)) continue;
        // Masking to the low 24 bits compares only the colour with the background, whatever the
        // top byte holds.
        const Colour c = part_.At(at.x + dx, at.y + dy) & 0xFFFFFFu;
        if (c != background_) return c;
      }
  // With only background within two pixels, the clicked pixel's own colour is returned.
  return part_.At(at.x, at.y) & 0xFFFFFFu;
}

void CurvePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const QRect r = ImageRect();
  if (r.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(r, image_);
  // Each traced point as a small cross in its curve's mark colour.
  const double sx = static_cast<double>(r.width()) / image_.width();
  const double sy = static_cast<double>(r.height()) / image_.height();
  for (std::size_t c = 0; c < curves_.size(); ++c) {
    // Marks cycle through the four colours: the fifth curve (index 4) reuses the first.
    painter.setPen(QPen(kMarks[c % std::size(kMarks)], 1.5));
    for (const Point p : curves_[c]) {
      // The +0.5 puts a mark on the pixel's centre: pixel 10 at scale 2 lands 21 from the fit's
      // left edge, the middle of the cell it covers.
      const QPointF at(r.left() + (p.x + 0.5) * sx, r.top() + (p.y + 0.5) * sy);
      painter.drawLine(at + QPointF(-2, -2), at + QPointF(2, 2));
      painter.drawLine(at + QPointF(-2, 2), at + QPointF(2, -2));
    }
  }
  // hover_ is (-1,-1) after the pointer leaves; the fit never starts left of or above 0, so no
  // magnifier is drawn then.
  if (r.contains(hover_)) {
    const Point pixel = PixelAt(hover_);
    DrawMagnifier(painter, image_, QPoint(pixel.x, pixel.y), hover_, size());
  }
}

void CurvePreview::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const Point pixel = PixelAt(p);
  // Clicks in the margins around the fit or off the part do nothing.
  if (!ImageRect().contains(p) || !part_.Contains(pixel.x, pixel.y)) return;
  // Right button, or Shift with any button, excludes; a middle click without Shift does nothing.
  const bool exclude = event->button() == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier);
  if (exclude) {
    // A grid or frame is taken as it is: the nearest pixel that is not
    // background, not the strongest colour near.
    if (onExclude) onExclude(NearestInk(pixel));
  } else if (event->button() == Qt::LeftButton && onPick) {
    onPick(ColourAt(pixel));
  }
}

void CurvePreview::mouseMoveEvent(QMouseEvent* event) {
  hover_ = event->position().toPoint();
  update();
}

void CurvePreview::leaveEvent(QEvent*) {
  hover_ = {-1, -1};
  update();
}

}  // namespace tracemont
