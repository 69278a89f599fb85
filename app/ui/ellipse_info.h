// CEllipseInfo: "Information on correlation ellipse", the panel of a
// confidence ellipse (a function of method 99). It shows the ellipse's
// equation, centre and correlation, and edits its colour, width, axes,
// centre lines and visibility at once; "Apply" also names the function by
// its equation, "Remove" removes it.
#pragma once

#include "acquire/object_panels.h"
#include "app/ui/info_panels.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tracemont {

class ColourButton;

class CEllipseInfo final : public CPlotDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 172;
  CEllipseInfo(CMainDoc& document, QWidget* parent);
  // The bound function (any method binds; an ellipse shows its numbers).
  CPlotFunc* Function() const;

  ColourButton& Colour() { return *colour_; }
  QSpinBox& Width() { return *width_; }
  QCheckBox& Axis() { return *axis_; }
  QCheckBox& CentreLines() { return *centre_; }
  QCheckBox& Visible() { return *visible_; }
  QLineEdit& Formula() { return *formula_; }
  QLineEdit& CentreX() { return *centreX_; }
  QLineEdit& CentreY() { return *centreY_; }
  QLineEdit& Correlation() { return *correlation_; }
  // "Apply": one undo step naming the function by its equation and taking
  // the settings.
  void Apply();

 protected:
  CPlot* Object() const override;
  void Fill() override;

 private:
  // The function's settings as the controls show them.
  FunctionFields Shown(const CPlotFunc& f) const;
  void WriteBack();
  ColourButton* colour_;
  QSpinBox* width_;
  QCheckBox* axis_;
  QCheckBox* centre_;
  QCheckBox* visible_;
  QLineEdit* formula_;
  QLineEdit* centreX_;
  QLineEdit* centreY_;
  QLineEdit* correlation_;
};

}  // namespace tracemont
