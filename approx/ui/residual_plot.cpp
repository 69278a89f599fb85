/*
 * Keeps the finite (argument, residual) pairs of a fit and paints them as red dots in a frame that
 * is symmetric about a dashed zero line, with the residual limits labelled on the left and the
 * argument's ends and name under the frame. Show and ShowText replace the dots and the text and
 * ask for a repaint. paintEvent derives all of its scaling from dots_ on each paint, so no layout
 * is cached between calls. When no dot is kept, only centred text is painted: the caller's text,
 * the statistics' note or a default message.
 */
#include "approx/ui/residual_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tracemont {
namespace {

// Four significant digits; 'g' switches to exponent form for very large or very small values, so
// axis labels stay short.
QString Number(double v) { return QString::number(v, 'g', 4); }

}  // namespace

ResidualPlot::ResidualPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("ResidualPlot");
  setMinimumHeight(160);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ResidualPlot::Show(const FitStatistics& stats, const QString& argument, const QString& value) {
  dots_.clear();
  argument_ = argument;
  value_ = value;
  for (const FitResidual& r : stats.residuals) {
    // A pair is dropped when either the argument or the residual is not finite, so an infinite or
    // NaN fitted value drops that point.
    const double residual = r.v - r.fitted;
    if (std::isfinite(r.u) && std::isfinite(residual)) dots_.push_back({r.u, residual});
  }
  // The text is only painted when no dot is kept, so it is cleared whenever there are dots.
  text_ = dots_.empty()
              ? (stats.note.empty() ? tr("No residuals.") : QString::fromStdString(stats.note))
              : QString();
  update();
}

void ResidualPlot::ShowText(const QString& text) {
  dots_.clear();
  text_ = text;
  update();
}

void ResidualPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  painter.setPen(palette().mid().color());
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setPen(palette().text().color());
  if (dots_.empty()) {
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text_);
    return;
  }
  // The argument range starts at the first dot, while the residual limit starts at 0 and takes the
  // largest magnitude, which makes the vertical range symmetric: residuals of -2 and 0.5 give ±2.
  double u0 = dots_[0].u, u1 = u0, r1 = 0.0;
  for (const Dot& d : dots_) {
    u0 = std::min(u0, d.u);
    u1 = std::max(u1, d.u);
    r1 = std::max(r1, std::fabs(d.r));
  }
  // Every dot at the same argument, e.g. u = 2, widens the range to [1.5, 2.5] so px never divides
  // by zero.
  if (!(u1 > u0)) u0 -= 0.5, u1 += 0.5;
  // The outermost dots clear of the frame.
  const double margin = 0.03 * (u1 - u0);
  // With u from 0 to 10 the margin is 0.3 and the range becomes [-0.3, 10.3].
  u0 -= margin;
  u1 += margin;
  // All residuals exactly zero would make py divide by zero; 1 is used instead, then widened to
  // 1.1.
  if (!(r1 > 0)) r1 = 1.0;
  r1 *= 1.1;  // the largest residual clear of the frame

  const QFontMetrics metrics(font());
  // -r1 prints as r1 with a leading minus, so it is the widest of the three residual labels and
  // sets the room on the left.
  const int left = metrics.horizontalAdvance(Number(-r1)) + 12;
  const int top = metrics.height() + 6;
  // Room below the frame for the row of argument labels, which starts 4 pixels under the frame.
  const int bottom = metrics.height() * 2 + 6;
  // Both sides are held to at least 10 pixels, so a very small widget still gets a frame to paint
  // in.
  const QRect area(left, top, std::max(10, width() - left - 10),
                   std::max(10, height() - top - bottom));
  // px maps u0 to the left edge and u1 to the right edge; py puts 0 at the vertical centre and ±r1
  // at the top and bottom edges of the frame.
  const auto px = [&](double u) { return area.left() + (u - u0) / (u1 - u0) * area.width(); };
  const auto py = [&](double r) { return area.center().y() - r / r1 * (area.height() / 2.0); };

  painter.drawText(QRect(0, 2, width(), metrics.height()), Qt::AlignHCenter,
                   tr("Residuals %1 - fit against %2").arg(value_, argument_));
  painter.setPen(palette().mid().color());
  painter.drawRect(area);
  painter.setPen(QPen(palette().text().color(), 1, Qt::DashLine));
  painter.drawLine(QPointF(area.left(), py(0)), QPointF(area.right(), py(0)));
  painter.setPen(palette().text().color());
  // Each label is right-aligned in the left margin and vertically centred on the height of its
  // residual.
  const auto label = [&](double r) {
    painter.drawText(
        QRect(0, static_cast<int>(py(r)) - metrics.height() / 2, left - 6, metrics.height()),
        Qt::AlignRight | Qt::AlignVCenter, Number(r));
  };
  label(r1);
  label(0);
  label(-r1);
  const int axisY = area.bottom() + 4;
  // The lower end, the upper end and the argument name share one row, left-aligned, right-aligned
  // and centred under the frame.
  painter.drawText(QRect(area.left(), axisY, area.width(), metrics.height()), Qt::AlignLeft,
                   Number(u0));
  painter.drawText(QRect(area.left(), axisY, area.width(), metrics.height()), Qt::AlignRight,
                   Number(u1));
  painter.drawText(QRect(area.left(), axisY, area.width(), metrics.height()), Qt::AlignHCenter,
                   argument_);

  // Antialiasing is switched on only after the frame, lines and text are done, so it smooths the
  // dots alone.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 30));
  // Each dot is a filled circle of radius 2.5 pixels with no outline.
  for (const Dot& d : dots_) painter.drawEllipse(QPointF(px(d.u), py(d.r)), 2.5, 2.5);
}

}  // namespace tracemont
