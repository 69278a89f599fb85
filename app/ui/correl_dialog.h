// CCorrelDialog: "Points (X,Y) correlation in selected area". For each of
// the six point colours and for their sum: the number of selected points,
// their centre, the X-Y correlation and the interfacing coefficient on the
// N x N grid chosen in the "Interfacing" list. Unchecking a colour takes it
// out of the Sum row; "Ellipse..." builds the confidence ellipse of the
// used colours through the ellipse dialog.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "stats/correlation_table.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tracemont {

class CMainDoc;

class CCorrelDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 171;
  // Asks for the ellipse's look (the ellipse dialog); nothing for Cancel.
  using AskStyle = std::function<std::optional<EllipseStyle>(const EllipseRequest& request, QWidget* parent)>;

  // Shows the selected points of the visible series of `doc`, which must
  // outlive the dialog. `currentColour` gives the editor's colour command,
  // which an ellipse of several colours takes.
  CCorrelDialog(CMainDoc& doc, std::function<int()> currentColour, QWidget* parent = nullptr);

  // Replaces the ellipse dialog (tests).
  void SetStyleQuestion(AskStyle ask) { askStyle_ = std::move(ask); }

  const CorrelationTable& Table() const { return table_; }
  // Colour rows top to bottom hold colour indices 1, 2, 3, 0, 4, 5.
  static constexpr std::array<int, 6> kRowColours{1, 2, 3, 0, 4, 5};
  QCheckBox& Check(int colourIndex) { return *checks_[static_cast<std::size_t>(colourIndex)]; }
  // Column 0..4 (number, X mean, Y mean, correlation, interfacing) of a
  // colour index's row, or of the Sum row for index 6.
  QLineEdit& Field(int colourIndex, int column) {
    return *fields_[static_cast<std::size_t>(colourIndex)][static_cast<std::size_t>(column)];
  }
  QComboBox& GridList() { return *grid_; }
  QPushButton& EllipseButton() { return *ellipse_; }

  // "Ellipse...": the ellipse dialog asks over this one, the ellipse is
  // built. Does nothing without used points.
  void BuildEllipse();

 private:
  void ShowRow(int index, const CorrelationRow& row);
  void ShowAll();

  CMainDoc& doc_;
  std::function<int()> currentColour_;
  AskStyle askStyle_;
  CorrelationTable table_;
  std::array<QCheckBox*, 6> checks_{};
  std::array<std::array<QLineEdit*, 5>, 7> fields_{};
  QComboBox* grid_ = nullptr;
  QPushButton* ellipse_ = nullptr;
  bool filling_ = false;
};

}  // namespace tracemont
