/*
 * Builds the three pages of the formula dialog, one for the X and Y texts with the u range, one
 * for the v family and one for the line style and name, and the sheet that ties them to a
 * FormulaSheetDriver. The driver's fields hold the curve and line data. The constructor loads each
 * page from them, StorePages writes them back and stops at the first invalid number, and
 * ApplyChanges passes them to the driver only after a successful store. The sheet handles the
 * pages' button signals by calling the driver and then showing its updated fields. RunFormulaSheet
 * shows the dialog modally and returns the edited id only when the driver reports a build.
 */
#include "formula/ui/formula_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cfloat>

#include "base/string_ids.h"
#include "base/text.h"
#include "formula/ui/formula_insert.h"
#include "model/main_doc.h"
#include "widgets/number_field.h"
#include "widgets/style_lists.h"

namespace tracemont {
namespace {

constexpr int kDialogFormula = 212;
constexpr int kCustomColour = -1;  // item data of a colour that is none of the six

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The field's bounds span the whole finite double range.
NumberField* AnyNumber(QWidget* parent) { return new NumberField(-DBL_MAX, DBL_MAX, parent); }

// An empty result means the field holds a number. Otherwise the problem carries the field, so the
// sheet can switch to its page and focus it.
std::optional<PageProblem> NumberProblem(NumberField* field, const QString& label) {
  if (field->IsValid()) return std::nullopt;
  return PageProblem{field, QObject::tr("%1: enter a number.").arg(label)};
}

// Long formulas are read from their start.
void ShowText(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  edit->setCursorPosition(0);
}

}  // namespace

// --- CFormPageFunc ---------------------------------------------------------------------

CFormPageFunc::CFormPageFunc(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  formulas_ = new FormulaPair(tr("X(u) = "), tr("Y(u) = "), false, this);
  layout->addWidget(formulas_);

  auto* range = new QGroupBox(tr("Range of u:"), this);
  auto* grid = new QGridLayout(range);
  uMin_ = AnyNumber(range);
  uMin_->setObjectName("UMin");
  uMax_ = AnyNumber(range);
  uMax_->setObjectName("UMax");
  grid->addWidget(new QLabel(tr("Min"), range), 0, 0);
  grid->addWidget(uMin_, 0, 1);
  grid->addWidget(new QLabel(tr("Max"), range), 0, 2);
  grid->addWidget(uMax_, 0, 3);
  auto* rangeX = new QPushButton(tr("Range of X"), range);
  auto* rangeY = new QPushButton(tr("Range of Y"), range);
  rangeX->setObjectName("RangeOfX");
  rangeY->setObjectName("RangeOfY");
  for (QPushButton* b : {rangeX, rangeY}) b->setAutoDefault(false);
  grid->addWidget(rangeX, 1, 1);
  grid->addWidget(rangeY, 1, 3);
  // The axis index is 0 for X and 1 for Y, and the sheet asks the driver for that axis's range.
  connect(rangeX, &QPushButton::clicked, this, [this] { emit AxisRangeRequested(0); });
  connect(rangeY, &QPushButton::clicked, this, [this] { emit AxisRangeRequested(1); });
  layout->addWidget(range);
  layout->addStretch(1);
}

void CFormPageFunc::Load(const FormulaCurve& curve) {
  formulas_->ShowTexts(Q(curve.xText), Q(curve.yText));
  ShowRange(curve.uMin, curve.uMax);
}

// Both numbers are checked before anything is written, so a failed store leaves the curve as it
// was.
std::optional<PageProblem> CFormPageFunc::Store(FormulaCurve& curve) const {
  if (auto p = NumberProblem(uMin_, tr("Min of u"))) return p;
  if (auto p = NumberProblem(uMax_, tr("Max of u"))) return p;
  curve.xText = formulas_->XEdit()->text().toStdString();
  curve.yText = formulas_->YEdit()->text().toStdString();
  curve.uMin = uMin_->Value();
  curve.uMax = uMax_->Value();
  return std::nullopt;
}

void CFormPageFunc::ShowRange(double uMin, double uMax) {
  uMin_->SetValue(uMin);
  uMax_->SetValue(uMax);
}

// --- CFormPagePara ---------------------------------------------------------------------

CFormPagePara::CFormPagePara(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* texts = new QFormLayout;
  x_ = new QLineEdit(this);
  y_ = new QLineEdit(this);
  for (QLineEdit* e : {x_, y_}) {
    // These texts only mirror the Formula page and are refreshed by the sheet on each tab change.
    // Click focus still lets the user select and scroll them.
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
  }
  texts->addRow(tr("X(u,v) = "), x_);
  texts->addRow(tr("Y(u,v) = "), y_);
  layout->addLayout(texts);
  useV_ = new QCheckBox(tr("Use parameter 'v' with formula"), this);
  useV_->setObjectName("UseV");
  layout->addWidget(useV_);
  auto* family = new QFormLayout;
  vMin_ = AnyNumber(this);
  vMax_ = AnyNumber(this);
  vStep_ = AnyNumber(this);
  vMin_->setObjectName("VMin");
  vMax_->setObjectName("VMax");
  vStep_->setObjectName("VStep");
  family->addRow(tr("v min"), vMin_);
  family->addRow(tr("v max"), vMax_);
  family->addRow(tr("v step"), vStep_);
  layout->addLayout(family);
  // The family's numbers count only with the box ticked.
  const auto follow = [this](bool on) {
    for (NumberField* field : {vMin_, vMax_, vStep_}) field->setEnabled(on);
  };
  connect(useV_, &QCheckBox::toggled, this, follow);
  // Called once so the fields start disabled. A later setChecked fires toggled only when the state
  // actually changes.
  follow(false);
  layout->addStretch(1);
}

void CFormPagePara::Load(const FormulaCurve& curve) {
  ShowTexts(Q(curve.xText), Q(curve.yText));
  useV_->setChecked(curve.useV);
  vMin_->SetValue(curve.vMin);
  vMax_->SetValue(curve.vMax);
  vStep_->SetValue(curve.vStep);
}

// All three numbers are checked even while the box is unticked and the fields are disabled.
// Nothing is written unless all three pass.
std::optional<PageProblem> CFormPagePara::Store(FormulaCurve& curve) const {
  if (auto p = NumberProblem(vMin_, tr("v min"))) return p;
  if (auto p = NumberProblem(vMax_, tr("v max"))) return p;
  if (auto p = NumberProblem(vStep_, tr("v step"))) return p;
  curve.useV = useV_->isChecked();
  curve.vMin = vMin_->Value();
  curve.vMax = vMax_->Value();
  curve.vStep = vStep_->Value();
  return std::nullopt;
}

void CFormPagePara::ShowTexts(const QString& x, const QString& y) {
  ShowText(x_, x);
  ShowText(y_, y);
}

// --- CFormPageLine ---------------------------------------------------------------------

CFormPageLine::CFormPageLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  colour_ = NewColourCommandList(this);
  colour_->setObjectName("LineColour");
  width_ = new QSpinBox(this);
  width_->setRange(0, 100);
  width_->setObjectName("LineWidth");
  form->addRow(tr("Color"), colour_);
  form->addRow(tr("Width, 0.1 mm"), width_);
  layout->addLayout(form);
  name_ = new FormulaNameRow(tr("Formula name (or description):"), this);
  connect(name_, &FormulaNameRow::FormulaRequested, this,
          &CFormPageLine::NameFromFormulasRequested);
  layout->addWidget(name_);
  visible_ = new QCheckBox(tr("Visible"), this);
  visible_->setObjectName("Visible");
  layout->addWidget(visible_);
  layout->addStretch(1);
}

