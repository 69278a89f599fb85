/*
 * Builds the five-step approximation wizard and its two parameter panels on top of a
 * CApproxDriver, which holds WizardFields and does the computing. Each page copies the fields into
 * its controls in initializePage and back in validatePage or Store. Several pages then call a
 * driver hook, so the driver sees each step's choices before the next page reads them. Steps 3 and
 * 4 show only the controls of the current kind and method, and their formula and iteration panels
 * are kept in step through the fields. RunFunctionCommand gathers the points;
 * RunApproximationWizard runs the sheet modally and returns the driver's result only when it is
 * accepted.
 */
#include "approx/ui/func_pages.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cfloat>

#include "app/command_table.h"
#include "app/help_texts.h"
#include "approx/progress.h"
#include "approx/ui/equation_menu.h"
#include "approx/ui/method_pictures.h"
#include "approx/ui/residual_plot.h"
#include "base/colours.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/ui/formula_insert.h"
#include "model/main_doc.h"
#include "widgets/colour_button.h"
#include "widgets/help_system.h"
#include "widgets/number_field.h"
#include "widgets/plot_locator.h"

namespace tracemont {

namespace {


QString Q(const std::string& s) { return QString::fromStdString(s); }

// Does nothing when the platform offers no clipboard.
void PutClipboard(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(Q(text));
}

// The platform's refusal of a field: the page stays.
bool CheckField(NumberField* field, const QString& label, QWidget* parent, bool report = true) {
  // Returns false for a refused field, with a warning only when report is set. Callers that write
  // ok = CheckField(...) && ok check every field; those that chain with || stop at the first
  // refusal.
  if (field->IsValid()) return true;
  if (report)
    QMessageBox::warning(parent, QString(),
                         QObject::tr("%1: enter a number %2.").arg(label, field->RangeText()));
  return false;
}

// Takes any finite double.
NumberField* AnyNumber(QWidget* parent) { return new NumberField(-DBL_MAX, DBL_MAX, parent); }

QSpinBox* Spin(int min, int max, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(min, max);
  return spin;
}

// A spin box whose arrows stop below its typed range: "Steps number" takes
// 0..999 typed, but its arrows go no further than the number of points.
class ArrowLimitedSpin final : public QSpinBox {
 public:
  // arrowMax is clamped into min..max. With 1200 points the arrows stop at 999; with 50 points
  // they stop at 50, while 700 can still be typed.
  ArrowLimitedSpin(int min, int max, int arrowMax, QWidget* parent)
      : QSpinBox(parent), arrowMax_(std::clamp(arrowMax, min, max)) {
    setRange(min, max);
  }
  // Clamps to minimum..arrowMax_, so a down arrow from a typed 700 with arrowMax_ 50 jumps to 50,
  // not 699.
  void stepBy(int steps) override {
    setValue(std::clamp(value() + steps * singleStep(), minimum(), arrowMax_));
  }

 protected:
  // Up is disabled once the value reaches arrowMax_, even when the typed range goes further.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() < arrowMax_) enabled |= StepUpEnabled;
    if (value() > minimum()) enabled |= StepDownEnabled;
    return enabled;
  }

 private:
  int arrowMax_;
};

// Long formulas are read from their start: setText alone leaves the caret,
// and so the view, at the end.
void ShowFromStart(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
}

// ClickFocus keeps Tab off the box while a click can still select its text.
QLineEdit* ReadOnlyBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::ClickFocus);
  return box;
}

// A label and its control on one line, hidden and shown together.
QWidget* Row(const QString& label, QWidget* control, QWidget* parent) {
  // The label is at least 130 wide so the controls of stacked rows line up. The control is
  // reparented into the row, so hiding the row hides it too.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(label, row);
  text->setMinimumWidth(130);
  layout->addWidget(text);
  control->setParent(row);
  layout->addWidget(control, 1);
  return row;
}

// Each button's id is its caption index, so checkedId gives the field value directly; it is -1
// when nothing is checked, which callers raise to 0.
QButtonGroup* Radios(QGroupBox* box, const std::vector<QString>& captions) {
  auto* group = new QButtonGroup(box);
  auto* layout = new QVBoxLayout(box);
  for (std::size_t i = 0; i < captions.size(); ++i) {
    auto* radio = new QRadioButton(captions[i], box);
    group->addButton(radio, static_cast<int>(i));
    layout->addWidget(radio);
  }
  return group;
}

// An id with no button leaves the group unchanged.
void Check(QButtonGroup* group, int id) {
  if (QAbstractButton* b = group->button(id)) b->setChecked(true);
}

// Monospace keeps the regression captions lined up as they were written.
void UseFixedFont(QWidget* widget) {
  QFont font("Monospace");
  font.setStyleHint(QFont::TypeWriter);
  // Only the family changes; the size is kept from the widget's current font.
  font.setPointSizeF(widget->font().pointSizeF());
  widget->setFont(font);
}

}  // namespace

// --- formula panel ---------------------------------------------------------------

