/*
 * Builds the limits dialog and, once SetPicture is called, a live preview of the trace. The limit
 * boxes record which ones the user typed in; accept parses, checks and writes back only those, so
 * untouched limits keep their exact values. The curve section keeps choice_ as the single record
 * of the choice: ShowChoice writes it into the controls under the showing_ guard, ChoiceChanged
 * reads the controls back, and picks and exclusions from the preview edit it directly. Each change
 * ends in Retrace, which traces the searched part and hands the points to the preview.
 */
#include "acquire/ui/dlg_digit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "acquire/ui/curve_preview.h"
#include "base/colours.h"
#include "base/text.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

// The step's arrows run from 0 to 50; a typed value may go up to 100.
class StepSpinBox final : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;
  static constexpr int kArrowMax = 50;

  void stepBy(int steps) override {
    // Arrows stop at 50 unless the value is already above it: at 70 a step up stays 70 and a step
    // down gives 69; at 50 a step up stays 50.
    const int next = std::clamp(value() + steps, 0, std::max(value(), kArrowMax));
    setValue(next);
  }

 protected:
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() > 0) enabled |= StepDownEnabled;
    // Above 50 the up arrow is disabled, so a typed 70 can only be stepped down.
    if (value() < kArrowMax) enabled |= StepUpEnabled;
    return enabled;
  }
};

}  // namespace

