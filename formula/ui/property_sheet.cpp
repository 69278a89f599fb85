/*
 * Frames a sheet as a QDialog holding a QTabWidget over a QDialogButtonBox with OK, Cancel, Apply
 * and Help. Subclasses add their pages with AddPage and do their work in ApplyChanges. OK reaches
 * that work through the overridden accept, Apply reaches it through PressApply, and Cancel rejects
 * without it.
 */
#include "formula/ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/help_system.h"

namespace tracemont {

PropertySheet::PropertySheet(const QString& caption, int helpDialogId, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  buttons_ = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  AddDialogHelp(*buttons_, helpDialogId);
  layout->addWidget(buttons_);
  // The box's accepted signal goes to the overridden accept, so OK closes the dialog only when
  // ApplyChanges returns true.
  connect(buttons_, &QDialogButtonBox::accepted, this, &PropertySheet::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &PropertySheet::reject);
  connect(ApplyButton(), &QPushButton::clicked, this, &PropertySheet::PressApply);
}

QPushButton* PropertySheet::OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
QPushButton* PropertySheet::ApplyButton() const {
  return buttons_->button(QDialogButtonBox::Apply);
}
QPushButton* PropertySheet::CancelButton() const {
  return buttons_->button(QDialogButtonBox::Cancel);
}

void PropertySheet::AddPage(QWidget* page, const QString& title) { tabs_->addTab(page, title); }

void PropertySheet::PressApply() {
  if (ApplyChanges()) CancelButton()->setText(tr("Close"));
}

void PropertySheet::accept() {
  if (ApplyChanges()) QDialog::accept();
}

}  // namespace tracemont