CFuncNlinPara::CFuncNlinPara(QWidget* parent) : QWidget(parent) {
  // Lays out the formula line, an insert panel and four parameter buttons, each appending its
  // piece to the formula, their value fields and a Preview button.
  setObjectName("FormulaPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel("Y(u) = ", this));
  formula_ = new QLineEdit(this);
  formula_->setObjectName("Formula");
  line->addWidget(formula_, 1);
  layout->addLayout(line);

  auto* insert = new FormulaInsertPanel(7, this);
  connect(insert, &FormulaInsertPanel::PieceChosen, this, [this](const QString& piece) { Append(piece); });
  layout->addWidget(insert);

  auto* group = new QGroupBox("Parameters:", this);
  auto* grid = new QGridLayout(group);
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QPushButton(names[i], group);
    b->setMaximumWidth(32);
    const QString piece = QString(" ") + names[i];
    connect(b, &QPushButton::clicked, this, [this, piece] { Append(piece); });
    params_[i] = AnyNumber(group);
    params_[i]->setObjectName(QString("FormulaParam_") + names[i]);
    // Two per row: a at row 0 column 0, b at row 0 column 2, c and d on row 1, each field in the
    // column right of its button.
    grid->addWidget(b, i / 2, (i % 2) * 2);
    grid->addWidget(params_[i], i / 2, (i % 2) * 2 + 1);
  }
  layout->addWidget(group);
  auto* preview = new QPushButton("Preview", this);
  preview->setObjectName("Preview");
  connect(preview, &QPushButton::clicked, this, [this] {
    // onPreview may be unset; the button then does nothing.
    if (onPreview) onPreview();
  });
  layout->addWidget(preview, 0, Qt::AlignLeft);
}

void CFuncNlinPara::Load(const WizardFields& fields) {
  formula_->setText(Q(fields.formula));
  for (int i = 0; i < 4; ++i) params_[i]->SetValue(fields.formulaParams[i]);
}

// Stops at the first refused field with a single warning, and writes nothing unless all four are
// valid.
bool CFuncNlinPara::Store(WizardFields& fields) {
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i)
    if (!CheckField(params_[i], names[i], this)) return false;
  fields.formula = formula_->text().toStdString();
  for (int i = 0; i < 4; ++i) fields.formulaParams[i] = params_[i]->Value();
  return true;
}

// Each piece is followed by a space; the focus and the caret go to the end so typing continues
// after it.
void CFuncNlinPara::Append(const QString& piece) {
  if (piece.isEmpty()) return;
  formula_->setText(formula_->text() + piece + " ");
  formula_->setFocus();
  formula_->setCursorPosition(formula_->text().size());
}

// --- iteration panel --------------------------------------------------------------

CFuncNlinStat::CFuncNlinStat(QWidget* parent) : QWidget(parent) {
  setObjectName("IterationPanel");
  auto* form = new QFormLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  const char* labels[] = {"a =", "b =", "c =", "d = "};
  for (int i = 0; i < 4; ++i) {
    params_[i] = AnyNumber(this);
    params_[i]->setObjectName(QString("IterationParam_%1").arg(i));
    form->addRow(labels[i], params_[i]);
  }
  minimizer_ = new QComboBox(this);
  minimizer_->setObjectName("Minimizer");
  for (const char* caption : MinimizerCaptions()) minimizer_->addItem(caption);
  form->addRow("Minimiser", minimizer_);
  step_ = AnyNumber(this);
  form->addRow("Step", step_);
  iterations_ = Spin(0, 1000, this);
  form->addRow("Iterations", iterations_);
}

void CFuncNlinStat::Load(const WizardFields& fields) {
  for (int i = 0; i < 4; ++i) params_[i]->SetValue(fields.iterationParams[i]);
  // Any minimiser other than Levenberg-Marquardt is shown as classic; the combo index is taken to
  // be the minimiser constant.
  minimizer_->setCurrentIndex(fields.minimizer == minimizer::kLevenbergMarquardt
                                  ? minimizer::kLevenbergMarquardt
                                  : minimizer::kClassic);
  step_->SetValue(fields.iterationStep);
  iterations_->setValue(fields.iterationIterations);
}

// Unlike the formula panel, it checks all five fields, possibly warning several times. It writes
// every value even when a field is refused, and then returns false.
bool CFuncNlinStat::Store(WizardFields& fields) {
  bool ok = true;
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) ok = CheckField(params_[i], names[i], this) && ok;
  ok = CheckField(step_, "Step", this) && ok;
  for (int i = 0; i < 4; ++i) fields.iterationParams[i] = params_[i]->Value();
  fields.minimizer = minimizer_->currentIndex() == minimizer::kLevenbergMarquardt
                        ? minimizer::kLevenbergMarquardt
                        : minimizer::kClassic;
  fields.iterationStep = step_->Value();
  fields.iterationIterations = iterations_->value();
  return ok;
}

// --- pages ------------------------------------------------------------------------

CFuncPage::CFuncPage(CFuncPages& sheet, int dialogId, const QString& title)
    : QWizardPage(&sheet), sheet_(sheet), dialogId_(dialogId) {
  // A fixed 128 x 168 picture on the left and a content widget on the right, into which each step
  // lays out its controls.
  setTitle(title);
  auto* layout = new QHBoxLayout(this);
  picture_ = new QLabel(this);
  picture_->setObjectName("Picture");
  picture_->setFixedSize(128, 168);
  picture_->setAlignment(Qt::AlignTop);
  layout->addWidget(picture_, 0, Qt::AlignTop);
  content_ = new QWidget(this);
  layout->addWidget(content_, 1);
  SetPicture(picture::kGeneral);
}

