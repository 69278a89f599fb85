// The "Diagram" page of the plot options sheet: the size of the squares,
// the number of points in each, the symbol ("None", "Circle", "Square"),
// where the symbols stand ("Fixed" in their squares or "On mean" of their
// points), centre lines and trend lines.
#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <array>

#include "app/ui/options_page.h"
#include "widgets/number_field.h"

namespace tracemont {

class COptPageDiagram : public OptionsPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 183;
  // Sides typed are taken within these limits (cm); the diagram keeps its
  // squares within 0.05..1.0 cm in any case.
  static constexpr double kMinSide = 0.2;
  static constexpr double kMaxSide = 5.0;

  // Shows the diagram settings of `data`; keeps no reference to it.
  explicit COptPageDiagram(const DocumentData& data, QWidget* parent = nullptr);

  int DialogId() const override { return kDialogId; }
  std::optional<Problem> Validate() const override;
  Impact Pending(const DocumentData& data) const override;
  void Apply(DocumentData& data) const override;

  // The diagram settings as the page would leave them: typed sides clamped
  // to 0.2..5.0 cm, then to the squares' own 0.05..1.0 cm.
  CHstatSettings Edited(const CHstatSettings& original) const;
  // "Default": 1.0 x 1.0 cm, label, circles, trend lines; the position and
  // the centre lines stay.
  void RestoreDefaults();
  // "Square": the height takes the width.
  void MakeSquare();

  NumberField& CellWidth() { return *width_; }
  NumberField& CellHeight() { return *height_; }
  QCheckBox& Label() { return *label_; }
  QRadioButton& Symbol(int kind) { return *symbols_[static_cast<std::size_t>(kind)]; }
  QRadioButton& Fixed() { return *fixed_; }
  QRadioButton& OnMean() { return *onMean_; }
  QCheckBox& CentreLines() { return *centreLines_; }
  QCheckBox& TrendLines() { return *trendLines_; }

 private:
  CHCell originalCell_;
  std::int32_t originalSymbols_ = 1;
  NumberField* width_ = nullptr;
  NumberField* height_ = nullptr;
  QCheckBox* label_ = nullptr;
  std::array<QRadioButton*, 3> symbols_{};
  QRadioButton* fixed_ = nullptr;
  QRadioButton* onMean_ = nullptr;
  QCheckBox* centreLines_ = nullptr;
  QCheckBox* trendLines_ = nullptr;
};

}  // namespace tracemont
