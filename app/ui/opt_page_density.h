// The "Density" page of the plot options sheet: the kernel each point
// spreads ("Normal", "Uniform", "Inverse square"), whether the density
// follows the points' marker areas and whether marker sizes follow the
// axis scales.
#pragma once

#include <QCheckBox>
#include <QRadioButton>
#include <array>

#include "app/ui/options_page.h"

namespace tracemont {

class COptPageDensity : public OptionsPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 185;

  // Shows the density settings of `data`; keeps no reference to it.
  explicit COptPageDensity(const DocumentData& data, QWidget* parent = nullptr);

  int DialogId() const override { return kDialogId; }
  // Marker sizes that start or stop following the scales change the
  // outlines; the kernel and the area weighting only the picture.
  Impact Pending(const DocumentData& data) const override;
  void Apply(DocumentData& data) const override;

  // The density settings as the page would leave them.
  CHdistSettings Edited(const CHdistSettings& original) const;
  // "Default": normal kernel, both checks off.
  void RestoreDefaults();
  QRadioButton& Kernel(int kind) { return *kernels_[static_cast<std::size_t>(kind)]; }
  QCheckBox& AreaProportional() { return *areaProportional_; }
  QCheckBox& SizeFollowsScale() { return *sizeFollowsScale_; }

 private:
  std::array<QRadioButton*, 3> kernels_{};
  QCheckBox* areaProportional_ = nullptr;
  QCheckBox* sizeFollowsScale_ = nullptr;
};

}  // namespace tracemont