void CFuncPage::SetPicture(int pictureId) {
  picture_->setPixmap(MethodPicture(pictureId));
  picture_->setProperty("pictureId", pictureId);
}

// Shows the direct children of the content that were explicitly hidden, reads the size hint width,
// then hides exactly those again. Parts never shown are left alone.
int CFuncPage::WidthWithAllParts() {
  std::vector<QWidget*> hidden;
  for (QWidget* part : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (part->isHidden() && part->testAttribute(Qt::WA_WState_ExplicitShowHide))
      hidden.push_back(part);
  for (QWidget* part : hidden) part->setVisible(true);
  const int width = sizeHint().width();
  for (QWidget* part : hidden) part->setVisible(false);
  return width;
}

// Every page works on the sheet's single driver.
CApproxDriver& CFuncPage::Driver() { return sheet_.Driver(); }

// Step 1.
CFuncPageXY::CFuncPageXY(CFuncPages& sheet)
    : CFuncPage(sheet, 156, "Approximation line (step 1 of 5)") {
  // Direction radios, then an X group and a Y group, each with name and unit labels and Max and
  // Min fields.
  auto* layout = new QVBoxLayout(Content());
  auto* direction = new QGroupBox(Content());
  auto* radios = new QHBoxLayout(direction);
  yOfX_ = new QRadioButton("Y = f ( X )", direction);
  xOfY_ = new QRadioButton("X = f ( Y )", direction);
  yOfX_->setObjectName("YofX");
  xOfY_->setObjectName("XofY");
  radios->addWidget(yOfX_);
  radios->addWidget(xOfY_);
  layout->addWidget(direction);
  const auto axisGroup = [&](const QString& title, QLabel*& name, QLabel*& unit, NumberField*& max,
                             NumberField*& min) {
    auto* group = new QGroupBox(title, Content());
    auto* form = new QFormLayout(group);
    name = new QLabel(group);
    form->addRow(name);
    max = AnyNumber(group);
    min = AnyNumber(group);
    form->addRow("Max", max);
    form->addRow("Min", min);
    unit = new QLabel(group);
    form->addRow("Range:", unit);
    layout->addWidget(group);
  };
  axisGroup("X parameter:", xName_, xUnit_, xMax_, xMin_);
  axisGroup("Y parameter:", yName_, yUnit_, yMax_, yMin_);
  xMin_->setObjectName("XMin");
  xMax_->setObjectName("XMax");
  yMin_->setObjectName("YMin");
  yMax_->setObjectName("YMax");
  layout->addStretch(1);
}

void CFuncPageXY::initializePage() {
  const WizardFields& f = Driver().fields;
  SetPicture(picture::kGeneral);
  (f.direction == 1 ? xOfY_ : yOfX_)->setChecked(true);
  xName_->setText(Q(f.xName));
  yName_->setText(Q(f.yName));
  xUnit_->setText(Q(f.xUnit));
  yUnit_->setText(Q(f.yUnit));
  xMax_->SetValue(f.xMax);
  xMin_->SetValue(f.xMin);
  yMax_->SetValue(f.yMax);
  yMin_->SetValue(f.yMin);
}

// Stops at the first refused field. Names and units are only labels here and are never written
// back.
bool CFuncPageXY::validatePage() {
  if (!CheckField(xMax_, "X Max", this) || !CheckField(xMin_, "X Min", this) ||
      !CheckField(yMax_, "Y Max", this) || !CheckField(yMin_, "Y Min", this))
    return false;
  WizardFields& f = Driver().fields;
  f.direction = xOfY_->isChecked() ? 1 : 0;
  f.xMax = xMax_->Value();
  f.xMin = xMin_->Value();
  f.yMax = yMax_->Value();
  f.yMin = yMin_->Value();
  return true;
}

// Step 2.
CFuncPageFunc::CFuncPageFunc(CFuncPages& sheet)
    : CFuncPage(sheet, 159, "Approximation line (step 2 of 5)") {
  auto* layout = new QVBoxLayout(Content());
  group_ = new QGroupBox(Content());
  group_->setObjectName("KindGroup");
  std::vector<QString> captions;
  for (const char* c : KindCaptions()) captions.emplace_back(c);
  kinds_ = Radios(group_, captions);
  layout->addWidget(group_);
  layout->addStretch(1);
  // The kind is stored as soon as a radio is clicked, so the picture follows the choice before
  // Next is pressed.
  connect(kinds_, &QButtonGroup::idClicked, this, [this](int kind) {
    CApproxDriver& d = Driver();
    d.fields.kind = kind;
    SetPicture(PictureOfMethod(d.MethodId()));
  });
}

void CFuncPageFunc::initializePage() {
  CApproxDriver& d = Driver();
  group_->setTitle(Q(ChooseFunctionTitle(d.fields.direction)));
  Check(kinds_, d.fields.kind);
  SetPicture(PictureOfMethod(d.MethodId()));
}

bool CFuncPageFunc::validatePage() {
  CApproxDriver& d = Driver();
  // No checked radio (-1) is stored as kind 0; LeaveKindPage runs only after the kind is stored.
  d.fields.kind = std::max(0, kinds_->checkedId());
  d.LeaveKindPage();
  return true;
}

// Step 3.
CFuncPagePara::CFuncPagePara(CFuncPages& sheet)
    : CFuncPage(sheet, 196, "Approximation line (step 3 of 5)") {
  // Builds the controls of every kind at once; initializePage decides which are visible.
  auto* layout = new QVBoxLayout(Content());
  regression_ = new QGroupBox("Approximation:", Content());
  std::vector<QString> forms;
  for (const char* c : RegressionFormCaptions()) forms.emplace_back(c);
  forms_ = Radios(regression_, forms);
  UseFixedFont(regression_);
  layout->addWidget(regression_);

  logistic_ = new QGroupBox("Approximation:", Content());
  logisticForms_ = Radios(logistic_, {LogisticFormCaptions()[0], LogisticFormCaptions()[1]});
  layout->addWidget(logistic_);

  activation_ = new QGroupBox("Neuron activation function:", Content());
  activations_ = Radios(activation_, {ActivationCaptions()[0], ActivationCaptions()[1]});
  layout->addWidget(activation_);
  parameterA_ = AnyNumber(Content());
  parameterARow_ = Row("Parameter A", parameterA_, Content());
  layout->addWidget(parameterARow_);
  training_ = new QGroupBox("Training parameters:", Content());
  auto* trainingForm = new QFormLayout(training_);
  step_ = AnyNumber(training_);
  iterations_ = Spin(0, 1000, training_);
  trainingForm->addRow("Step", step_);
  trainingForm->addRow("Iterations", iterations_);
  layout->addWidget(training_);

  plugin_ = new QWidget(Content());
  auto* pluginLayout = new QVBoxLayout(plugin_);
  pluginLayout->setContentsMargins(0, 0, 0, 0);
  pluginLayout->addWidget(new QLabel("User defined approximation functions:", plugin_));
  pluginList_ = new QListWidget(plugin_);
  pluginList_->setObjectName("PluginList");
  pluginList_->setMaximumHeight(90);
  pluginLayout->addWidget(pluginList_);
  auto* parameters = new QGroupBox("Parameters:", plugin_);
  auto* parameterForm = new QFormLayout(parameters);
  for (int i = 0; i < 4; ++i) {
    pluginLabels_[i] = new QLabel(QString("Param%1").arg(i + 1), parameters);
    pluginValues_[i] = AnyNumber(parameters);
    parameterForm->addRow(pluginLabels_[i], pluginValues_[i]);
  }
  pluginLayout->addWidget(parameters);
  layout->addWidget(plugin_);
  connect(pluginList_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row changes made while feedback_ is active, as when ShowPlugins refills the list, are
    // ignored.
    if (!feedback_.Active()) SelectPluginRow(row);
  });

  formulaPanel_ = new CFuncNlinPara(Content());
  formulaPanel_->hide();
  // Stores the formula panel, copies its parameters to the iteration parameters and loads step 4's
  // panel, so both start from the same values. It then previews and reloads this panel from what
  // the driver left in the fields.
  formulaPanel_->onPreview = [this] {
    CApproxDriver& d = Driver();
    if (!formulaPanel_->Store(d.fields)) return;
    d.fields.iterationParams = d.fields.formulaParams;
    sheet_.StatPage().IterationPanel().Load(d.fields);
    d.Preview();
    formulaPanel_->Load(d.fields);
  };
  layout->addWidget(formulaPanel_);
  layout->addStretch(1);
  description_ = ReadOnlyBox(Content());
  description_->setObjectName("Description");
  layout->addWidget(description_);
}

