// The frame of the formula sheets: pages on tabs and the buttons OK,
// Cancel, Apply and Help. OK and Apply hand the work to the sheet; after a
// successful Apply, Cancel reads "Close" (what Apply made stays).
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace tracemont {

class PropertySheet : public QDialog {
  Q_OBJECT

 public:
  // `helpDialogId`: the dialog whose help topic the Help button opens.
  PropertySheet(const QString& caption, int helpDialogId, QWidget* parent);

  QTabWidget* Tabs() const { return tabs_; }
  QPushButton* OkButton() const;
  QPushButton* ApplyButton() const;
  QPushButton* CancelButton() const;
  // Apply, as the button does.
  void PressApply();

 public slots:
  // OK: the sheet's work, then close; stays open when the work is refused.
  void accept() override;

 protected:
  void AddPage(QWidget* page, const QString& title);
  // Takes the pages' fields over and does what OK and Apply do; false when
  // a field or the work was refused (the user has been told why).
  virtual bool ApplyChanges() = 0;

 private:
  QTabWidget* tabs_;
  QDialogButtonBox* buttons_;
};

}  // namespace tracemont
