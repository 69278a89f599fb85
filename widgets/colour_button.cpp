/*
 * Defines the colour conversions and a tool button that draws its colour as a bordered swatch
 * icon. A click opens the colour dialog, and only a picked colour is stored and signalled.
 */
#include "widgets/colour_button.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace tracemont {

QColor ToQColor(Colour colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

Colour FromQColor(const QColor& colour) { return Rgb(colour.red(), colour.green(), colour.blue()); }

ColourButton::ColourButton(QString title, QWidget* parent) : QToolButton(parent), title_(std::move(title)) {
  setToolTip(title_);
  setIconSize(QSize(32, 14));
  connect(this, &QToolButton::clicked, this, &ColourButton::Pick);
  // Draws the first swatch, so the button has an icon before any colour is set.
  SetColour(0);
}

void ColourButton::SetColour(Colour colour) {
  colour_ = colour;
  QPixmap swatch(iconSize());
  swatch.fill(ToQColor(colour_));
  QPainter painter(&swatch);
  painter.setPen(QColor(96, 96, 96));
  // The rectangle is shrunk by one pixel, so the right and bottom edges of the border fall inside
  // the pixmap.
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  painter.end();
  setIcon(QIcon(swatch));
}

void ColourButton::Pick() {
  const QColor picked = QColorDialog::getColor(ToQColor(colour_), this, title_);
  // An invalid colour leaves the colour as it was and emits nothing.
  if (!picked.isValid()) return;  // cancelled
  SetColour(FromQColor(picked));
  // Emitted only here, so a call to SetColour from code never signals.
  emit ColourPicked(colour_);
}

}  // namespace tracemont