void CFuncPagePara::initializePage() {
  CApproxDriver& d = Driver();
  const WizardFields& f = d.fields;
  SetPicture(PictureOfMethod(d.MethodId()));
  Check(forms_, f.regressionForm);
  Check(logisticForms_, f.logisticForm);
  Check(activations_, f.activation);
  parameterA_->SetValue(f.parameterA);
  step_->SetValue(f.trainingStep);
  iterations_->setValue(f.trainingIterations);
  formulaPanel_->Load(f);
  ShowFromStart(description_, Q(f.description));

  const int kind = f.kind;
  regression_->setVisible(kind == fit_kind::kRegression);
  logistic_->setVisible(kind == fit_kind::kLogistic);
  for (QWidget* w : {static_cast<QWidget*>(activation_), parameterARow_, static_cast<QWidget*>(training_)})
    w->setVisible(kind == fit_kind::kNeural);
  formulaPanel_->setVisible(kind == fit_kind::kNonLinear);
  description_->setVisible(kind != fit_kind::kNonLinear);
  // The plugin part stays hidden unless ShowPlugins finds at least one plugin.
  plugin_->setVisible(false);
  if (kind == fit_kind::kUserDefined) ShowPlugins();
}

// Plugins are discovered anew each time the page is entered. With none found, the part stays
// hidden and Store skips it.
void CFuncPagePara::ShowPlugins() {
  WizardFields& f = Driver().fields;
  f.plugins = DiscoverPlugins();
  if (f.plugins.names.empty()) return;  // the method cannot be used
  plugin_->setVisible(true);
  // Keeps the saved choice in range: selection 5 with 3 plugins becomes 2.
  f.selectedPlugin = std::clamp(f.selectedPlugin, 0, static_cast<int>(f.plugins.names.size()) - 1);
  {
    const auto filling = feedback_.Filling();
    pluginList_->clear();
    for (const std::string& title : f.plugins.titles) pluginList_->addItem(Q(title));
    pluginList_->setCurrentRow(f.selectedPlugin);
  }
  // Called once directly, because the row changes during filling were suppressed.
  SelectPluginRow(f.selectedPlugin);
}

