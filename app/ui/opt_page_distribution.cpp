/*
 * Builds the Distribution page, which sets how the density is shown, its colour scale with a
 * palette chosen from a list, and the density ranges, and maps the widgets back into the
 * document's density settings. The constructor keeps the stored show mode, quality, range bounds
 * and palette. The palette is edited in palette_ rather than in a widget: the arrow buttons step
 * it through palettes_ and PaletteStrip draws it. Edited copies the given settings and writes only
 * what changed; Pending and Apply both rely on it, and Pending reports Redraw for any difference,
 * including in the derived cells.
 */
#include "app/ui/opt_page_distribution.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "stats/colour_levels.h"
#include "widgets/colour_button.h"

namespace tracemont {

// The tones of a palette from no density (left) to the largest (right).
class PaletteStrip : public QWidget {
 public:
  explicit PaletteStrip(QWidget* parent = nullptr) : QWidget(parent) {
    setMinimumSize(160, 18);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // Copies the colours into a new ColourLevel and repaints, so the strip keeps no reference to the
  // palette.
  void SetPalette(const Palette& palette) {
    std::vector<Colour> colours(palette.begin(), palette.end());
    level_ = ColourLevel(std::move(colours));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // w is the last pixel column and at least 1, so the division never divides by zero. Example:
    // width 161 gives w = 160, so x = 0 samples 0.0 and x = 160 samples 1.0.
    const int w = std::max(1, width() - 1);
    for (int x = 0; x < width(); ++x) {
      const Colour c = level_.At(static_cast<double>(x) / w);
      p.setPen(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
      p.drawLine(x, 0, x, height() - 1);
    }
    // The frame is drawn after the tones, so it lies on top of them.
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  ColourLevel level_;
};

// In this file it is used only for the tooltip shown when no palettes were given.
QString PaletteFilePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/StrRes/bgcolors.txt"); }

namespace {

// With autoDefault off, the button does not become the dialog's default button when it has focus.
QPushButton* SmallButton(const QString& text, const QString& tip) {
  auto* b = new QPushButton(text);
  b->setAutoDefault(false);
  b->setToolTip(tip);
  return b;
}

// Whether the user typed another number than the stored one.
bool Typed(const NumberField& field, double original) { return field.Value() != original; }

}  // namespace

COptPageDistribution::COptPageDistribution(const DocumentData& data, std::vector<Palette> palettes, QWidget* parent)
    : OptionsPage(parent), palettes_(std::move(palettes)) {
  const CHdistSettings& d = data.histo.density;
  originalShowMode_ = d.showMode;
  originalQuality_ = d.quality;
  originalRangeMin_ = d.range.minimum;
  originalRangeMax_ = d.range.maximum;
  palette_ = d.colourScale.values;
  auto* layout = new QVBoxLayout(this);

  auto* showBox = new QGroupBox(QStringLiteral("Show"));
  auto* showGrid = new QGridLayout(showBox);
  const char* const names[] = {"Tones", "Vectors", "Gradient tones"};
  const char* const tips[] = {"Cells in the tones of the palette", "Arrows along the density gradient",
                              "Tones blended smoothly between larger cells"};
  for (std::size_t m = 0; m < modes_.size(); ++m) {
    modes_[m] = new QRadioButton(QString::fromLatin1(names[m]));
    modes_[m]->setToolTip(QString::fromLatin1(tips[m]));
    showGrid->addWidget(modes_[m], 0, static_cast<int>(m));
  }
  // A stored mode outside 0..2 shows as Tones, and Edited keeps it unless another mode is checked.
  modes_[static_cast<std::size_t>(d.showMode >= 0 && d.showMode <= 2 ? d.showMode : 0)]->setChecked(true);
  quality_ = new QSpinBox;
  quality_->setRange(0, 3);
  // An out-of-range quality shows clamped, for example 5 as 3; Edited keeps 5 unless the spin box
  // is moved away from 3.
  quality_->setValue(std::clamp(d.quality, 0, 3));
  quality_->setToolTip(QStringLiteral("0: large cells, fast; 3: small cells, slow for the inverse-square kernel"));
  showGrid->addWidget(new QLabel(QStringLiteral("Quality (0..3)")), 1, 0);
  showGrid->addWidget(quality_, 1, 1);
  transparent_ = new QCheckBox(QStringLiteral("Transparent"));
  transparent_->setChecked(d.transparent != 0);
  transparent_->setToolTip(QStringLiteral("Tones let what lies beneath show through"));
  byColour_ = new QCheckBox(QStringLiteral("Points color"));
  byColour_->setChecked(d.byColour != 0);
  byColour_->setToolTip(QStringLiteral("Tones mixed from the colours of the points"));
  showGrid->addWidget(transparent_, 2, 0);
  showGrid->addWidget(byColour_, 2, 1, 1, 2);
  layout->addWidget(showBox);

  auto* scaleBox = new QGroupBox(QStringLiteral("Color scale"));
  auto* scaleGrid = new QGridLayout(scaleBox);
  strip_ = new PaletteStrip;
  strip_->SetPalette(palette_);
  previous_ = SmallButton(QStringLiteral("<"), QStringLiteral("The previous palette"));
  next_ = SmallButton(QStringLiteral(">"), QStringLiteral("The next palette"));
  const bool havePalettes = !palettes_.empty();
  previous_->setEnabled(havePalettes);
  next_->setEnabled(havePalettes);
  // Without palettes the step buttons are disabled, and the strip still shows the document's own
  // palette.
  if (!havePalettes) strip_->setToolTip(QStringLiteral("No palettes: %1 is missing or empty").arg(PaletteFilePath()));
  connect(previous_, &QPushButton::clicked, this, [this] { StepPalette(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { StepPalette(1); });
  auto* stripRow = new QHBoxLayout;
  stripRow->addWidget(previous_);
  stripRow->addWidget(strip_, 1);
  stripRow->addWidget(next_);
  scaleGrid->addLayout(stripRow, 0, 0, 1, 4);
  // first holds the maximum percent and second the minimum, and Edited writes them back the same
  // way.
  scaleMax_ = new NumberField(0, 100);
  scaleMax_->SetValue(d.colourScale.first);
  scaleMin_ = new NumberField(0, 100);
  scaleMin_->SetValue(d.colourScale.second);
  scaleGrid->addWidget(new QLabel(QStringLiteral("Maximum, %")), 1, 0);
  scaleGrid->addWidget(scaleMax_, 1, 1);
  scaleGrid->addWidget(new QLabel(QStringLiteral("Minimum, %")), 1, 2);
  scaleGrid->addWidget(scaleMin_, 1, 3);
  logarithmic_ = new QCheckBox(QStringLiteral("Logarithmic"));
  logarithmic_->setChecked(d.colourScale.flag != 0);
  auto* defaults = SmallButton(QStringLiteral("Default"), QStringLiteral("A black scale over 0..100 %, tones, quality 1"));
  connect(defaults, &QPushButton::clicked, this, &COptPageDistribution::RestoreDefaults);
  scaleGrid->addWidget(logarithmic_, 2, 0, 1, 2);
  scaleGrid->addWidget(defaults, 2, 3);
  layout->addWidget(scaleBox);

  auto* rangeBox = new QGroupBox(QStringLiteral("Density ranges"));
  auto* rangeGrid = new QGridLayout(rangeBox);
  rangeEnabled_ = new QCheckBox(QStringLiteral("Show the ranges"));
  rangeEnabled_->setChecked(d.range.enabled != 0);
  rangeColour_ = new ColourButton(QStringLiteral("Range color"));
  rangeColour_->SetColour(d.range.colour);
  // The fields show percents of the largest density and hold fractions;
  // any number is taken and clamped when applied.
  rangeMin_ = new NumberField(-1e9, 1e9);
  rangeMin_->SetDisplayFactor(100);
  rangeMin_->SetValue(d.range.minimum);
  rangeMax_ = new NumberField(-1e9, 1e9);
  rangeMax_->SetDisplayFactor(100);
  rangeMax_->SetValue(d.range.maximum);
  rangeGrid->addWidget(rangeEnabled_, 0, 0, 1, 2);
  rangeGrid->addWidget(new QLabel(QStringLiteral("Color")), 0, 2);
  rangeGrid->addWidget(rangeColour_, 0, 3);
  rangeGrid->addWidget(new QLabel(QStringLiteral("Minimum, %")), 1, 0);
  rangeGrid->addWidget(rangeMin_, 1, 1);
  rangeGrid->addWidget(new QLabel(QStringLiteral("Maximum, %")), 1, 2);
  rangeGrid->addWidget(rangeMax_, 1, 3);
  layout->addWidget(rangeBox);
  layout->addStretch();
}

// The call is qualified with the namespace so it reaches the free function rather than this
// member; only palette_ and the strip change until Apply.
void COptPageDistribution::StepPalette(int step) {
  palette_ = tracemont::StepPalette(palettes_, palette_, step);
  strip_->SetPalette(palette_);
}

// Transparency, point colours and the range settings are left as they are.
void COptPageDistribution::RestoreDefaults() {
  scaleMax_->SetValue(100);
  scaleMin_->SetValue(0);
  logarithmic_->setChecked(false);
  palette_ = {0};
  strip_->SetPalette(palette_);
  modes_[0]->setChecked(true);
  quality_->setValue(1);
}

// Each bound is checked for being a number before the two are compared, so the comparison never
// reads an invalid field. Equal bounds are refused.
std::optional<OptionsPage::Problem> COptPageDistribution::Validate() const {
  if (!scaleMax_->IsValid())
    return Problem{scaleMax_, QStringLiteral("The maximum of the scale must be a number %1 %").arg(scaleMax_->RangeText())};
  if (!scaleMin_->IsValid())
    return Problem{scaleMin_, QStringLiteral("The minimum of the scale must be a number %1 %").arg(scaleMin_->RangeText())};
  if (!(scaleMin_->Value() < scaleMax_->Value()))
    return Problem{scaleMin_, QStringLiteral("The minimum of the scale must be below its maximum.")};
  if (!rangeMin_->IsValid()) return Problem{rangeMin_, QStringLiteral("The minimum of the ranges must be a number.")};
  if (!rangeMax_->IsValid()) return Problem{rangeMax_, QStringLiteral("The maximum of the ranges must be a number.")};
  return std::nullopt;
}

CHdistSettings COptPageDistribution::Edited(const CHdistSettings& original) const {
  CHdistSettings d = original;
  for (std::size_t m = 0; m < modes_.size(); ++m)
    if (modes_[m]->isChecked() && !(m == 0 && (originalShowMode_ < 0 || originalShowMode_ > 2)))
      d.showMode = static_cast<std::int32_t>(m);
  // Quality is written only when the spin box has moved off the shown, clamped value, so a stored
  // quality outside 0..3 survives an untouched page.
  if (quality_->value() != std::clamp(originalQuality_, 0, 3)) d.quality = std::clamp(quality_->value(), 0, 3);
  // Runs after quality is settled. Pending compares fine and coarse, so a change that shows up in
  // them counts as a redraw.
  d.DeriveCells();
  d.transparent = CheckedFlag(*transparent_, original.transparent);
  d.byColour = CheckedFlag(*byColour_, original.byColour);
  // Unlike the guarded fields above, the palette, the scale bounds and the range colour are
  // written every time.
  d.colourScale.values = palette_;
  d.colourScale.first = scaleMax_->Value();
  d.colourScale.second = scaleMin_->Value();
  d.colourScale.flag = CheckedFlag(*logarithmic_, original.colourScale.flag);
  d.range.enabled = CheckedFlag(*rangeEnabled_, original.range.enabled);
  d.range.colour = rangeColour_->GetColour();
  // The bounds are rewritten only if either field was typed; then both are clamped and put in
  // order. Example: a typed minimum 0.5 and maximum 0.3 become 0.3 and 0.5, and a minimum of 0
  // becomes 0.01.
  if (Typed(*rangeMin_, originalRangeMin_) || Typed(*rangeMax_, originalRangeMax_)) {
    double lo = std::clamp(rangeMin_->Value(), 0.01, 1.0);
    double hi = std::clamp(rangeMax_->Value(), 0.02, 1.0);
    if (lo > hi) std::swap(lo, hi);
    d.range.minimum = lo;
    d.range.maximum = hi;
  }
  return d;
}

OptionsPage::Impact COptPageDistribution::Pending(const DocumentData& data) const {
  const CHdistSettings& now = data.histo.density;
  const CHdistSettings edited = Edited(now);
  const bool same = edited.showMode == now.showMode && edited.quality == now.quality &&
                    edited.transparent == now.transparent && edited.byColour == now.byColour &&
                    edited.colourScale.values == now.colourScale.values &&
                    edited.colourScale.first == now.colourScale.first &&
                    edited.colourScale.second == now.colourScale.second &&
                    edited.colourScale.flag == now.colourScale.flag && edited.range == now.range &&
                    edited.fine == now.fine && edited.coarse == now.coarse;
  // Every setting here only repaints, so this page never reports Outlines.
  return same ? Impact::None : Impact::Redraw;
}

// Edited starts from the current document, while its untouched-field checks use the values held
// since construction.
void COptPageDistribution::Apply(DocumentData& data) const { data.histo.density = Edited(data.histo.density); }

}  // namespace tracemont
