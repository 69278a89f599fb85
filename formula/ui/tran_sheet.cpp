/*
 * Builds the transform sheet's three pages and ties them to one TransformFields held by the
 * TransformDriver. At construction each page loads from those fields. The Formula page is stored
 * back whenever the Parameters tab comes up or a title is asked for. OK or Apply store all three
 * pages in order before the driver's Apply runs. RunTransformCommand gathers the points, warns
 * when there are none, and otherwise runs the sheet modally.
 */
#include "formula/ui/tran_sheet.h"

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

#include "app/command_table.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/formula_edit.h"
#include "formula/ui/formula_insert.h"
#include "model/main_doc.h"
#include "widgets/number_field.h"
#include "widgets/style_lists.h"

namespace tracemont {
namespace {

// Passed to PropertySheet as the help dialog id, so the Help button opens that dialog's topic.
constexpr int kDialogFormula = 222;

// Converts a std::string, taken as UTF-8, into a QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// With click focus only, the text can still be selected and copied, but Tab moves past these
// edits.
QLineEdit* ReadOnlyEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  return edit;
}

}  // namespace

// --- CTranPageFunc ---------------------------------------------------------------------

CTranPageFunc::CTranPageFunc(const std::vector<ParameterSource>& sources, QWidget* parent)
    : QWidget(parent), entries_(sources) {
  auto* layout = new QVBoxLayout(this);
  formulas_ = new FormulaPair(tr("X(u, v) = "), tr("Y(u, v) = "), true, this);
  layout->addWidget(formulas_);
  auto* group = new QGroupBox(tr("Parameters:"), this);
  auto* grid = new QGridLayout(group);
  // One row per parameter a..d: a button that inserts that parameter's piece into the formulas,
  // and a list of the sources the parameter can take.
  for (int i = 0; i < 4; ++i) {
    const QString piece = Q(ParameterPiece(i));
    auto* button = new QPushButton(QString(QChar('a' + i)), group);
    button->setMaximumWidth(32);
    // The button is neither the default button nor a focus taker, so Enter does not press it and a
    // click leaves the focus in the edit being typed in.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, piece] { formulas_->Insert(piece); });
    auto* list = new QComboBox(group);
    list->setObjectName(QString("Source_%1").arg(QChar('a' + i)));
    // Items are added in the order of entries_, so a list index is also an index into entries_;
    // Load and Store rely on this.
    for (const ParameterSource& s : entries_) list->addItem(Q(s.caption));
    sources_[static_cast<std::size_t>(i)] = list;
    grid->addWidget(button, i, 0);
    grid->addWidget(list, i, 1);
  }
  grid->setColumnStretch(1, 1);
  layout->addWidget(group);
  layout->addStretch(1);
}

void CTranPageFunc::Load(const TransformFields& fields) {
  formulas_->ShowTexts(Q(fields.xText), Q(fields.yText));
  // Selects the last entry equal to the stored source; a source that matches no entry selects
  // index 0.
  for (std::size_t i = 0; i < 4; ++i) {
    int at = 0;
    for (std::size_t k = 0; k < entries_.size(); ++k)
      if (entries_[k] == fields.sources[i]) at = static_cast<int>(k);
    sources_[i]->setCurrentIndex(at);
  }
}

void CTranPageFunc::Store(TransformFields& fields) const {
  fields.xText = formulas_->XEdit()->text().toStdString();
  fields.yText = formulas_->YEdit()->text().toStdString();
  // entries_ must hold at least one entry, because index 0 and an empty selection both map to
  // front().
  for (std::size_t i = 0; i < 4; ++i) {
    const int at = sources_[i]->currentIndex();
    // A list without a selection counts as "Const".
    fields.sources[i] = at > 0 ? entries_[static_cast<std::size_t>(at)] : entries_.front();
  }
}

// --- CTranPagePara ---------------------------------------------------------------------