void CFormPageLine::Load(const FormulaLine& line) {
  loaded_ = line;
  // Any "Custom" item left by an earlier Load is removed first, so repeated loads never add a
  // second one.
  const int custom = colour_->findData(kCustomColour);
  if (custom >= 0) colour_->removeItem(custom);
  // A custom entry is added when SelectCommand reports failure, or when the command's colour
  // differs from the stored colour. The current item then stands for the loaded colour.
  if (!SelectCommand(colour_, line.colourCommand) ||
      LineColourOfCommand(line.colourCommand) != line.colour) {
    colour_->addItem(tr("Custom"), kCustomColour);
    colour_->setCurrentIndex(colour_->count() - 1);
  }
  width_->setValue(line.width);
  ShowName(Q(line.name));
  visible_->setChecked(line.visible);
}

void CFormPageLine::Store(FormulaLine& line) const {
  const int command = colour_->currentData().toInt();
  // "Custom" writes back the command and colour captured at Load, so a colour that is not in the
  // list survives Store unchanged.
  if (command == kCustomColour) {
    line.colourCommand = loaded_.colourCommand;
    line.colour = loaded_.colour;
  } else {
    line.colourCommand = command;
    line.colour = LineColourOfCommand(command);
  }
  line.width = width_->value();
  line.name = name_->Edit()->text().toStdString();
  line.visible = visible_->isChecked();
}

