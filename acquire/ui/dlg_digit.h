// The limits dialog of digitizing ("Set values in graphic digitization
// limits"): the values at the edges of the search region, whether the axes
// take them, and the digitization step. Given the picture, it also shows
// which pixels are the curve: the drawing colour's class or a colour picked
// from the picture with its tolerance, colours left out, following the
// curve, and the points a run would trace.
#pragma once

#include <QDialog>
#include <functional>

#include "acquire/digitize.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tracemont {

class CurvePreview;

// What the colour section traces: the picture, the part searched and how.
struct DigitPicture {
  PixelBuffer pixels;     // the picture layer or the grabbed screen
  PixelRect search;       // the part searched (pixels)
  int colourCommand = 0;  // the drawing colour, whose class is the default
  int dpiX = 96;          // the resolution the step is measured at
  int dpiY = 96;
  bool skipWhite = true;  // pure white is never the curve (the picture layer)
  std::function<bool(Point)> inside;  // the traced pixels a run keeps; all when empty
};

class CDlgDigit : public QDialog {
  Q_OBJECT
 public:
  // Shows `limits` (copied); the old limits are taken from them now.
  explicit CDlgDigit(const DigitLimits& limits, QWidget* parent = nullptr);

  // The values after OK: edited limits (and the changed flag), Recalc X/Y,
  // the step. Unedited boxes keep their exact values.
  const DigitLimits& Limits() const { return limits_; }

  // Shows the colour section over `picture`, starting from `choice`.
  void SetPicture(DigitPicture picture, const CurveChoice& choice);
  // How the curve is told apart after OK (the classic class without a picture).
  const CurveChoice& Choice() const { return choice_; }
  // Picks the curve's colour or leaves one out, as clicks on the picture do.
  void PickColour(Colour colour);
  void ExcludeColour(Colour colour);
  // What the preview shows: the points and curves a run would give.
  std::size_t PreviewPoints() const;
  std::size_t PreviewCurves() const { return preview_.size(); }

  void accept() override;

 private:
  QLineEdit* LimitBox(int which);
  QGroupBox* MakeCurveSection();
  void ChoiceChanged();  // reads the controls into the choice and traces again
  void ShowChoice();     // writes the choice into the controls
  void Retrace();
  DigitLimits limits_;
  QLineEdit* boxes_[4] = {};  // X max, Y max, X min, Y min
  bool edited_[4] = {};
  QCheckBox* recalcX_ = nullptr;
  QCheckBox* recalcY_ = nullptr;
  QSpinBox* step_ = nullptr;

  DigitPicture picture_;
  CurveChoice choice_;
  std::vector<std::vector<Point>> preview_;
  bool showing_ = false;  // the controls are being filled
  QGroupBox* curveBox_ = nullptr;
  QRadioButton* byClass_ = nullptr;
  QRadioButton* byPicked_ = nullptr;
  QLabel* pickedSwatch_ = nullptr;
  QDoubleSpinBox* tolerance_ = nullptr;
  QLabel* excludedSwatches_ = nullptr;
  QCheckBox* follow_ = nullptr;
  QCheckBox* markers_ = nullptr;
  CurvePreview* previewView_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tracemont