CTranPagePara::CTranPagePara(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* texts = new QFormLayout;
  x_ = ReadOnlyEdit(this);
  y_ = ReadOnlyEdit(this);
  texts->addRow(tr("X(u,v) = "), x_);
  texts->addRow(tr("Y(u,v) = "), y_);
  layout->addLayout(texts);

  auto* params = new QGroupBox(tr("Parameters:"), this);
  auto* paramGrid = new QGridLayout(params);
  for (int i = 0; i < 4; ++i) {
    auto* edit = new QLineEdit(params);
    edit->setObjectName(QString("Constant_%1").arg(QChar('a' + i)));
    const auto at = static_cast<std::size_t>(i);
    constants_[at] = edit;
    // textEdited fires only on typing, not on setText, so the source captions that Refresh writes
    // into non-constant rows never reach constantTexts_. Typing is kept only while the row is a
    // constant.
    connect(edit, &QLineEdit::textEdited, this, [this, at](const QString& text) {
      if (isConstant_[at]) constantTexts_[at] = text.toStdString();
    });
    // Two label-and-edit pairs per row: a and b on row 0, c and d on row 1, at columns 0-1 and
    // 2-3.
    paramGrid->addWidget(new QLabel(QString("%1 =").arg(QChar('a' + i)), params), i / 2,
                         (i % 2) * 2);
    paramGrid->addWidget(edit, i / 2, (i % 2) * 2 + 1);
  }
  layout->addWidget(params);

  auto* checks = new QGroupBox(tr("Check limits:"), this);
  auto* grid = new QGridLayout(checks);
  grid->addWidget(new QLabel(tr("Min"), checks), 0, 1);
  grid->addWidget(new QLabel(tr("Max"), checks), 0, 2);
  const char* names[] = {"x", "y", "u", "v"};
  // Row 0 holds the Min and Max headers, so the limits of x, y, u and v take rows 1 to 4.
  for (int i = 0; i < 4; ++i)
    limits_[static_cast<std::size_t>(i)] = AddLimit(grid, i + 1, names[i]);
  layout->addWidget(checks);
  layout->addStretch(1);
}

CTranPagePara::Limit CTranPagePara::AddLimit(QGridLayout* grid, int row, const QString& name) {
  // The grid's parent is the group box, which becomes the parent of the check box and both number
  // fields.
  QWidget* box = grid->parentWidget();
  Limit limit{new QCheckBox(name, box), new NumberField(-DBL_MAX, DBL_MAX, box),
              new NumberField(-DBL_MAX, DBL_MAX, box)};
  limit.on->setObjectName("Check_" + name);
  limit.min->setObjectName("Min_" + name);
  limit.max->setObjectName("Max_" + name);
  grid->addWidget(limit.on, row, 0);
  grid->addWidget(limit.min, row, 1);
  grid->addWidget(limit.max, row, 2);
  return limit;
}

LimitCheck* CTranPagePara::Field(TransformFields& fields, int i) {
  // Index 0..3 maps to x, y, u, v, the same order as limits_ and the names used in messages.
  LimitCheck* order[] = {&fields.x, &fields.y, &fields.u, &fields.v};
  return order[i];
}

void CTranPagePara::Load(const TransformFields& fields) {
  TransformFields copy = fields;
  for (int i = 0; i < 4; ++i) {
    const LimitCheck& c = *Field(copy, i);
    const Limit& l = limits_[static_cast<std::size_t>(i)];
    l.on->setChecked(c.on);
    l.min->SetValue(c.min);
    l.max->SetValue(c.max);
  }
  // The typed constants are taken before Refresh, which shows them and passes them through
  // ConstantText.
  constantTexts_ = fields.constants;
  Refresh(fields);
}

