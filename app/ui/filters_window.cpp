/*
 * Implements a modeless dialog with six radio buttons in one exclusive QButtonGroup, whose ids 0
 * to 5 are the filter numbers. A user click emits FilterChosen with that id. SetFilter and Filter
 * set and read the checked button without emitting anything, since setChecked does not raise
 * idClicked.
 */
#include "app/ui/filters_window.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tracemont {

CFiltersWindow::CFiltersWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Filters"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel(tr("Filter of the density tones:"));
  layout->addWidget(note);
  auto* group = new QButtonGroup(this);
  const char* const names[] = {"None", "Blur", "Sharpen", "Contrast", "Grey", "Invert"};
  const char* const tips[] = {"The tones as they are", "Each pixel the mean of its neighbours",
                              "Edges between tones stand out", "Light tones lighter, dark tones darker",
                              "Tones in grey", "Every colour inverted"};
  // names and tips hold exactly as many entries as choices_, so k indexes all three together and
  // doubles as the button id.
  for (std::size_t k = 0; k < choices_.size(); ++k) {
    choices_[k] = new QRadioButton(tr(names[k]));
    choices_[k]->setToolTip(tr(tips[k]));
    group->addButton(choices_[k], static_cast<int>(k));
    layout->addWidget(choices_[k]);
  }
  // "None" is checked at start, matching the fallback of Filter().
  choices_[0]->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { emit FilterChosen(id); });
}

void CFiltersWindow::SetFilter(int filter) {
  // Values outside 0..5 are ignored and the current choice stays.
  if (filter >= 0 && filter < static_cast<int>(choices_.size())) choices_[static_cast<std::size_t>(filter)]->setChecked(true);
}

int CFiltersWindow::Filter() const {
  for (std::size_t k = 0; k < choices_.size(); ++k)
    if (choices_[k]->isChecked()) return static_cast<int>(k);
  // Returns 0 ("None") if no button is checked.
  return 0;
}

}  // namespace tracemont
