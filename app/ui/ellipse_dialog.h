// CEllipseDialog: "Confidence ellipse". Asks how the ellipse round the
// chosen points is drawn: its colour, its width and whether its axes and
// centre lines are shown. "Build" accepts, "Cancel" builds nothing.
#pragma once

#include <QDialog>

#include "stats/correlation_table.h"

class QCheckBox;
class QSpinBox;

namespace tracemont {

class ColourButton;

class CEllipseDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 160;

  // Starts with the line colour of `colourCommand` (black for 0), width 10
  // and both checks off.
  explicit CEllipseDialog(int colourCommand, QWidget* parent = nullptr);

  // The choices as they stand.
  EllipseStyle Style() const;

  ColourButton& Colour() { return *colour_; }
  QSpinBox& Width() { return *width_; }
  QCheckBox& Axis() { return *axis_; }
  QCheckBox& CentreLines() { return *centre_; }

  // Runs the dialog for a request; the style on "Build", nothing on Cancel.
  static std::optional<EllipseStyle> Ask(const EllipseRequest& request, QWidget* parent);

 private:
  ColourButton* colour_ = nullptr;
  QSpinBox* width_ = nullptr;
  QCheckBox* axis_ = nullptr;
  QCheckBox* centre_ = nullptr;
};

// The small picture of an ellipse with its axes, for the ellipse dialogs.
QPixmap EllipsePicture(int size);

}  // namespace tracemont