void CTranPagePara::Refresh(const TransformFields& fields) {
  x_->setText(Q(fields.xText));
  // The cursor is set to 0 so a long formula shows from its start.
  x_->setCursorPosition(0);
  y_->setText(Q(fields.yText));
  y_->setCursorPosition(0);
  for (std::size_t i = 0; i < 4; ++i) {
    const ParameterSource& source = fields.sources[i];
    isConstant_[i] = source.kind == param_source::kConst;
    if (isConstant_[i]) {
      // A constant row shows and keeps the text that ConstantText returns for the last typed text;
      // any other row shows the source's caption, read-only.
      constantTexts_[i] = ConstantText(constantTexts_[i]);
      constants_[i]->setText(Q(constantTexts_[i]));
    } else {
      constants_[i]->setText(Q(source.caption));
    }
    constants_[i]->setReadOnly(!isConstant_[i]);
  }
}

std::optional<PageProblem> CTranPagePara::Store(TransformFields& fields) const {
  const char* names[] = {"x", "y", "u", "v"};
  // All eight number fields are checked before anything is written, so a failed Store leaves the
  // fields untouched. The first invalid field, in the order x min, x max, y min and so on, is the
  // one reported.
  for (int i = 0; i < 4; ++i) {
    const Limit& l = limits_[static_cast<std::size_t>(i)];
    for (NumberField* field : {l.min, l.max})
      if (!field->IsValid())
        return PageProblem{field, tr("The limits of %1 must be numbers.").arg(names[i])};
  }
  for (int i = 0; i < 4; ++i) {
    const Limit& l = limits_[static_cast<std::size_t>(i)];
    *Field(fields, i) = {l.on->isChecked(), l.min->Value(), l.max->Value()};
  }
  // The texts of every row go back, including ones typed while a row was a constant and kept after
  // its source changed.
  fields.constants = constantTexts_;
  return std::nullopt;
}

// --- CTranPageLine ---------------------------------------------------------------------

CTranPageLine::CTranPageLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Input series parameters:"), this);
  auto* form = new QFormLayout(group);
  colour_ = NewColourCommandList(group);
  colour_->setObjectName("SeriesColour");
  shape_ = NewShapeCommandList(group);
  shape_->setObjectName("SeriesMarker");
  radius_ = new QSpinBox(group);
  radius_->setRange(0, 100);
  radius_->setObjectName("SeriesRadius");
  aspect_ = new QLineEdit(group);
  aspect_->setObjectName("SeriesAspect");
  form->addRow(tr("Color"), colour_);
  form->addRow(tr("Marker"), shape_);
  form->addRow(tr("Radius ( X ), 0.1 mm"), radius_);
  form->addRow(tr("Aspect ratio (Y/X)"), aspect_);
  layout->addWidget(group);
  title_ = new FormulaNameRow(tr("Input series title:"), this);
  connect(title_, &FormulaNameRow::FormulaRequested, this,
          &CTranPageLine::TitleFromFormulasRequested);
  layout->addWidget(title_);
  visible_ = new QCheckBox(tr("Visible"), this);
  visible_->setObjectName("SeriesVisible");
  layout->addWidget(visible_);
  auto* countRow = new QHBoxLayout;
  count_ = new QLabel(this);
  count_->setObjectName("PointCount");
  countRow->addWidget(new QLabel(tr("In series"), this));
  countRow->addWidget(count_);
  countRow->addWidget(new QLabel(tr("points"), this));
  countRow->addStretch(1);
  layout->addLayout(countRow);
  layout->addStretch(1);
}

void CTranPageLine::Load(const TransformFields& fields, int pointCount) {
  // Store reads the selected item's data back as the command id.
  SelectCommand(colour_, fields.colourCommand);
  SelectCommand(shape_, fields.shapeCommand);
  radius_->setValue(fields.radius);
  aspect_->setText(Q(fields.aspectText));
  ShowTitle(Q(fields.title));
  visible_->setChecked(fields.visible);
  count_->setText(QString::number(pointCount));
}

void CTranPageLine::Store(TransformFields& fields) const {
  fields.colourCommand = colour_->currentData().toInt();
  fields.shapeCommand = shape_->currentData().toInt();
  fields.radius = radius_->value();
  fields.aspectText = aspect_->text().toStdString();
  fields.title = title_->Edit()->text().toStdString();
  fields.visible = visible_->isChecked();
}

