/*
 * Builds combo boxes whose item data are command ids, so a dialog reads the chosen command from
 * the current item data and sets one with SelectCommand. Each colour entry shows a 12x12 swatch of
 * its command's line colour.
 */
#include "widgets/style_lists.h"

#include <QComboBox>

#include "base/colours.h"
#include "widgets/colour_button.h"

namespace tracemont {

QComboBox* NewColourCommandList(QWidget* parent) {
  auto* list = new QComboBox(parent);
  for (int index = 0; index < kColourCount; ++index) {
    const int command = ColourCommandOfIndex(index);
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(LineColourOfCommand(command)));
    list->addItem(QIcon(swatch), QString::fromStdString(ColourNameOfCommand(command)), command);
  }
  return list;
}

QComboBox* NewShapeCommandList(QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->addItem(QObject::tr("Round"), cmd::kRoundPoints);
  list->addItem(QObject::tr("Cross"), cmd::kCrossPoints);
  list->addItem(QObject::tr("Triangle"), cmd::kTrianglePoints);
  return list;
}

bool SelectCommand(QComboBox* list, int command) {
  const int at = list->findData(command);
  // findData gives -1 when no entry carries the command.
  if (at < 0) return false;
  list->setCurrentIndex(at);
  return true;
}

}  // namespace tracemont