void CFuncPagePara::SelectPluginRow(int row) {
  WizardFields& f = Driver().fields;
  // Rows out of range, such as -1 while the list is empty, are ignored.
  if (row < 0 || row >= static_cast<int>(f.plugins.names.size())) return;
  f.selectedPlugin = row;
  // Parameters are reset before SelectPlugin fills them, so values typed for the previous plugin
  // are dropped.
  f.pluginParameters = {};
  SelectPlugin(f.plugins.names[row], f.pluginParameters);
  for (int i = 0; i < 4; ++i) {
    pluginLabels_[i]->setText(Q(f.pluginParameters.labels[i]));
    pluginValues_[i]->SetValue(f.pluginParameters.values[i]);
  }
}

// Writes only the controls of the current kind. The neural kind stops at its first refused field,
// and the non-linear kind returns the formula panel's own check.
bool CFuncPagePara::Store() {
  WizardFields& f = Driver().fields;
  switch (f.kind) {
    case fit_kind::kRegression: f.regressionForm = std::max(0, forms_->checkedId()); break;
    case fit_kind::kLogistic: f.logisticForm = std::max(0, logisticForms_->checkedId()); break;
    case fit_kind::kNeural:
      if (!CheckField(parameterA_, "Parameter A", this) || !CheckField(step_, "Step", this))
        return false;
      f.activation = std::max(0, activations_->checkedId());
      f.parameterA = parameterA_->Value();
      f.trainingStep = step_->Value();
      f.trainingIterations = iterations_->value();
      break;
    case fit_kind::kNonLinear: return formulaPanel_->Store(f);
    case fit_kind::kUserDefined:
      if (!plugin_->isVisible()) break;
      for (int i = 0; i < 4; ++i)
        if (!CheckField(pluginValues_[i], pluginLabels_[i]->text(), this)) return false;
      for (int i = 0; i < 4; ++i) f.pluginParameters.values[i] = pluginValues_[i]->Value();
      break;
    default: break;
  }
  return true;
}

bool CFuncPagePara::validatePage() {
  if (!Store()) return false;
  // LeaveParameterPage runs after the fields are stored; step 4's iteration panel is then reloaded
  // from the fields the driver may have changed.
  Driver().LeaveParameterPage();
  sheet_.StatPage().IterationPanel().Load(Driver().fields);
  return true;
}

// Step 4.
CFuncPageStat::CFuncPageStat(CFuncPages& sheet)
    : CFuncPage(sheet, 157, "Approximation line (step 4 of 5)") {
  auto* layout = new QVBoxLayout(Content());
  auto* group = new QGroupBox("Approximation parameters:", Content());
  auto* groupLayout = new QVBoxLayout(group);
  points_ = ReadOnlyBox(group);
  points_->setObjectName("PointsNumber");
  pointsRow_ = Row("Points (X,Y) number", points_, group);
  groupLayout->addWidget(pointsRow_);
  degree_ = Spin(0, 5, group);
  degree_->setObjectName("Degree");
  // The arrow limit is the point count at the time the sheet is built.
  steps_ = new ArrowLimitedSpin(0, 999, Driver().fields.points, group);
  steps_->setObjectName("Steps");
  spline_ = new QComboBox(group);
  spline_->setObjectName("SplinePoints");
  for (const char* c : SplineGridCaptions()) spline_->addItem(c);
  nodes_ = Spin(10, 100, group);
  harmonics_ = Spin(0, 5, group);
  neurons_ = Spin(2, 20, group);
  // The order of these rows must match the shown array in initializePage, which shows the row at
  // the same index.
  methodRows_ = {Row("Polynomial degree", degree_, group), Row("Steps number", steps_, group),
                 Row("Points of spline", spline_, group), Row("Nodes of net", nodes_, group),
                 Row("Harmonics", harmonics_, group),     Row("Neurons", neurons_, group)};
  for (QWidget* row : methodRows_) groupLayout->addWidget(row);
  iterationPanel_ = new CFuncNlinStat(group);
  iterationPanel_->hide();
  groupLayout->addWidget(iterationPanel_);
  layout->addWidget(group);

  table_ = new QTreeWidget(Content());
  table_->setObjectName("CoefficientTable");
  table_->setRootIsDecorated(false);
  // Placeholder headers; FillTableWidget sets the real ones.
  table_->setHeaderLabels({"_", "_"});
  table_->setMinimumHeight(110);
  layout->addWidget(table_, 1);
  // R², the residual error and what the standard errors are (or why
  // there are none).
  statistics_ = new QLabel(Content());
  statistics_->setObjectName("FitStatistics");
  statistics_->setWordWrap(true);
  statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(statistics_);

  auto* recalc = new QPushButton("Recalc", Content());
  recalc->setObjectName("Recalc");
  connect(recalc, &QPushButton::clicked, this, [this] { Recalc(); });
  layout->addWidget(recalc, 0, Qt::AlignLeft);

  auto* formulaLine = new QHBoxLayout;
  formula_ = ReadOnlyBox(Content());
  formula_->setObjectName("FormulaText");
  formulaLine->addWidget(formula_, 1);
  auto* copy = new QToolButton(Content());
  copy->setObjectName("CopyFormula");
  copy->setIcon(QIcon(MethodPicture(picture::kCopy)));
  copy->setToolTip("Copy");
  connect(copy, &QToolButton::clicked, this, [this] { CopyFormula(); });
  formulaLine->addWidget(copy);
  auto* copyAs = new QToolButton(Content());
  copyAs->setObjectName("CopyEquationAs");
  copyAs->setText("Copy as");
  copyAs->setToolTip("Copy the equation for Python, gnuplot, a spreadsheet or LaTeX");
  copyAs->setPopupMode(QToolButton::InstantPopup);
  // The driver makes the copy; ShowResult then re-reads the formula, deviation, table and
  // statistics from it.
  copyAs->setMenu(EquationMenu(copyAs, [this](EquationForm form) {
    Driver().CopyEquation(form);
    ShowResult();
  }));
  formulaLine->addWidget(copyAs);
  layout->addLayout(formulaLine);

  deviation_ = ReadOnlyBox(Content());
  deviation_->setObjectName("ErrorOfCalculus");
  deviationRow_ = Row("Error of calculus", deviation_, Content());
  layout->addWidget(deviationRow_);
}

