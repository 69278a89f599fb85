/*
 * Builds the Diagram page from the document's histogram diagram settings and maps its widgets back
 * to them. The constructor records the stored cell and symbol kind so Edited can tell untouched
 * fields from edited ones. Edited copies the given settings and replaces only what changed.
 * Pending and Apply both use it, and Pending reports Redraw for any difference.
 */
#include "app/ui/opt_page_diagram.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tracemont {

COptPageDiagram::COptPageDiagram(const DocumentData& data, QWidget* parent) : OptionsPage(parent) {
  const CHstatSettings& g = data.histo.diagram;
  // Compared with the typed sides: a side left as stored is kept as it was, even outside
  // kMinSide..kMaxSide.
  originalCell_ = g.cell;
  originalSymbols_ = g.symbols;
  auto* layout = new QVBoxLayout(this);

  auto* cellBox = new QGroupBox(QStringLiteral("Cell size, cm:"));
  auto* cellRow = new QHBoxLayout(cellBox);
  width_ = new NumberField(0.001, 1000);
  width_->SetValue(g.cell.width);
  height_ = new NumberField(0.001, 1000);
  height_->SetValue(g.cell.height);
  auto* square = new QPushButton(QStringLiteral("Square"));
  square->setAutoDefault(false);
  square->setToolTip(QStringLiteral("The height takes the width"));
  connect(square, &QPushButton::clicked, this, &COptPageDiagram::MakeSquare);
  cellRow->addWidget(new QLabel(QStringLiteral("Width")));
  cellRow->addWidget(width_);
  cellRow->addWidget(new QLabel(QStringLiteral("Height")));
  cellRow->addWidget(height_);
  cellRow->addWidget(square);
  layout->addWidget(cellBox);

  label_ = new QCheckBox(QStringLiteral("Label  (points in cell)"));
  label_->setChecked(g.labelMaximum != 0);
  layout->addWidget(label_);

  auto* symbolBox = new QGroupBox(QStringLiteral("Symbols"));
  auto* symbolRow = new QHBoxLayout(symbolBox);
  const char* const names[] = {"None", "Circle", "Square"};
  for (std::size_t k = 0; k < symbols_.size(); ++k) {
    symbols_[k] = new QRadioButton(QString::fromLatin1(names[k]));
    symbolRow->addWidget(symbols_[k]);
  }
  // A stored symbol kind outside 0..2 shows as None, and Edited keeps the stored kind unless
  // another button is checked.
  symbols_[static_cast<std::size_t>(g.symbols >= 0 && g.symbols <= 2 ? g.symbols : 0)]->setChecked(true);
  layout->addWidget(symbolBox);

  auto* positionBox = new QGroupBox(QStringLiteral("Cells positions"));
  auto* positionRow = new QHBoxLayout(positionBox);
  fixed_ = new QRadioButton(QStringLiteral("Fixed"));
  fixed_->setToolTip(QStringLiteral("Each symbol stands in the middle of its square"));
  onMean_ = new QRadioButton(QStringLiteral("On mean"));
  onMean_->setToolTip(QStringLiteral("Each symbol stands on the mean position of its points"));
  (g.fixedPosition ? fixed_ : onMean_)->setChecked(true);
  positionRow->addWidget(fixed_);
  positionRow->addWidget(onMean_);
  layout->addWidget(positionBox);

  centreLines_ = new QCheckBox(QStringLiteral("Show center lines"));
  centreLines_->setChecked(g.centreLines != 0);
  trendLines_ = new QCheckBox(QStringLiteral("Show trands lines"));
  trendLines_->setChecked(g.trendLines != 0);
  trendLines_->setToolTip(QStringLiteral("The regression line of the points of each square"));
  layout->addWidget(centreLines_);
  layout->addWidget(trendLines_);

  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton(QStringLiteral("Default"));
  defaults->setAutoDefault(false);
  connect(defaults, &QPushButton::clicked, this, &COptPageDiagram::RestoreDefaults);
  buttons->addStretch();
  buttons->addWidget(defaults);
  layout->addLayout(buttons);
  layout->addStretch();
}

// Only the field changes; the document waits for Apply.
void COptPageDiagram::MakeSquare() { height_->SetValue(width_->Value()); }

void COptPageDiagram::RestoreDefaults() {
  width_->SetValue(1.0);
  height_->SetValue(1.0);
  label_->setChecked(true);
  symbols_[1]->setChecked(true);
  trendLines_->setChecked(true);
}

// The width is checked first, so when both fields are bad the width's problem is the one reported.
std::optional<OptionsPage::Problem> COptPageDiagram::Validate() const {
  if (!width_->IsValid()) return Problem{width_, QStringLiteral("The cell width must be a number of centimetres.")};
  if (!height_->IsValid()) return Problem{height_, QStringLiteral("The cell height must be a number of centimetres.")};
  return std::nullopt;
}

CHstatSettings COptPageDiagram::Edited(const CHstatSettings& original) const {
  CHstatSettings g = original;
  // Example: a stored 0.1 left untouched stays 0.1 here; a typed 7 becomes 5.0; a typed 0.1
  // against a stored 0.3 becomes 0.2.
  const auto side = [](double typed, double stored) {
    return typed == stored ? stored : std::clamp(typed, kMinSide, kMaxSide);
  };
  g.cell = {side(width_->Value(), originalCell_.width), side(height_->Value(), originalCell_.height)};
  // Runs after the page's own clamp, so the squares' narrower limits win: a typed 3.0 passes the
  // lambda and is then reduced here.
  g.ClampCell();
  g.labelMaximum = CheckedFlag(*label_, original.labelMaximum);
  // Example: a stored kind 9 shows None, and with None still checked it stays 9; checking Circle
  // gives 1.
  for (std::size_t k = 0; k < symbols_.size(); ++k)
    if (symbols_[k]->isChecked() && !(k == 0 && (originalSymbols_ < 0 || originalSymbols_ > 2)))
      g.symbols = static_cast<std::int32_t>(k);
  // Written only when the choice differs from the stored flag, so a stored nonzero value other
  // than 1 survives while Fixed stays checked.
  if (fixed_->isChecked() != (original.fixedPosition != 0)) g.fixedPosition = fixed_->isChecked() ? 1 : 0;
  g.centreLines = CheckedFlag(*centreLines_, original.centreLines);
  g.trendLines = CheckedFlag(*trendLines_, original.trendLines);
  return g;
}

OptionsPage::Impact COptPageDiagram::Pending(const DocumentData& data) const {
  const CHstatSettings& now = data.histo.diagram;
  const CHstatSettings edited = Edited(now);
  const bool same = edited.cell == now.cell && edited.labelMaximum == now.labelMaximum &&
                    edited.symbols == now.symbols && edited.fixedPosition == now.fixedPosition &&
                    edited.centreLines == now.centreLines && edited.trendLines == now.trendLines;
  // Every setting on this page only changes the picture, so the answer is never Outlines.
  return same ? Impact::None : Impact::Redraw;
}

void COptPageDiagram::Apply(DocumentData& data) const { data.histo.diagram = Edited(data.histo.diagram); }

}  // namespace tracemont
