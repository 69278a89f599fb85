/*
 * Builds the Density page from the document's density settings and turns its widgets back into
 * settings on demand. Edited starts from a copy of the given settings and overwrites only what the
 * widgets decide, and both Pending and Apply go through it, so what Pending reports is what Apply
 * stores. Pending ranks a change in marker scaling above a change of kernel or area weighting.
 */
#include "app/ui/opt_page_density.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tracemont {

COptPageDensity::COptPageDensity(const DocumentData& data, QWidget* parent) : OptionsPage(parent) {
  const CHdistSettings& d = data.histo.density;
  auto* layout = new QVBoxLayout(this);

  auto* kernelBox = new QGroupBox(QStringLiteral("Kernel of a point"));
  auto* kernelColumn = new QVBoxLayout(kernelBox);
  const char* const names[] = {"Normal", "Uniform", "Inverse square"};
  const char* const tips[] = {
      "Each point spreads like a bell over two and a half marker sizes",
      "Each point spreads evenly over its marker",
      "Each point reaches every cell, weakening with the square of the distance (slow for many points)"};
  for (std::size_t k = 0; k < kernels_.size(); ++k) {
    kernels_[k] = new QRadioButton(QString::fromLatin1(names[k]));
    kernels_[k]->setToolTip(QString::fromLatin1(tips[k]));
    kernelColumn->addWidget(kernels_[k]);
  }
  // A stored kind outside 0..2 shows as Normal, and Edited keeps that stored kind unless a
  // different kernel is checked.
  const int kind = d.kernelKind >= 0 && d.kernelKind <= 2 ? d.kernelKind : 0;
  kernels_[static_cast<std::size_t>(kind)]->setChecked(true);
  layout->addWidget(kernelBox);

  areaProportional_ = new QCheckBox(QStringLiteral("The density is proportional to the point area"));
  areaProportional_->setChecked(d.areaProportional != 0);
  sizeFollowsScale_ = new QCheckBox(QStringLiteral("Point size varies with a scale"));
  sizeFollowsScale_->setChecked(d.sizeFollowsScale != 0);
  sizeFollowsScale_->setToolTip(QStringLiteral("Markers grow and shrink with the axis scales"));
  layout->addWidget(areaProportional_);
  layout->addWidget(sizeFollowsScale_);

  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton(QStringLiteral("Default"));
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, &COptPageDensity::RestoreDefaults);
  buttons->addStretch();
  buttons->addWidget(defaults);
  layout->addLayout(buttons);
  layout->addStretch();
}

// Only the widgets change; the document is untouched until the sheet calls Apply.
void COptPageDensity::RestoreDefaults() {
  kernels_[0]->setChecked(true);
  areaProportional_->setChecked(false);
  sizeFollowsScale_->setChecked(false);
}

CHdistSettings COptPageDensity::Edited(const CHdistSettings& original) const {
  CHdistSettings d = original;
  // Normal counts only when the stored kind was valid. Example: stored kind 7 shows Normal, and
  // with Normal still checked, k = 0 is skipped and 7 stays; checking Uniform gives 1.
  for (std::size_t k = 0; k < kernels_.size(); ++k)
    if (kernels_[k]->isChecked() && (k != 0 || (original.kernelKind >= 0 && original.kernelKind <= 2)))
      d.kernelKind = static_cast<std::int32_t>(k);
  d.areaProportional = CheckedFlag(*areaProportional_, original.areaProportional);
  d.sizeFollowsScale = CheckedFlag(*sizeFollowsScale_, original.sizeFollowsScale);
  return d;
}

OptionsPage::Impact COptPageDensity::Pending(const DocumentData& data) const {
  const CHdistSettings& now = data.histo.density;
  const CHdistSettings edited = Edited(now);
  // This test comes first, so changing both the scaling and the kernel reports Outlines rather
  // than Redraw.
  if (edited.sizeFollowsScale != now.sizeFollowsScale) return Impact::Outlines;
  if (edited.kernelKind != now.kernelKind || edited.areaProportional != now.areaProportional) return Impact::Redraw;
  return Impact::None;
}

// Edited starts from the current settings, so fields this page does not show keep their values.
void COptPageDensity::Apply(DocumentData& data) const { data.histo.density = Edited(data.histo.density); }

}  // namespace tracemont