void CFuncPageStat::initializePage() {
  CApproxDriver& d = Driver();
  // EnterStatPage runs before the fields are read, so the controls show what the driver set on
  // entry.
  d.EnterStatPage();
  const WizardFields& f = d.fields;
  const int id = d.MethodId();
  SetPicture(PictureOfMethod(id));
  points_->setText(QString::number(f.points));
  degree_->setValue(f.degree);
  steps_->setValue(f.steps);
  spline_->setCurrentIndex(f.splineGrid);
  nodes_->setValue(f.nodes);
  harmonics_->setValue(f.harmonics);
  neurons_->setValue(f.neurons);
  iterationPanel_->Load(f);

  const bool regression = id == method::kPolynomial || id == method::kHyperbolic ||
                          id == method::kLogarithmic || id == method::kPower ||
                          id == method::kExponential;
  const std::array<bool, 6> shown{regression,
                                  id == method::kPieceLinear,
                                  id == method::kClosedSpline,
                                  id == method::kSections,
                                  id == method::kFourier,
                                  id == method::kNeural1 || id == method::kNeural2};
  for (std::size_t i = 0; i < shown.size(); ++i) methodRows_[i]->setVisible(shown[i]);
  iterationPanel_->setVisible(id == method::kNonLinear);
  pointsRow_->setVisible(id != method::kNonLinear);
  // No deviation is shown for closed splines and sections.
  deviationRow_->setVisible(id != method::kClosedSpline && id != method::kSections);
  ShowFromStart(formula_, Q(f.formulaText));
  deviation_->setText(Q(f.deviationText));
  // When the driver reports no table, the table and statistics left from an earlier visit are
  // emptied and hidden.
  if (!d.TableShown()) {
    table_->clear();
    table_->hide();
    statistics_->clear();
  }
}

// All six method values are written whatever the method; only the non-linear method's iteration
// panel can refuse.
bool CFuncPageStat::Store() {
  WizardFields& f = Driver().fields;
  f.degree = degree_->value();
  f.steps = steps_->value();
  f.splineGrid = spline_->currentIndex();
  f.nodes = nodes_->value();
  f.harmonics = harmonics_->value();
  f.neurons = neurons_->value();
  if (Driver().MethodId() != method::kNonLinear) return true;
  return iterationPanel_->Store(f);
}

bool CFuncPageStat::validatePage() { return Store(); }

void CFuncPageStat::Recalc() {
  CApproxDriver& d = Driver();
  Store();  // a refused field is reported; the computation still runs
  {
    // The box shows the iteration count of the iterative fits while they run.
    ScopedProgressSlot progress([this](const std::string& text) {
      deviation_->setText(Q(text));
      deviation_->repaint();
    });
    d.Recalc();
  }
  ShowResult();
}

void CFuncPageStat::CopyFormula() {
  // Recalculates first so the clipboard gets the formula of the current settings, through the
  // driver's putClipboard.
  Recalc();
  Driver().putClipboard(Driver().fields.formulaText);
}

