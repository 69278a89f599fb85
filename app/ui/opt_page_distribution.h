// The "Distribution" page of the plot options sheet: how the density is
// shown (tones, vectors of its gradient or gradient tones), the quality,
// transparency, tones mixed from the point colours, the colour scale (a
// palette stepped through with "<" and ">", the percents of the largest
// density at its ends, linear or logarithmic) and the density ranges.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <array>
#include <vector>

#include "app/ui/options_page.h"
#include "stats/palette.h"
#include "widgets/number_field.h"

namespace tracemont {

class ColourButton;
class PaletteStrip;

class COptPageDistribution : public OptionsPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 189;

  // Shows the density settings of `data`; `palettes` are the lines of the
  // palette file ("<" and ">" are disabled without any). Keeps no
  // reference to `data`.
  COptPageDistribution(const DocumentData& data, std::vector<Palette> palettes, QWidget* parent = nullptr);

  int DialogId() const override { return kDialogId; }
  std::optional<Problem> Validate() const override;
  Impact Pending(const DocumentData& data) const override;
  void Apply(DocumentData& data) const override;

  // The density settings as the page would leave them: an edited quality
  // clamped to 0..3; edited range percents clamped (minimum 1..100,
  // maximum 2..100) and swapped when the minimum is larger.
  CHdistSettings Edited(const CHdistSettings& original) const;
  // "Default": scale 0..100 %, linear, a palette of one colour (black),
  // tones, quality 1.
  void RestoreDefaults();
  // "<" (-1) and ">" (+1).
  void StepPalette(int step);
  const Palette& ShownPalette() const { return palette_; }

  QRadioButton& ShowMode(int mode) { return *modes_[static_cast<std::size_t>(mode)]; }
  QSpinBox& Quality() { return *quality_; }
  QCheckBox& Transparent() { return *transparent_; }
  QCheckBox& ByColour() { return *byColour_; }
  NumberField& ScaleMaximum() { return *scaleMax_; }
  NumberField& ScaleMinimum() { return *scaleMin_; }
  QCheckBox& Logarithmic() { return *logarithmic_; }
  QCheckBox& RangesShown() { return *rangeEnabled_; }
  NumberField& RangeMinimum() { return *rangeMin_; }
  NumberField& RangeMaximum() { return *rangeMax_; }
  QPushButton& PreviousPalette() { return *previous_; }
  QPushButton& NextPalette() { return *next_; }

 private:
  std::vector<Palette> palettes_;
  Palette palette_;
  std::int32_t originalShowMode_ = 0;
  std::int32_t originalQuality_ = 1;
  double originalRangeMin_ = 0;
  double originalRangeMax_ = 0;
  std::array<QRadioButton*, 3> modes_{};
  QSpinBox* quality_ = nullptr;
  QCheckBox* transparent_ = nullptr;
  QCheckBox* byColour_ = nullptr;
  PaletteStrip* strip_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  NumberField* scaleMax_ = nullptr;
  NumberField* scaleMin_ = nullptr;
  QCheckBox* logarithmic_ = nullptr;
  QCheckBox* rangeEnabled_ = nullptr;
  ColourButton* rangeColour_ = nullptr;
  NumberField* rangeMin_ = nullptr;
  NumberField* rangeMax_ = nullptr;
};

// The palette file beside the program: StrRes/bgcolors.txt.
QString PaletteFilePath();

}  // namespace tracemont
