// "Calibrate Picture": the user clicks reference points on the background
// picture (two on its X axis and two on its Y axis, or three anywhere for a
// turned scan), types their values, marks an axis logarithmic, or lets the
// axes be read off the picture; Apply sets the document's scales (one undo
// step) so that the picture's axes coincide with the plot's. A turned scan
// is straightened into a copy beside it, which the document then shows.
#pragma once

#include <QDialog>
#include <QPointF>
#include <QPointer>
#include <array>
#include <optional>

#include "acquire/picture_calibration.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tracemont {

class CMainDoc;
class CMainView;

class CCalibrateDialog : public QDialog {
  Q_OBJECT

 public:
  // The document must outlive the dialog.
  CCalibrateDialog(CMainDoc& document, CMainView& view, QWidget* parent = nullptr);
  ~CCalibrateDialog() override;

  enum class Mode { kAxes, kThreePoints };
  void SetMode(Mode mode);
  Mode CurrentMode() const { return mode_; }
  // Arms row `row` (0..3: X1, X2, Y1, Y2; or P1..P3): the next click on the
  // view places it.
  void StartPicking(int row);
  // Places row `row` at a picture position (continuous pixels) directly.
  void SetPicturePoint(int row, QPointF picture);
  std::optional<QPointF> PicturePoint(int row) const {
    return rows_[static_cast<std::size_t>(row)].at;
  }
  void SetValues(int row, std::optional<double> x, std::optional<double> y);
  void SetLogarithmic(bool x, bool y);
  // Reads the axes off the picture and fills the rows (the outermost labels
  // that agree on each axis); false with the reason shown when it cannot.
  bool ReadAxesFromPicture();
  // Sets the scales; false with the reason shown in the dialog.
  bool Apply();
  // What the dialog says to the user now (a problem, what was done).
  QString Status() const;
  QString Report() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Row {
    QLabel* name = nullptr;
    QLabel* where = nullptr;
    QLineEdit* x = nullptr;
    QLineEdit* y = nullptr;
    QPushButton* pick = nullptr;
    std::optional<QPointF> at;  // picture coordinates
  };
  void ShowRows();
  void ShowMarks();
  void Picked(QPointF page);
  void StopPicking();
  void Say(const QString& text);
  std::optional<CalibrationResult> Calibration(QString& problem) const;

  CMainDoc& document_;
  // The frame deletes its view and the dialog in either order.
  QPointer<CMainView> view_;
  Mode mode_ = Mode::kAxes;
  int picking_ = -1;
  std::array<Row, 4> rows_;
  QRadioButton* axesMode_ = nullptr;
  QRadioButton* pointsMode_ = nullptr;
  QCheckBox* logX_ = nullptr;
  QCheckBox* logY_ = nullptr;
  QPlainTextEdit* report_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tracemont