void CFuncPageStat::ShowResult() {
  CApproxDriver& d = Driver();
  ShowFromStart(formula_, Q(d.fields.formulaText));
  deviation_->setText(Q(d.fields.deviationText));
  // A non-linear fit leaves its parameters in the fields, so both its panels, here and on step 3,
  // are reloaded.
  if (d.MethodId() == method::kNonLinear) {
    iterationPanel_->Load(d.fields);
    sheet_.ParaPage().FormulaPanel().Load(d.fields);
  }
  FillTableWidget();
  QStringList lines;
  for (const std::string& line : StatisticsLines(d.Statistics())) lines << Q(line);
  statistics_->setText(lines.join("\n"));
}

void CFuncPageStat::FillTableWidget() {
  const CoefficientTable t = Driver().DisplayTable();
  table_->clear();
  table_->setColumnCount(static_cast<int>(t.columns.size()));
  QStringList titles;
  for (const std::string& c : t.columns) titles << Q(c);
  table_->setHeaderLabels(titles);
  const int width = table_->width();
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int n = static_cast<int>(t.columns.size());
  for (int i = 0; i < n; ++i) {
    int w = 0;
    // With 2 columns the first gets 2/5 and the second 3/5 of the width: 506 gives 200 and 300.
    // With more, the width less a scroll bar is shared: 4 columns, 506 wide with a 16-pixel bar,
    // gives 121 each.
    if (n == 2)
      w = (i == 0 ? 2 : 3) * ((width - 6) / 5);
    else if (n > 2)
      w = (width - scroll - 3) / n;
    table_->setColumnWidth(i, w);
    table_->headerItem()->setTextAlignment(i, Qt::AlignCenter);
  }
  for (const auto& row : t.rows) {
    QStringList cells;
    for (const std::string& cell : row) cells << Q(cell).trimmed();  // centred, not padded
    auto* item = new QTreeWidgetItem(cells);
    for (int i = 0; i < n; ++i) item->setTextAlignment(i, Qt::AlignCenter);
    table_->addTopLevelItem(item);
  }
  table_->show();
}

// Step 5.
CFuncPageLine::CFuncPageLine(CFuncPages& sheet)
    : CFuncPage(sheet, 158, "Approximation line (step 5 of 5)") {
  auto* layout = new QVBoxLayout(Content());
  colour_ = new ColourButton("Line color", Content());
  colour_->setText("Line color");
  colour_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  layout->addWidget(colour_, 0, Qt::AlignLeft);
  corridor_ = new QCheckBox("Lines of standart deviation", Content());
  centres_ = new QCheckBox("Lines on centers of steps", Content());
  layout->addWidget(corridor_);
  layout->addWidget(centres_);
  width_ = Spin(0, 100, Content());
  width_->setObjectName("Width");
  layout->addWidget(Row("Width, 0.1 mm", width_, Content()));
  // The fit about to be finished: its residuals and its figures.
  residuals_ = new ResidualPlot(Content());
  layout->addWidget(residuals_, 1);
  summary_ = new QLabel(Content());
  summary_->setObjectName("FitSummary");
  summary_->setWordWrap(true);
  layout->addWidget(summary_);
  formula_ = new QPushButton("Formula", Content());
  formula_->setObjectName("FormulaButton");
  connect(formula_, &QPushButton::clicked, this, [this] {
    // The name is refreshed only when FormulaToName reports success.
    if (Driver().FormulaToName()) ShowFromStart(name_, Q(Driver().fields.name));
  });
  layout->addWidget(formula_, 0, Qt::AlignLeft);
  name_ = new QLineEdit(Content());
  name_->setObjectName("Name");
  layout->addWidget(name_);
}

void CFuncPageLine::initializePage() {
  CApproxDriver& d = Driver();
  // EnterLinePage runs before the fields are read into the controls.
  d.EnterLinePage();
  const WizardFields& f = d.fields;
  const int id = d.MethodId();
  SetPicture(PictureOfMethod(id));
  colour_->SetColour(f.colour);
  corridor_->setChecked(f.corridor);
  centres_->setChecked(f.centres);
  width_->setValue(f.width);
  ShowFromStart(name_, Q(f.name));
  // Step centres apply only to the piecewise-linear method; the deviation corridor applies to
  // regression kinds and piecewise-linear.
  centres_->setVisible(id == method::kPieceLinear);
  corridor_->setVisible(f.kind == fit_kind::kRegression || id == method::kPieceLinear);
  formula_->setEnabled(d.Computed());
  // Three cases: computed with statistics shows the residuals and summary; computed without them
  // lets the plot say why; not computed shows a hint.
  if (d.Computed() && d.Statistics().available) {
    residuals_->Show(d.Statistics(), Q(d.ArgumentLetter()), Q(d.ValueLetter()));
    QStringList lines;
    for (const std::string& line : StatisticsLines(d.Statistics())) lines << Q(line);
    summary_->setText(lines.join("\n"));
  } else if (d.Computed()) {
    residuals_->Show(d.Statistics(), Q(d.ArgumentLetter()), Q(d.ValueLetter()));  // says why not
    summary_->clear();
  } else {
    residuals_->ShowText("Press Recalc on step 4 to see the residuals of the fit.");
    summary_->clear();
  }
}

// QWizard calls this when Back leaves step 5, so the driver can undo EnterLinePage.
void CFuncPageLine::cleanupPage() { Driver().LeaveLinePageBack(); }

