/*
 * Builds the panel for a correlation ellipse function. It has a parameter group (colour, width,
 * axis, centre lines, visibility), read-only fields for the equation, centre and correlation, and
 * Apply, Remove and Close buttons. Fill copies the bound function's stored fields and descriptive
 * texts into the controls. Shown and WriteBack go the other way on every control change, with one
 * undo checkpoint per binding through BeginChange. Apply always takes a fresh checkpoint and also
 * renames the function after the formula text. The centre fields are filled only when the
 * parameters are of the ellipse method and long enough to hold the centre.
 */
#include "app/ui/ellipse_info.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "acquire/object_panels.h"
#include "app/ui/ellipse_dialog.h"
#include "approx/functions.h"
#include "base/text.h"
#include "model/main_doc.h"
#include "widgets/colour_button.h"

namespace tracemont {
namespace {

// The numbers stay selectable and copyable in a line edit but cannot be typed over.
QLineEdit* ReadOnly() {
  auto* edit = new QLineEdit;
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

CEllipseInfo::CEllipseInfo(CMainDoc& document, QWidget* parent) : CPlotDialog(document, parent) {
  setWindowTitle(tr("Information on correlation ellipse"));
  auto* group = new QGroupBox(tr("Parameters:"));
  auto* form = new QFormLayout(group);
  colour_ = new ColourButton(tr("Color"));
  width_ = new QSpinBox;
  width_->setRange(0, 100);
  axis_ = new QCheckBox(tr("Axis of ellipse"));
  centre_ = new QCheckBox(tr("Centerlines"));
  visible_ = new QCheckBox(tr("Visible"));
  form->addRow(tr("Color"), colour_);
  form->addRow(tr("Width, 0.1 mm"), width_);
  form->addRow(axis_);
  form->addRow(centre_);
  form->addRow(visible_);

  formula_ = ReadOnly();
  formula_->setMinimumWidth(380);  // room for the whole equation
  centreX_ = ReadOnly();
  centreY_ = ReadOnly();
  correlation_ = ReadOnly();
  auto* numbers = new QGridLayout;
  numbers->addWidget(new QLabel(tr("Ellipse formula: ")), 0, 0);
  numbers->addWidget(new QLabel(tr("dX = X - Xcenter")), 0, 1);
  numbers->addWidget(new QLabel(tr("dY = Y - Ycenter")), 0, 2);
  numbers->addWidget(formula_, 1, 0, 1, 3);
  numbers->addWidget(new QLabel(tr("X center")), 2, 0);
  numbers->addWidget(centreX_, 2, 1, 1, 2);
  numbers->addWidget(new QLabel(tr("Y center")), 3, 0);
  numbers->addWidget(centreY_, 3, 1, 1, 2);
  numbers->addWidget(new QLabel(tr("Correlation")), 4, 0);
  numbers->addWidget(correlation_, 4, 1, 1, 2);

  auto* picture = new QLabel;
  picture->setPixmap(EllipsePicture(64));
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addWidget(group, 1);

  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton(tr("Apply"));
  auto* remove = new QPushButton(tr("Remove"));
  auto* close = new QPushButton(tr("Close"));
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(remove);
  buttons->addWidget(close);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(numbers);
  layout->addLayout(buttons);

  // All five parameter controls share one slot, so any single change writes every setting back,
  // not only the one that moved.
  const auto changed = [this] { WriteBack(); };
  connect(colour_, &ColourButton::ColourPicked, this, changed);
  connect(width_, &QSpinBox::valueChanged, this, changed);
  connect(axis_, &QCheckBox::toggled, this, changed);
  connect(centre_, &QCheckBox::toggled, this, changed);
  connect(visible_, &QCheckBox::toggled, this, changed);
  connect(apply, &QPushButton::clicked, this, &CEllipseInfo::Apply);
  connect(remove, &QPushButton::clicked, this, [this] { RemoveObject(); });
  // Close only unbinds: the id goes to 0 and the panel hides, with nothing changed in the
  // document.
  connect(close, &QPushButton::clicked, this, [this] { Unbind(); });
}

// The function is looked up by id on every call rather than held as a pointer, so a removed or
// replaced function yields null; id 0 means nothing is bound.
CPlotFunc* CEllipseInfo::Function() const {
  if (BoundId() == 0) return nullptr;
  for (const auto& f : doc_.Functions())
    if (f->id == BoundId()) return f.get();
  return nullptr;
}

CPlot* CEllipseInfo::Object() const { return Function(); }

// Only Refresh calls this, after Object() has been found, so f is not null here.
void CEllipseInfo::Fill() {
  const CPlotFunc* f = Function();
  const FunctionFields fields = ReadFunctionFields(*f);
  colour_->SetColour(fields.colour);
  width_->setValue(fields.width);
  axis_->setChecked(fields.corridor);
  // samplerOption carries the centre-lines check; any nonzero stored value shows it ticked.
  centre_->setChecked(fields.samplerOption != 0);
  visible_->setChecked(fields.visible);
  // Index 11 must exist before params[10] and params[11] are read as the centre; any other method,
  // or a shorter list, leaves both centre fields empty.
  const bool ellipse = MethodOf(f->params) == method::kEllipse && f->params.size() > 11;
  centreX_->setText(ellipse ? QString::fromStdString(FormatG(f->params[10])).trimmed() : QString());
  centreY_->setText(ellipse ? QString::fromStdString(FormatG(f->params[11])).trimmed() : QString());
  const FunctionTexts texts = Describe(f->params);
  formula_->setText(QString::fromStdString(texts.formula));
  // Moves the cursor to the start so a long equation is shown from its beginning, not scrolled to
  // its end.
  formula_->setCursorPosition(0);
  correlation_->setText(QString::fromStdString(texts.deviation).trimmed());
}

// Starts from the stored fields so that any field without a control here is written back
// unchanged.
FunctionFields CEllipseInfo::Shown(const CPlotFunc& f) const {
  FunctionFields fields = ReadFunctionFields(f);
  fields.colour = colour_->GetColour();
  fields.width = width_->value();
  fields.corridor = axis_->isChecked();
  fields.samplerOption = centre_->isChecked() ? 1 : 0;
  fields.visible = visible_->isChecked();
  return fields;
}

void CEllipseInfo::WriteBack() {
  CPlotFunc* f = Function();
  // Returns when the change came from the panel's own filling (Fill or the width reset below), or
  // when nothing is bound.
  if (feedback_.Active() || !f) return;
  BeginChange();
  const FunctionFields fields = Shown(*f);
  WriteFunctionFields(doc_, *f, fields);
  const auto filling = feedback_.Filling();
  // The stored width is shown clamped, under the same feedback guard Refresh holds around Fill, so
  // this setValue's change signal returns at the Active() check instead of writing again.
  width_->setValue(ClampLineWidth(fields.width));
}

void CEllipseInfo::Apply() {
  CPlotFunc* f = Function();
  if (!f) return;
  doc_.Checkpoint();
  // The name becomes the text of the read-only formula field, i.e. the equation Describe produced
  // at the last Fill.
  f->name = formula_->text().toStdString();
  WriteFunctionFields(doc_, *f, Shown(*f));
  // Refills the controls from what was actually stored.
  Refresh();
}

}  // namespace tracemont
