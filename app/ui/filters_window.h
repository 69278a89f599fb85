// The "Filters" window: a small modeless window choosing the picture filter
// of the density tones (none, blur, sharpen, contrast, grey, invert). The
// filter belongs to the view, not to the document.
#pragma once

#include <QDialog>
#include <array>

class QRadioButton;

namespace tracemont {

class CFiltersWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 195;
  explicit CFiltersWindow(QWidget* parent = nullptr);

  // Shows the filter without telling anyone.
  void SetFilter(int filter);
  int Filter() const;
  QRadioButton& Choice(int filter) { return *choices_[static_cast<std::size_t>(filter)]; }

 signals:
  // The user chose a filter (0..5).
  void FilterChosen(int filter);

 private:
  std::array<QRadioButton*, 6> choices_{};
};

}  // namespace tracemont
