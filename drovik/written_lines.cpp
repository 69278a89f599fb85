/*
 * Keeps every appended line and paints only as many of the newest as the widget's height holds,
 * each cut at the right edge, while the tool tip always carries all of them whole.
 */
#include "drovik/written_lines.h"

#include <QPainter>

namespace tracemont::drovik {
namespace {
constexpr int kVisibleLines = 6;
}

WrittenLines::WrittenLines(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(fontMetrics().lineSpacing() * 2);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize WrittenLines::sizeHint() const { return {400, fontMetrics().lineSpacing() * kVisibleLines}; }

void WrittenLines::Append(const QString& line) {
  lines_.append(line);
  // Long lines are cut at the window's edge; the tool tip has them whole.
  setToolTip(lines_.join(QLatin1Char('\n')));
  update();
}

void WrittenLines::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  const int spacing = p.fontMetrics().lineSpacing();
  const int fit = std::max(1, height() / spacing);
  const qsizetype first = std::max<qsizetype>(0, lines_.size() - fit);
  int y = p.fontMetrics().ascent();
  for (qsizetype i = first; i < lines_.size(); ++i, y += spacing)
    p.drawText(0, y, p.fontMetrics().elidedText(lines_[i], Qt::ElideRight, width()));
}

}  // namespace tracemont::drovik