void CFormPageLine::ShowName(const QString& name) { name_->ShowName(name); }

// --- CFormulaSheet ---------------------------------------------------------------------

CFormulaSheet::CFormulaSheet(CMainDoc& document, std::uint32_t functionId, int colourCommand,
                             QWidget* parent)
    : PropertySheet(Q(LoadStr(str::kBuildFormulaFunction)), kDialogFormula, parent),
      driver_(std::make_unique<FormulaSheetDriver>(&document, functionId, colourCommand)) {
  setObjectName("FormulaSheet");
  driver_->showMessage = [this](const std::string& text) {
    QMessageBox::warning(this, windowTitle(), Q(text), QMessageBox::Ok);
  };
  func_ = new CFormPageFunc(this);
  para_ = new CFormPagePara(this);
  line_ = new CFormPageLine(this);
  AddPage(func_, tr("Formula"));
  AddPage(para_, tr("Parameters"));
  AddPage(line_, tr("Line"));
  // The pages read the driver's fields only here, at construction. Later driver changes reach them
  // through the handlers below.
  func_->Load(driver_->fields.curve);
  para_->Load(driver_->fields.curve);
  line_->Load(driver_->fields.line);
  // Typing starts where the insert buttons write first.
  func_->Formulas()->YEdit()->setFocus();

  // After the driver sets the u range from an axis, only the range fields are redrawn, and the
  // typed texts stay as they are.
  connect(func_, &CFormPageFunc::AxisRangeRequested, this, [this](int axis) {
    driver_->UseAxisRange(axis);
    func_->ShowRange(driver_->fields.curve.uMin, driver_->fields.curve.uMax);
  });
  // Every tab change copies the live X and Y texts into the read-only Parameters page, including
  // edits that are not yet stored.
  connect(Tabs(), &QTabWidget::currentChanged, this, [this] {
    para_->ShowTexts(func_->Formulas()->XEdit()->text(), func_->Formulas()->YEdit()->text());
  });
  connect(line_, &CFormPageLine::NameFromFormulasRequested, this, [this] {
    // The texts as typed now are copied into the driver's fields before NameFromFormulas runs. No
    // other field is copied.
    driver_->fields.curve.xText = func_->Formulas()->XEdit()->text().toStdString();
    driver_->fields.curve.yText = func_->Formulas()->YEdit()->text().toStdString();
    driver_->NameFromFormulas();
    line_->ShowName(Q(driver_->fields.line.name));
  });
}

CFormulaSheet::~CFormulaSheet() = default;

bool CFormulaSheet::StorePages() {
  FormulaSheetFields& f = driver_->fields;
  // Both stores run while this array is built, before any problem is examined. The first problem
  // shown is the Formula page's, then the Parameters page's.
  const std::pair<QWidget*, std::optional<PageProblem>> problems[] = {
      {func_, func_->Store(f.curve)}, {para_, para_->Store(f.curve)}};
  for (const auto& [page, problem] : problems) {
    if (!problem) continue;
    Tabs()->setCurrentWidget(page);
    problem->field->setFocus();
    QMessageBox::warning(this, windowTitle(), problem->message);
    return false;
  }
  // The line page has nothing to validate and is stored only after both other pages passed.
  line_->Store(f.line);
  return true;
}

// Short-circuit: the driver applies nothing unless every page stored.
bool CFormulaSheet::ApplyChanges() { return StorePages() && driver_->Apply(); }

std::uint32_t RunFormulaSheet(CMainDoc& document, std::uint32_t functionId, int colourCommand,
                              QWidget* parent) {
  CFormulaSheet sheet(document, functionId, colourCommand, parent);
  sheet.exec();
  // Gives 0 whenever the driver reports that nothing was built.
  return sheet.Driver().Built() ? sheet.Driver().EditedId() : 0;
}

}  // namespace tracemont