CDlgDigit::CDlgDigit(const DigitLimits& limits, QWidget* parent) : QDialog(parent), limits_(limits) {
  setObjectName("DlgDigit");
  setWindowTitle(tr("Set values in graphic digitization limits"));
  // Open runs before the boxes are built, so LimitBox shows the values as Open leaves them.
  limits_.Open();

  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  // maxBox and minBox index boxes_ and edited_ in the order X max, Y max, X min, Y min, hence 0
  // and 2 for X and 1 and 3 for Y.
  const auto group = [this](const std::string& head, int maxBox, int minBox, QCheckBox*& recalc) {
    auto* box = new QGroupBox(QString::fromStdString(head), this);
    auto* form = new QFormLayout(box);
    form->addRow(tr("max"), LimitBox(maxBox));
    form->addRow(tr("min"), LimitBox(minBox));
    recalc = new QCheckBox(tr("Recalc"), box);
    form->addRow(recalc);
    return box;
  };
  groups->addWidget(group(limits_.xHead, 0, 2, recalcX_));
  groups->addWidget(group(limits_.yHead, 1, 3, recalcY_));
  recalcX_->setObjectName("RecalcX");
  recalcY_->setObjectName("RecalcY");
  recalcX_->setChecked(limits_.recalcX);
  recalcY_->setChecked(limits_.recalcY);
  layout->addLayout(groups);

  auto* stepRow = new QHBoxLayout;
  stepRow->addWidget(new QLabel(tr("Digitization step, 0.1 mm"), this));
  step_ = new StepSpinBox(this);
  step_->setObjectName("Step");
  step_->setRange(0, DigitLimits::kMaxStep);
  step_->setValue(std::clamp(limits_.step, 0, DigitLimits::kMaxStep));
  stepRow->addWidget(step_);
  stepRow->addStretch();
  layout->addLayout(stepRow);

  curveBox_ = MakeCurveSection();
  // Hidden until SetPicture; Retrace checks this visibility, so without a picture no trace runs
  // even when the step changes.
  curveBox_->hide();
  layout->addWidget(curveBox_, 1);
  connect(step_, &QSpinBox::valueChanged, this, &CDlgDigit::Retrace);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  AddDialogHelp(*buttons, 192);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

namespace {

// Four non-breaking spaces on the colour's background show as a small swatch in rich text.
QString SwatchHtml(Colour c) {
  return QStringLiteral("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span>")
      .arg(QString::fromStdString(HexColour(c)));
}

}  // namespace

QGroupBox* CDlgDigit::MakeCurveSection() {
  auto* box = new QGroupBox(tr("Curve"), this);
  box->setObjectName("CurveSection");
  auto* column = new QVBoxLayout(box);
  auto* kind = new QHBoxLayout;
  byClass_ = new QRadioButton(box);
  byClass_->setObjectName("ByClass");
  byPicked_ = new QRadioButton(tr("Picked colour"), box);
  byPicked_->setObjectName("ByPicked");
  pickedSwatch_ = new QLabel(box);
  tolerance_ = new QDoubleSpinBox(box);
  tolerance_->setObjectName("Tolerance");
  tolerance_->setRange(1.0, PickedColour::kMaxTolerance);
  tolerance_->setDecimals(1);
  tolerance_->setToolTip(tr("How far (CIELAB delta E) a pixel may lie from the picked colour and its "
                            "antialiased blends with the background"));
  kind->addWidget(byClass_);
  kind->addWidget(byPicked_);
  kind->addWidget(pickedSwatch_);
  kind->addWidget(new QLabel(tr("Tolerance, ΔE"), box));
  kind->addWidget(tolerance_);
  kind->addStretch();
  column->addLayout(kind);
  auto* left = new QHBoxLayout;
  left->addWidget(new QLabel(tr("Left out:"), box));
  excludedSwatches_ = new QLabel(box);
  excludedSwatches_->setObjectName("Excluded");
  left->addWidget(excludedSwatches_);
  auto* clear = new QPushButton(tr("Clear"), box);
  clear->setObjectName("ClearExcluded");
  left->addWidget(clear);
  left->addStretch();
  follow_ = new QCheckBox(tr("Follow the curve (leave out legends, text and error bars)"), box);
  follow_->setObjectName("Follow");
  left->addWidget(follow_);
  markers_ = new QCheckBox(tr("One point per marker (a scatter plot)"), box);
  markers_->setObjectName("Markers");
  markers_->setToolTip(
      tr("Each blob of the colour becomes one point at its centre; markers that "
         "touch are told apart, specks and lines left out"));
  left->addWidget(markers_);
  column->addLayout(left);
  previewView_ = new CurvePreview(box);
  column->addWidget(previewView_, 1);
  status_ = new QLabel(box);
  status_->setObjectName("TraceStatus");
  column->addWidget(status_);

  // Every control change goes through ChoiceChanged. The radio pair needs only byClass_'s signal:
  // the two share a parent and are exclusive, so toggling one toggles the other.
  connect(byClass_, &QRadioButton::toggled, this, &CDlgDigit::ChoiceChanged);
  connect(tolerance_, &QDoubleSpinBox::valueChanged, this, &CDlgDigit::ChoiceChanged);
  connect(follow_, &QCheckBox::toggled, this, &CDlgDigit::ChoiceChanged);
  connect(markers_, &QCheckBox::toggled, this, &CDlgDigit::ChoiceChanged);
  // Clearing bypasses ChoiceChanged, since the exclusion list has no control to read back.
  connect(clear, &QPushButton::clicked, this, [this] {
    choice_.excluded.clear();
    ShowChoice();
    Retrace();
  });
  previewView_->onPick = [this](Colour c) { PickColour(c); };
  previewView_->onExclude = [this](Colour c) { ExcludeColour(c); };
  return box;
}

void CDlgDigit::SetPicture(DigitPicture picture, const CurveChoice& choice) {
  picture_ = std::move(picture);
  choice_ = choice;
  // The searched part as the preview shows it.
  const PixelRect& s = picture_.search;
  // The search rectangle is normalised (its corners may come in either order) and clipped to the
  // pixels: left 120 and right -10 on a 100-wide picture become 0..100.
  const int x0 = std::clamp(std::min(s.left, s.right), 0, picture_.pixels.width);
  const int x1 = std::clamp(std::max(s.left, s.right), 0, picture_.pixels.width);
  const int y0 = std::clamp(std::min(s.top, s.bottom), 0, picture_.pixels.height);
  const int y1 = std::clamp(std::max(s.top, s.bottom), 0, picture_.pixels.height);
  // The copy has the clipped size; it is what the preview shows, and preview clicks land in its
  // coordinates.
  PixelBuffer part = PixelBuffer::Filled(x1 - x0, y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) part.Set(x - x0, y - y0, picture_.pixels.At(x, y));
  // The clipped rectangle replaces the given one, so Retrace searches exactly what is shown and
  // its offsets line up with the preview.
  picture_.search = {x0, y0, x1, y1};
  // The dominant colour of the searched part serves as the background for the eyedropper.
  previewView_->SetPicture(part, DominantColour(picture_.pixels, picture_.search));
  QString name = QString::fromStdString(ColourNameOfCommand(picture_.colourCommand));
  byClass_->setText(tr("Drawing colour (%1)").arg(name.isEmpty() ? tr("Black") : name));
  curveBox_->show();
  ShowChoice();
  Retrace();
  adjustSize();
}

void CDlgDigit::ShowChoice() {
  // Filling the controls emits their signals. Without this guard, ChoiceChanged would read
  // half-filled controls and could, for example, drop the picked colour.
  showing_ = true;
  // Without a picked colour only the class option can be chosen.
  byPicked_->setEnabled(choice_.picked.has_value());
  (choice_.picked ? byPicked_ : byClass_)->setChecked(true);
  tolerance_->setEnabled(choice_.picked.has_value());
  tolerance_->setValue(choice_.tolerance);
  pickedSwatch_->setText(choice_.picked ? SwatchHtml(*choice_.picked) + " " +
                                              QString::fromStdString(HexColour(*choice_.picked))
                                        : tr("click the curve below"));
  QString left;
  for (const Colour c : choice_.excluded) left += SwatchHtml(c) + " ";
  excludedSwatches_->setText(left.isEmpty() ? tr("none (right click a colour)") : left);
  // Markers are found whole: following a curve does not apply to them.
  follow_->setChecked(choice_.follow && !choice_.markers);
  follow_->setEnabled(!choice_.markers);
  markers_->setChecked(choice_.markers);
  showing_ = false;
}

void CDlgDigit::ChoiceChanged() {
  if (showing_) return;
  // Choosing the class option drops the picked colour; the picked option then stays disabled until
  // a new pick.
  if (!byPicked_->isChecked()) choice_.picked.reset();
  choice_.tolerance = tolerance_->value();
  choice_.markers = markers_->isChecked();
  // While markers disable the box, its forced-off state is not stored, so the old follow setting
  // returns when markers are turned off.
  if (follow_->isEnabled()) choice_.follow = follow_->isChecked();
  ShowChoice();
  Retrace();
}

void CDlgDigit::PickColour(Colour colour) {
  // A first pick turns following on: what a user picking a colour wants.
  if (!choice_.picked) choice_.follow = true;
  choice_.picked = colour & 0xFFFFFFu;
  // A picked colour cannot also be left out: it is removed from the exclusions here, and
  // ExcludeColour refuses it in turn.
  std::erase(choice_.excluded, *choice_.picked);
  ShowChoice();
  Retrace();
}

void CDlgDigit::ExcludeColour(Colour colour) {
  colour &= 0xFFFFFFu;
  // This is false when nothing is picked, so any colour can then be left out.
  if (choice_.picked == colour) return;
  // The exclusion list holds no duplicates.
  if (std::find(choice_.excluded.begin(), choice_.excluded.end(), colour) == choice_.excluded.end())
    choice_.excluded.push_back(colour);
  ShowChoice();
  Retrace();
}

std::size_t CDlgDigit::PreviewPoints() const {
  std::size_t n = 0;
  for (const auto& c : preview_) n += c.size();
  return n;
}

void CDlgDigit::Retrace() {
  if (!curveBox_ || !curveBox_->isVisibleTo(this) || picture_.pixels.IsEmpty()) return;
  // The step, in tenths of a millimetre, becomes a cell size in pixels at the picture's
  // resolution.
  const CellSize cells = StepToCells(step_->value(), picture_.dpiX, picture_.dpiY);
  int oversized = 0;
  preview_ = TraceCurves(picture_.pixels, picture_.search, picture_.colourCommand, choice_, cells,
                         picture_.skipWhite, &oversized);
  // In the preview's pixels, only what the run keeps.
  for (auto& curve : preview_) {
    // The filter runs before the shift because `inside` works in the picture's pixels.
    std::erase_if(curve, [this](Point p) { return picture_.inside && !picture_.inside(p); });
    // The shift moves points into the part's pixels: with the search at (100,50), a point at
    // (130,80) becomes (30,30).
    for (Point& p : curve) p = {p.x - picture_.search.left, p.y - picture_.search.top};
  }
  // Curves emptied by the filter are dropped, so the status counts only curves with points.
  std::erase_if(preview_, [](const auto& c) { return c.empty(); });
  const std::size_t points = PreviewPoints();
  // The status checks, in order: nothing found, markers (one point each), several curves, one
  // curve.
  QString status = points == 0       ? tr("No point of this colour in the selected area")
                   : choice_.markers ? tr("%1 markers").arg(points)
                   : preview_.size() > 1
                       ? tr("%1 points in %2 curves").arg(points).arg(preview_.size())
                       : tr("%1 points").arg(points);
  if (oversized == 1)
    status += tr("; 1 blob too large for markers left out (a line through them?)");
  if (oversized > 1)
    status += tr("; %1 blobs too large for markers left out (a line through them?)").arg(oversized);
  status_->setText(status);
  previewView_->SetCurves(preview_);
}

QLineEdit* CDlgDigit::LimitBox(int which) {
  // The order matches boxes_ and edited_: X max, Y max, X min, Y min.
  const double values[4] = {limits_.xMax, limits_.yMax, limits_.xMin, limits_.yMin};
  static const char* const kNames[4] = {"XMax", "YMax", "XMin", "YMin"};
  // %.10g keeps ten significant digits (1e12 shows as 1e+12). The rounded text never replaces the
  // stored value unless the user types in the box.
  auto* edit = new QLineEdit(QString::fromStdString(StrFormat("%.10g", values[which])), this);
  edit->setObjectName(kNames[which]);
  boxes_[which] = edit;
  // textEdited fires only for user edits, not for setText, so the initial text is not counted as
  // an edit.
  connect(edit, &QLineEdit::textEdited, this, [this, which] { edited_[which] = true; });
  return edit;
}

void CDlgDigit::accept() {
  double typed[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!edited_[i]) continue;
    bool ok = false;
    typed[i] = boxes_[i]->text().trimmed().toDouble(&ok);
    // Text that does not parse, or an infinite or NaN value, is refused; the box is focused and
    // selected, and the dialog stays open.
    if (!ok || !std::isfinite(typed[i])) {
      QMessageBox::warning(this, windowTitle(), tr("Please enter a number."));
      boxes_[i]->setFocus();
      boxes_[i]->selectAll();
      return;
    }
  }
  // An edited pair must be able to take the points (unedited limits leave
  // the values as the axes give them).
  double would[4] = {limits_.xMax, limits_.yMax, limits_.xMin, limits_.yMin};
  for (int i = 0; i < 4; ++i)
    if (edited_[i]) would[i] = typed[i];
  for (const int axis : {0, 1}) {
    // A pair with neither side edited is not checked, whatever the axes' own values are.
    if (!edited_[axis] && !edited_[axis + 2]) continue;
    if (const char* problem = LimitPairProblem(would[axis + 2], would[axis])) {
      QMessageBox::warning(this, windowTitle(), tr(problem));
      // Focus goes to the pair's max box, whichever side was edited.
      boxes_[axis]->setFocus();
      boxes_[axis]->selectAll();
      return;
    }
  }
  // Limits are written only after every check passes, so a refused OK leaves limits_ unchanged.
  for (int i = 0; i < 4; ++i)
    if (edited_[i]) limits_.EditLimit(i, typed[i]);
  limits_.recalcX = recalcX_->isChecked();
  limits_.recalcY = recalcY_->isChecked();
  limits_.step = step_->value();
  QDialog::accept();
}

}  // namespace tracemont