bool CFuncPageLine::validatePage() {
  WizardFields& f = Driver().fields;
  f.colour = colour_->GetColour();
  // A hidden check box is stored as false whatever its state; the page never refuses.
  f.corridor = corridor_->isVisible() && corridor_->isChecked();
  f.centres = centres_->isVisible() && centres_->isChecked();
  f.width = width_->value();
  f.name = name_->text().toStdString();
  return true;
}

// --- the sheet ----------------------------------------------------------------------

CFuncPages::CFuncPages(CApproxDriver& driver, WizardHelp help, QWidget* parent)
    : QWizard(parent), driver_(driver), help_(std::move(help)) {
  setObjectName("FuncPages");
  setWindowTitle(QString());
  setWizardStyle(QWizard::ClassicStyle);
  setOption(QWizard::HaveHelpButton, true);
  setOption(QWizard::NoBackButtonOnStartPage, true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, true);
  setPage(kXY, new CFuncPageXY(*this));
  setPage(kFunc, new CFuncPageFunc(*this));
  // Steps 3 and 4 are kept because each reaches the other's panels through ParaPage and StatPage.
  para_ = new CFuncPagePara(*this);
  stat_ = new CFuncPageStat(*this);
  setPage(kPara, para_);
  setPage(kStat, stat_);
  setPage(kLine, new CFuncPageLine(*this));
  setStartId(kXY);
  connect(this, &QWizard::helpRequested, this, [this] { ShowHelp(); });
  // Opened without a handler (from a panel): the program's own help.
  if (!help_ && HelpSystem::Current())
    help_ = [](int topic) {
      if (HelpSystem* system = HelpSystem::Current()) system->ShowTopic(topic);
    };
  button(QWizard::HelpButton)->setEnabled(static_cast<bool>(help_));
  // Run after every page is added, so all pages are measured.
  KeepOneWidth();
  resize(640, 560);
}

void CFuncPages::KeepOneWidth() {
  // Every page is as wide as the widest with all its optional parts shown
  // (step 3 shows one group of controls per kind of function): the wizard
  // never widens on its way and its buttons stay where they are.
  int widest = 0;
  for (const int id : pageIds())
    if (auto* p = dynamic_cast<CFuncPage*>(page(id)))
      widest = std::max(widest, p->WidthWithAllParts());
  for (const int id : pageIds()) page(id)->setMinimumWidth(widest);
}

void CFuncPages::ShowHelp() {
  if (!help_) return;
  // Pages that are not a CFuncPage use dialog 159, and a dialog with topic 0 falls back to 159's
  // topic.
  const auto* page = dynamic_cast<const CFuncPage*>(currentPage());
  const int dialog = page ? page->DialogId() : 159;
  // Step 3 and its panels share the wizard's topic.
  const int topic = HelpTopicForDialog(dialog);
  help_(topic != 0 ? topic : HelpTopicForDialog(159));
}

void CFuncPages::reject() {
  // The driver is cancelled before the dialog closes, for Cancel, Escape and closing the window
  // alike.
  driver_.Cancel();
  QWizard::reject();
}

// --- entry points --------------------------------------------------------------------

std::optional<FuncParams> RunApproximationWizard(CMainDoc& document,
                                                 const std::vector<DotValue>& points,
                                                 const std::vector<DotValue>& range,
                                                 int colourCommand, int editorColourCommand,
                                                 const WizardHelp& help, QWidget* parent) {
  // Without points there is nothing to fit and no wizard is shown.
  if (points.empty()) return std::nullopt;
  // The driver lives on this stack frame; the sheet holds it by reference and ends before it.
  CApproxDriver driver(&document, points, range, colourCommand, editorColourCommand);
  driver.showMessage = [parent](const std::string& text) {
    QMessageBox::warning(parent, QObject::tr("Tracemont"), Q(text));
  };
  driver.putClipboard = PutClipboard;
  CFuncPages sheet(driver, help, parent);
  // Its preview is drawn on the plot at once: the wizard opens beside the
  // selected points and as little over the plot as the screen allows.
  MoveBesidePlot(sheet);
  // Finish runs only on acceptance; any other ending returns nothing.
  if (sheet.exec() != QDialog::Accepted) return std::nullopt;
  return driver.Finish();
}

void RunFunctionCommand(CMainDoc& document, int command, int editorColourCommand,
                        const WizardHelp& help, QWidget* parent) {
  // The approximation command takes points of every colour (filter 0) from the selected areas; the
  // other commands filter by editorColourCommand.
  const bool allColours = command == cmd::kApproximation;
  if (allColours) document.SelectPointsInSelectedAreas(0);
  const int filter = allColours ? 0 : editorColourCommand;
  const std::vector<DotValue> points = GatherSelectedPoints(document, filter);
  if (points.empty()) {
    QMessageBox::warning(parent, QObject::tr("Tracemont"), Q(LoadStr(str::kNoPointsInAreas)));
  } else {
    // The wizard's result is not used here.
    RunApproximationWizard(document, points, RangeOfPoints(points), filter, editorColourCommand,
                           help, parent);
  }
  // Called again after the wizard, whatever its outcome, when the command took every colour.
  if (allColours) document.SelectPointsInSelectedAreas(0);
}

}  // namespace tracemont