void CTranPageLine::ShowTitle(const QString& title) { title_->ShowName(title); }

// --- CTranSheet ------------------------------------------------------------------------

CTranSheet::CTranSheet(CMainDoc& document, std::vector<DotValue> points, const TransformLook& look,
                       QWidget* parent)
    : PropertySheet(Q(LoadStr(str::kTransformCaption)), kDialogFormula, parent),
      driver_(std::make_unique<TransformDriver>(&document)) {
  setObjectName("TranSheet");
  // The driver reports problems through this callback, and each one is shown as a warning titled
  // with the sheet's caption.
  driver_->showMessage = [this](const std::string& text) {
    QMessageBox::warning(this, windowTitle(), Q(text), QMessageBox::Ok);
  };
  TransformFields& f = driver_->fields;
  // The editor's look is put into the fields before the pages load, so the Series page opens
  // showing it.
  f.colourCommand = look.colourCommand;
  f.shapeCommand = look.shapeCommand;
  f.radius = look.radius;
  driver_->InitPoints(std::move(points));

  func_ = new CTranPageFunc(ParameterSources(document), this);
  para_ = new CTranPagePara(this);
  line_ = new CTranPageLine(this);
  AddPage(func_, tr("Formula"));
  AddPage(para_, tr("Parameters"));
  AddPage(line_, tr("Series"));
  func_->Load(f);
  para_->Load(f);
  line_->Load(f, static_cast<int>(driver_->Points().size()));
  // Typing starts in the upper edit, the insert buttons' first target.
  func_->Formulas()->YEdit()->setFocus();

  // Each time the Parameters tab comes up, the Formula page is first stored into the fields, so
  // Refresh shows the current texts and which parameters are constants.
  connect(Tabs(), &QTabWidget::currentChanged, this, [this] {
    if (Tabs()->currentWidget() != para_) return;
    func_->Store(driver_->fields);
    para_->Refresh(driver_->fields);
  });
  connect(line_, &CTranPageLine::TitleFromFormulasRequested, this, [this] {
    // Stored first so the title is built from the formulas as they are typed now, not as they were
    // last stored.
    func_->Store(driver_->fields);
    line_->ShowTitle(Q(FormulaTitle(driver_->fields.xText, driver_->fields.yText)));
  });
}

CTranSheet::~CTranSheet() = default;

bool CTranSheet::StorePages() {
  TransformFields& f = driver_->fields;
  // The Formula and Series pages cannot refuse; only Parameters can. When it refuses, the Formula
  // page is already stored, the Series page is not, and the user is shown the field.
  func_->Store(f);
  if (const auto problem = para_->Store(f)) {
    Tabs()->setCurrentWidget(para_);
    problem->field->setFocus();
    QMessageBox::warning(this, windowTitle(), problem->message);
    return false;
  }
  line_->Store(f);
  return true;
}

// The driver applies only when every page was stored; a false result from either step keeps the
// sheet open on OK.
bool CTranSheet::ApplyChanges() { return StorePages() && driver_->Apply(); }

bool RunTransformSheet(CMainDoc& document, std::vector<DotValue> points, const TransformLook& look,
                       QWidget* parent) {
  CTranSheet sheet(document, std::move(points), look, parent);
  sheet.exec();
  // A series made by Apply before the sheet was cancelled also counts.
  return sheet.Driver().LastSeriesId() != 0;
}

bool RunTransformCommand(CMainDoc& document, int command, const TransformLook& look,
                         QWidget* parent) {
  std::vector<DotValue> points = GatherTransformPoints(document, command, look.colourCommand);
  bool made = false;
  if (points.empty())
    QMessageBox::warning(parent, QObject::tr("Tracemont"), Q(LoadStr(str::kNoPointsInAreas)));
  else
    made = RunTransformSheet(document, std::move(points), look, parent);
  // Runs for this command whether or not the sheet was shown.
  if (command == cmd::kTransformSelected) document.SelectPointsInSelectedAreas(0);
  return made;
}

}  // namespace tracemont
