/*
 * Implements the non-modal information panels for plot objects and the owner that routes requests
 * to them. CPlotDialog keeps the bound object id, places the panel near the click point the first
 * time it opens, refills it from the document, and starts one undo checkpoint per binding on the
 * first edit; each subclass supplies Object() and Fill(). CDotsInfo, CClipInfo and CFuncInfo look
 * their object up by id on every call, fill their controls in Fill, and write the controls back on
 * each change in WriteBack, skipping changes made while filling. CInfoPanels creates one panel of
 * each kind plus the ellipse panel, observes the document, binds the right panel on Open and
 * refreshes the visible ones.
 */
#include "app/ui/info_panels.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "acquire/object_panels.h"
#include "app/ui/ellipse_info.h"
#include "app/ui/points_editor.h"
#include "approx/functions.h"
#include "approx/ui/equation_menu.h"
#include "approx/ui/func_pages.h"
#include "base/text.h"
#include "formula/ui/formula_sheet.h"
#include "formula/ui/tran_sheet.h"
#include "model/main_doc.h"
#include "model/points_export.h"
#include "widgets/colour_button.h"

namespace tracemont {
namespace {

// A short std::string to QString conversion used by all the fills.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The object of a list with the id, visible or not.
template <class T>
T* ById(const PlotList<T>& list, std::uint32_t id) {
  // A linear scan by id; the null result is how callers notice that an object was removed or
  // replaced.
  for (const auto& o : list)
    if (o->id == id) return o.get();
  return nullptr;
}

QComboBox* ColourList(QWidget* parent) {
  auto* box = new QComboBox(parent);
  // Each item carries its colour command as data, so Choose and currentData work with command ids,
  // not list positions.
  for (const int id : {cmd::kBlackPoints, cmd::kBluePoints, cmd::kGreenPoints, cmd::kRedPoints, cmd::kBrownPoints,
                       cmd::kGrayPoints})
    box->addItem(Q(ColourNameOfCommand(id)), id);
  return box;
}

void Choose(QComboBox* box, int data) {
  // A command not in the list leaves the current selection unchanged.
  const int i = box->findData(data);
  if (i >= 0) box->setCurrentIndex(i);
}

QTreeWidget* NewValueList(QWidget* parent, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setHeaderLabels(headers);
  list->setUniformRowHeights(true);
  // Stretch splits the width evenly among the columns.
  list->header()->setSectionResizeMode(QHeaderView::Stretch);
  list->setMinimumHeight(140);
  return list;
}

QPushButton* Button(const QString& text, QBoxLayout* row) {
  auto* b = new QPushButton(text);
  row->addWidget(b);
  return b;
}

void CopyToClipboard(const CMainDoc& doc, const std::vector<DotValue>& points) {
  int count = 0;
  // count receives the number of points written; with none, e.g. an empty selection, the clipboard
  // is left as it was.
  const std::string text = PointsClipboardText(doc.Data(), &points, PointFilter{}, count);
  if (count > 0) QApplication::clipboard()->setText(Q(text));
}

}  // namespace

// --- CPlotDialog ------------------------------------------------------------------

CPlotDialog::CPlotDialog(CMainDoc& document, QWidget* parent) : QDialog(parent), doc_(document) {
  setModal(false);
}

bool CPlotDialog::Bind(std::uint32_t id, QPoint screen) {
  // changed_ is reset so the first edit after binding takes a fresh checkpoint in BeginChange.
  id_ = id;
  changed_ = false;
  // For an id whose object is gone, the panel hides and Bind reports false.
  if (!Object()) {
    Unbind();
    return false;
  }
  Refresh();
  // The panel is placed only on its first binding; later bindings leave it where the user moved
  // it.
  if (!placed_) {
    adjustSize();
    QRect frame = geometry();
    // Offset by 12 pixels so the panel does not cover the clicked spot.
    frame.moveTopLeft(screen + QPoint(12, 12));
    // With no screen at that point, the frame is moved unclamped.
    if (const QScreen* s = QGuiApplication::screenAt(screen)) {
      const QRect room = s->availableGeometry();
      // Keeps the frame on the available area. std::max keeps the upper bound at or above the
      // lower one, as std::clamp requires, for a frame wider than the screen. Example: a room from
      // 0 to 1919 and a frame 400 wide clicked at x 1800 gives left 1812, clamped to 1519.
      frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() - frame.width())));
      frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() - frame.height())));
    }
    move(frame.topLeft());
    placed_ = true;
  }
  show();
  raise();
  return true;
}

void CPlotDialog::Unbind() {
  // An id of 0 means unbound, so Refresh does nothing until the next Bind.
  id_ = 0;
  hide();
}

void CPlotDialog::Refresh() {
  // Unbound panels do nothing, and a vanished object unbinds the panel, so Fill can rely on
  // Object() being non-null.
  if (id_ == 0) return;
  if (!Object()) {
    Unbind();
    return;
  }
  // The guard spans Fill; every WriteBack returns early while feedback_.Active() holds, so the
  // controls' change signals during filling do not write back.
  const auto filling = feedback_.Filling();
  Fill();
}

void CPlotDialog::BeginChange() {
  // Only the first change after Bind records a checkpoint, so a run of edits on one panel undoes
  // as one step.
  if (changed_) return;
  doc_.Checkpoint();
  changed_ = true;
}

bool CPlotDialog::Ask(const QString& text) {
  // OK is the default button; only OK returns true, and closing the box counts as not OK.
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
         QMessageBox::Ok;
}

void CPlotDialog::RemoveObject() {
  if (CPlot* object = Object()) {
    doc_.RemoveObject(object);
    doc_.Changed();
  }
  // Unbinds even when the object had already gone.
  Unbind();
}

void CPlotDialog::TransformPoints(std::vector<DotValue> points) {
  const ReadDefaults d = DrawingDefaults();
  TransformLook look;
  // A zero in the defaults means no choice, so the TransformLook's own colour or shape stays; the
  // radius is always taken.
  if (d.colourCommand != 0) look.colourCommand = d.colourCommand;
  if (d.shapeCommand != 0) look.shapeCommand = d.shapeCommand;
  look.radius = d.radius;
  RunTransformSheet(doc_, std::move(points), look, this);
}

// --- CDotsInfo ----------------------------------------------------------------------

CDotsInfo::CDotsInfo(CMainDoc& document, QWidget* parent) : CPlotDialog(document, parent) {
  setWindowTitle(tr("Information on points series"));
  auto* form = new QFormLayout;
  colour_ = ColourList(this);
  shape_ = new QComboBox(this);
  shape_->addItem(tr("Round"), cmd::kRoundPoints);
  shape_->addItem(tr("Cross"), cmd::kCrossPoints);
  shape_->addItem(tr("Triangle"), cmd::kTrianglePoints);
  aspect_ = new QLineEdit(this);
  size_ = new QSpinBox(this);
  size_->setRange(0, 100);
  connect_ = new QCheckBox(tr("Connection line"), this);
  width_ = new QSpinBox(this);
  width_->setRange(0, 100);
  name_ = new QLineEdit(this);
  visible_ = new QCheckBox(tr("Visible"), this);
  form->addRow(tr("Colour"), colour_);
  form->addRow(tr("Marker"), shape_);
  form->addRow(tr("Aspect ratio (Y/X)"), aspect_);
  form->addRow(tr("Radius ( X ), 0.1 mm"), size_);
  auto* line = new QHBoxLayout;
  line->addWidget(connect_);
  line->addWidget(width_);
  form->addRow(line);
  form->addRow(tr("Name"), name_);
  form->addRow(visible_);
  values_ = NewValueList(this, {tr("No"), "X", "Y", "Z"});
  values_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  values_->header()->setSectionsClickable(true);

  auto* buttons = new QHBoxLayout;
  QPushButton* apply = Button(tr("Apply"), buttons);
  QPushButton* remove = Button(tr("Remove"), buttons);
  QPushButton* copy = Button(tr("Copy points"), buttons);
  QPushButton* removePoints = Button(tr("Remove points"), buttons);
  auto* more = new QHBoxLayout;
  QPushButton* transform = Button(tr("Transform..."), more);
  // The sheet gets x, y and z of each value; an empty series does nothing.
  connect(transform, &QPushButton::clicked, this, [this] {
    const CPlotDot* s = Series();
    if (!s || s->Values().empty()) return;
    std::vector<DotValue> points;
    for (const DotValue& v : s->Values()) points.emplace_back(v.x, v.y, v.z);
    TransformPoints(std::move(points));
  });
  QPushButton* function = Button(tr("Function..."), more);
  connect(function, &QPushButton::clicked, this, [this] {
    const CPlotDot* s = Series();
    if (!s) return;
    std::vector<DotValue> points;
    // GetValue returns empty past the last point, so the loop reads every point from index 0 on.
    for (int i = 0;; ++i) {
      const auto v = s->GetValue(i);
      if (!v) break;
      points.emplace_back(v->x, v->y, v->z);
    }
    const int colour = s->ColourCommand();
    const std::uint32_t id = s->id;
    // The series colour command is passed for both colour arguments, with no range given.
    const auto fitted = RunApproximationWizard(doc_, points, {}, colour, colour, {}, this);
    // The series keeps the fit on its points as its calculation context.
    if (CPlotDot* still = fitted ? ById(doc_.Series(), id) : nullptr) still->context.lastFit = *fitted;
  });
  QPushButton* editor = Button(tr("Editor..."), more);
  QPushButton* close = Button(tr("Close"), more);
  connect(editor, &QPushButton::clicked, this, [this] {
    CPlotDot* series = Series();
    if (!series) return;
    const DocumentData& data = doc_.Data();
    CPointsEditor dialog(series, data.axisX.scale.b, data.axisX.scale.ToValue(data.axisX.Length()),
                         data.axisY.scale.b, data.axisY.scale.ToValue(data.axisY.Length()), this);
    // Each beforeChange call takes its own checkpoint, unlike BeginChange, which takes one per
    // binding.
    dialog.beforeChange = [this] { doc_.Checkpoint(); };
    // Only an accepted editor marks the document changed and refills the panel.
    if (dialog.exec() == QDialog::Accepted) {
      doc_.Changed();
      Refresh();
    }
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(values_);
  layout->addLayout(buttons);
  layout->addLayout(more);

  const auto changed = [this] { WriteBack(); };
  connect(colour_, &QComboBox::currentIndexChanged, this, changed);
  connect(shape_, &QComboBox::currentIndexChanged, this, changed);
  // The aspect writes back only when editing ends, so half-typed numbers are not parsed on each
  // keystroke.
  connect(aspect_, &QLineEdit::editingFinished, this, changed);
  connect(size_, &QSpinBox::valueChanged, this, changed);
  connect(connect_, &QCheckBox::toggled, this, changed);
  connect(width_, &QSpinBox::valueChanged, this, changed);
  connect(visible_, &QCheckBox::toggled, this, changed);
  // The name is stored only here, after an unconditional checkpoint; WriteBack does not touch it.
  connect(apply, &QPushButton::clicked, this, [this] {
    CPlotDot* s = Series();
    if (!s) return;
    doc_.Checkpoint();
    s->name = name_->text().toStdString();
    WriteBack();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // The series is removed only after the user confirms with OK.
    if (Series() && Ask(tr("All points series will be removed."))) RemoveObject();
  });
  connect(copy, &QPushButton::clicked, this, [this] {
    CPlotDot* s = Series();
    if (!s) return;
    std::vector<DotValue> points;
    for (QTreeWidgetItem* item : values_->selectedItems())
      if (const auto v = s->GetValue(values_->indexOfTopLevelItem(item))) points.push_back(*v);
    CopyToClipboard(doc_, points);
  });
  connect(removePoints, &QPushButton::clicked, this, [this] { RemoveSelectedRows(); });
  connect(close, &QPushButton::clicked, this, [this] { Unbind(); });
  connect(values_->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    CPlotDot* s = Series();
    // Columns 1 to 3 are X, Y and Z, so column - 1 gives 0 to 2; clicking the "No" column sorts
    // nothing.
    if (!s || column < 1 || column > 3) return;
    BeginChange();
    // The list is refilled and the document told only when SortBy reports that it reordered
    // something.
    if (s->SortBy(column - 1)) {
      FillValues();
      doc_.ObjectChanged(*s);
    }
  });
}

// An unbound panel gives null without scanning the list.
CPlotDot* CDotsInfo::Series() const { return BoundId() ? ById(doc_.Series(), BoundId()) : nullptr; }
CPlot* CDotsInfo::Object() const { return Series(); }

void CDotsInfo::Fill() {
  const CPlotDot* s = Series();
  const SeriesFields f = ReadSeriesFields(*s);
  Choose(colour_, f.colour);
  Choose(shape_, f.shape);
  // FormatG's text is trimmed of the padding around the number.
  aspect_->setText(Q(FormatG(f.aspect)).trimmed());
  size_->setValue(f.size);
  connect_->setChecked(f.connect);
  width_->setValue(f.connectWidth);
  name_->setText(Q(f.name));
  visible_->setChecked(f.visible);
  FillValues();
}

void CDotsInfo::FillValues() {
  const CPlotDot* s = Series();
  // Clearing first leaves an empty list for an unbound or vanished series.
  values_->clear();
  if (!s) return;
  QList<QTreeWidgetItem*> rows;
  std::array<std::string, 4> texts;
  // GetValueTexts returns false past the last point; the rows are gathered and added in one call.
  for (int i = 0; s->GetValueTexts(i, texts); ++i)
    rows << new QTreeWidgetItem(QStringList{Q(texts[0]), Q(texts[1]), Q(texts[2]), Q(texts[3])});
  values_->addTopLevelItems(rows);
}

void CDotsInfo::WriteBack() {
  CPlotDot* s = Series();
  if (feedback_.Active() || !s) return;
  BeginChange();
  SeriesFields f = ReadSeriesFields(*s);
  f.colour = colour_->currentData().toInt();
  f.shape = shape_->currentData().toInt();
  bool ok = false;
  // Unparsable aspect text keeps the stored aspect, and the field is reset from the stored value
  // below.
  const double aspect = aspect_->text().toDouble(&ok);
  if (ok) f.aspect = aspect;
  f.size = size_->value();
  f.connect = connect_->isChecked();
  f.connectWidth = width_->value();
  f.visible = visible_->isChecked();
  WriteSeriesFields(doc_, *s, f);
  // Show what was stored (a width of 0 becomes 1).
  const auto filling = feedback_.Filling();
  width_->setValue(ReadSeriesFields(*s).connectWidth);
  aspect_->setText(Q(FormatG(s->aspect)).trimmed());
}

// With ask false the rows go without confirmation.
void CDotsInfo::RemoveSelectedRows(bool ask) {
  CPlotDot* s = Series();
  if (!s) return;
  std::vector<int> rows;
  // Row positions in the list match value indexes, since FillValues adds one row per value in
  // order.
  for (QTreeWidgetItem* item : values_->selectedItems()) rows.push_back(values_->indexOfTopLevelItem(item));
  if (rows.empty()) return;
  // For example, 3 selected rows give "3 points were selected." followed by the warning line.
  if (ask && !Ask(Q(StrFormat("%d points were selected.\nAll points will be removed.", static_cast<int>(rows.size())))))
    return;
  RemoveSeriesRows(doc_, *s, rows);
  Refresh();
}

// --- CClipInfo ----------------------------------------------------------------------

CClipInfo::CClipInfo(CMainDoc& document, QWidget* parent) : CPlotDialog(document, parent) {
  setWindowTitle(tr("Information on selected area"));
  auto* form = new QFormLayout;
  colour_ = ColourList(this);
  count_ = new QLabel(this);
  correlation_ = new QLabel(this);
  area_ = new QLabel(this);
  unit_ = new QLabel(this);
  fill_ = new QCheckBox(tr("Color fill area"), this);
  name_ = new QLineEdit(this);
  visible_ = new QCheckBox(tr("Visible"), this);
  form->addRow(tr("Colour"), colour_);
  form->addRow(tr("Number of points"), count_);
  form->addRow(tr("Correlation"), correlation_);
  auto* areaRow = new QHBoxLayout;
  areaRow->addWidget(area_);
  areaRow->addWidget(unit_);
  form->addRow(tr("Area"), areaRow);
  form->addRow(fill_);
  form->addRow(tr("Name"), name_);
  form->addRow(visible_);
  values_ = NewValueList(this, {"", "X", "Y", "Z"});

  auto* buttons = new QHBoxLayout;
  apply_ = Button(tr("Apply"), buttons);
  QPushButton* remove = Button(tr("Remove"), buttons);
  copy_ = Button(tr("Copy points"), buttons);
  QPushButton* removePoints = Button(tr("Remove points"), buttons);
  auto* more = new QHBoxLayout;
  transform_ = Button(tr("Transform..."), more);
  connect(transform_, &QPushButton::clicked, this, [this] {
    if (CPlotClip* a = Area()) {
      // Only the points inside the area go to the sheet; an area with none does nothing.
      std::vector<DotValue> inside = SummariseArea(doc_, *a).inside;
      if (!inside.empty()) TransformPoints(std::move(inside));
    }
  });
  function_ = Button(tr("Function..."), more);
  QPushButton* close = Button(tr("Close"), more);
  connect(function_, &QPushButton::clicked, this, [this] {
    CPlotClip* a = Area();
    if (!a) return;
    const std::vector<DotValue> inside = SummariseArea(doc_, *a).inside;
    const int colour = a->ColourCommand();
    const std::uint32_t id = a->id;
    // Unlike the series fit, the area fit also gets the range spanned by its inside points.
    const auto fitted = RunApproximationWizard(doc_, inside, RangeOfPoints(inside), colour, colour, {}, this);
    // The area keeps the fit on the points inside as its calculation context.
    if (CPlotClip* still = fitted ? ById(doc_.Areas(), id) : nullptr) still->context.lastFit = *fitted;
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(values_);
  layout->addLayout(buttons);
  layout->addLayout(more);

  const auto changed = [this] { WriteBack(); };
  // Only colour, fill and visibility write back on change; the name waits for Apply.
  connect(colour_, &QComboBox::currentIndexChanged, this, changed);
  connect(fill_, &QCheckBox::toggled, this, changed);
  connect(visible_, &QCheckBox::toggled, this, changed);
  connect(apply_, &QPushButton::clicked, this, [this] {
    CPlotClip* a = Area();
    if (!a) return;
    doc_.Checkpoint();
    a->name = name_->text().toStdString();
    WriteBack();
  });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveObject(); });
  connect(copy_, &QPushButton::clicked, this, [this] {
    if (CPlotClip* a = Area()) CopyToClipboard(doc_, SummariseArea(doc_, *a).inside);
  });
  connect(removePoints, &QPushButton::clicked, this, [this] {
    if (CPlotClip* a = Area()) {
      doc_.RemovePointsInArea(*a, 0);
      // Refreshing refills the count, the correlation and the row list after the points are gone.
      Refresh();
    }
  });
  connect(close, &QPushButton::clicked, this, [this] { Unbind(); });
}

CPlotClip* CClipInfo::Area() const { return BoundId() ? ById(doc_.Areas(), BoundId()) : nullptr; }
CPlot* CClipInfo::Object() const { return Area(); }

void CClipInfo::Fill() {
  CPlotClip* a = Area();
  // One summary supplies the counts, texts, rows and button states below.
  const AreaSummary s = SummariseArea(doc_, *a);
  Choose(colour_, a->ColourCommand());
  count_->setText(Q(StrFormat("%d", s.pointsInside)));
  correlation_->setText(Q(FormatG(s.correlation)));
  area_->setText(Q(s.areaText));
  unit_->setText(Q(s.unitText));
  fill_->setChecked(a->fill != 0);
  name_->setText(Q(a->name));
  visible_->setChecked(a->visible != 0);
  values_->clear();
  for (const auto& row : s.rows)
    values_->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(row[0]), Q(row[1]), Q(row[2]), Q(row[3])}));
  // The buttons follow the summary's flags for the current contents of the area.
  apply_->setEnabled(s.applyEnabled);
  copy_->setEnabled(s.copyEnabled);
  function_->setEnabled(s.functionEnabled);
  // The sheet works on the points inside, as the fit does.
  transform_->setEnabled(s.functionEnabled);
}

void CClipInfo::WriteBack() {
  CPlotClip* a = Area();
  if (feedback_.Active() || !a) return;
  BeginChange();
  a->SetColourCommand(colour_->currentData().toInt());
  a->fill = fill_->isChecked() ? 1 : 0;
  a->visible = visible_->isChecked() ? 1 : 0;
  doc_.ObjectChanged(*a);
  doc_.RecountSelectedAreas();
}

// --- CFuncInfo ----------------------------------------------------------------------

CFuncInfo::CFuncInfo(CMainDoc& document, std::function<Rect()> visibleArea, QWidget* parent)
    : CPlotDialog(document, parent), visibleArea_(std::move(visibleArea)) {
  setWindowTitle(tr("Information on selected function"));
  auto* form = new QFormLayout;
  colour_ = new ColourButton(tr("Line color"), this);
  width_ = new QSpinBox(this);
  // Functions allow widths up to 1000, where series widths stop at 100.
  width_->setRange(0, 1000);
  corridor_ = new QCheckBox(tr("Lines of standart deviation"), this);
  centres_ = new QCheckBox(tr("Lines on centers of steps"), this);
  rangeName_ = new QLabel(this);
  min_ = new QLineEdit(this);
  max_ = new QLineEdit(this);
  deviation_ = new QLabel(this);
  formula_ = new QLineEdit(this);
  visible_ = new QCheckBox(tr("Visible"), this);
  form->addRow(tr("Line color"), colour_);
  form->addRow(tr("Width, 0.1 mm"), width_);
  form->addRow(corridor_);
  form->addRow(centres_);
  auto* range = new QHBoxLayout;
  range->addWidget(rangeName_);
  range->addWidget(new QLabel(tr("Min"), this));
  range->addWidget(min_);
  range->addWidget(new QLabel(tr("Max"), this));
  range->addWidget(max_);
  form->addRow(range);
  form->addRow(tr("Deviation"), deviation_);
  form->addRow(formula_);
  form->addRow(visible_);

  auto* buttons = new QHBoxLayout;
  QPushButton* apply = Button(tr("Apply"), buttons);
  QPushButton* remove = Button(tr("Remove"), buttons);
  QPushButton* full = Button(tr("Full window"), buttons);
  QPushButton* formula = Button(tr("Formula"), buttons);
  auto* more = new QHBoxLayout;
  properties_ = Button(tr("Properties..."), more);
  QPushButton* transform = Button(tr("Transform..."), more);
  QPushButton* copyAs = Button(tr("Copy as"), more);
  copyAs->setObjectName("CopyEquationAs");
  // Each chosen form copies the equation of whatever function is bound at the time of the click.
  copyAs->setMenu(EquationMenu(copyAs, [this](EquationForm form) {
    if (const CPlotFunc* f = Function()) CopyEquation(this, f->params, form);
  }));
  QPushButton* close = Button(tr("Close"), more);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addLayout(more);

  connect(transform, &QPushButton::clicked, this, [this] { ConvertToSeries(); });
  connect(properties_, &QPushButton::clicked, this, [this] { EditFormula(); });
  const auto changed = [this] { WriteBack(); };
  connect(colour_, &ColourButton::ColourPicked, this, changed);
  connect(width_, &QSpinBox::valueChanged, this, changed);
  connect(corridor_, &QCheckBox::toggled, this, changed);
  connect(centres_, &QCheckBox::toggled, this, changed);
  connect(visible_, &QCheckBox::toggled, this, changed);
  connect(apply, &QPushButton::clicked, this, [this] {
    CPlotFunc* f = Function();
    if (!f) return;
    bool okMin = false;
    bool okMax = false;
    const double lo = min_->text().toDouble(&okMin);
    const double hi = max_->text().toDouble(&okMax);
    // Both fields must parse as numbers; otherwise a warning appears and the function is left
    // unchanged.
    if (!okMin || !okMax) {
      QMessageBox::warning(this, windowTitle(), tr("Min and Max must be numbers."));
      return;
    }
    ApplyArgumentRange(doc_, *f, lo, hi);
    Refresh();
  });
  connect(remove, &QPushButton::clicked, this, [this] { RemoveObject(); });
  connect(full, &QPushButton::clicked, this, [this] {
    const CPlotFunc* f = Function();
    // Needs both a bound function and a source for the visible area.
    if (!f || !visibleArea_) return;
    const Rect shown = visibleArea_().Normalized();
    const DocumentData& d = doc_.Data();
    // A direction of 1 takes the range from the visible rectangle's bottom and top through the Y
    // scale; any other takes left and right through the X scale.
    const bool alongY = DirectionOf(f->params) == 1;
    const double a = alongY ? d.axisY.scale.FromPlot(shown.bottom) : d.axisX.scale.FromPlot(shown.left);
    const double b = alongY ? d.axisY.scale.FromPlot(shown.top) : d.axisX.scale.FromPlot(shown.right);
    // min and max keep Min at or below Max even when the scale runs backwards; only the fields
    // change until Apply.
    min_->setText(Q(FormatG(std::min(a, b))).trimmed());
    max_->setText(Q(FormatG(std::max(a, b))).trimmed());
  });
  connect(formula, &QPushButton::clicked, this, [this] {
    const CPlotFunc* f = Function();
    if (!f) return;
    // The equation replaces the field text only when Describe marks it valid.
    if (const FunctionTexts texts = Describe(f->params); texts.valid) formula_->setText(Q(texts.formula));
  });
  connect(close, &QPushButton::clicked, this, [this] { Unbind(); });
}

void CFuncInfo::ConvertToSeries() {
  const CPlotFunc* f = Function();
  if (!f) return;
  const ReadDefaults defaults = DrawingDefaults();
  // A function that gives no source leaves everything unchanged.
  std::optional<ReadSource> source = FunctionSource(*f, defaults.radius);
  if (!source) return;
  const std::uint32_t id = f->id;
  ReadDefaults chosen;
  // Returns if RunReadPages reports false; the function then stays in place.
  if (!RunReadPages(doc_, std::move(*source), defaults, this, &chosen)) return;
  // The listener gets the look chosen in the wizard.
  emit SeriesMade(chosen.colourCommand, chosen.shapeCommand, chosen.radius);
  // The series replaces the function; the wizard may have replaced the
  // object list (undo snapshots), so the function is looked up again.
  if (CPlotFunc* still = ById(doc_.Functions(), id)) {
    doc_.RemoveObject(still);
    doc_.Changed();
  }
  // The panel unbinds even if the function could no longer be found.
  Unbind();
}

void CFuncInfo::EditFormula() {
  const CPlotFunc* f = Function();
  // Only functions of the formula method can be edited in the sheet.
  if (!f || MethodOf(f->params) != method::kFormula) return;
  const std::uint32_t made = RunFormulaSheet(doc_, f->id, f->ColourCommand(), this);
  // The sheet replaced the function; the panel follows the new one.
  if (made != 0 && made != BoundId()) Bind(made, pos());
  // Refreshing also covers a sheet that kept the same id or made nothing.
  Refresh();
}

CPlotFunc* CFuncInfo::Function() const { return BoundId() ? ById(doc_.Functions(), BoundId()) : nullptr; }
CPlot* CFuncInfo::Object() const { return Function(); }

void CFuncInfo::Fill() {
  const CPlotFunc* f = Function();
  const FunctionFields fields = ReadFunctionFields(*f);
  colour_->SetColour(fields.colour);
  width_->setValue(fields.width);
  corridor_->setChecked(fields.corridor);
  centres_->setChecked(fields.samplerOption != 0);
  // The two checks are enabled according to the function's method.
  const FunctionChecks checks = ChecksForMethod(MethodOf(f->params));
  corridor_->setEnabled(checks.corridor);
  centres_->setEnabled(checks.centres);
  const ArgumentRange r = ArgumentRangeOf(*f);
  rangeName_->setText(Q(r.name));
  min_->setText(Q(FormatG(r.min)).trimmed());
  max_->setText(Q(FormatG(r.max)).trimmed());
  deviation_->setText(Q(Describe(f->params).deviation));
  // The field shows the stored name, not the generated equation; the Formula button puts the
  // equation there.
  formula_->setText(Q(f->name));
  visible_->setChecked(fields.visible);
  // The Properties button appears only for formula functions, matching the check in EditFormula.
  properties_->setVisible(MethodOf(f->params) == method::kFormula);
}

void CFuncInfo::WriteBack() {
  CPlotFunc* f = Function();
  if (feedback_.Active() || !f) return;
  BeginChange();
  FunctionFields fields = ReadFunctionFields(*f);
  fields.colour = colour_->GetColour();
  fields.width = width_->value();
  fields.corridor = corridor_->isChecked();
  fields.samplerOption = centres_->isChecked() ? 1 : 0;
  fields.visible = visible_->isChecked();
  WriteFunctionFields(doc_, *f, fields);
  const auto filling = feedback_.Filling();
  // The same clamped width reset under the feedback guard as in the ellipse panel.
  width_->setValue(ClampLineWidth(fields.width));
}

// --- CInfoPanels --------------------------------------------------------------------

CInfoPanels::CInfoPanels(CMainDoc& document, std::function<Rect()> visibleArea, QWidget* parent)
    : doc_(document),
      series_(new CDotsInfo(document, parent)),
      area_(new CClipInfo(document, parent)),
      function_(new CFuncInfo(document, std::move(visibleArea), parent)),
      ellipse_(new CEllipseInfo(document, parent)) {
  // Registered for the whole life of the panels and removed first in the destructor.
  doc_.AddObserver(*this);
}

// The observer is removed before any panel is deleted.
CInfoPanels::~CInfoPanels() {
  doc_.RemoveObserver(*this);
  // With a parent widget the panels go with it; without one they are ours.
  for (QDialog* panel : std::initializer_list<QDialog*>{series_, area_, function_, ellipse_})
    if (panel->parent() == nullptr) delete panel;
}

// Only the panel of that kind rebinds; an id whose object is gone leaves it hidden.
void CInfoPanels::Open(PanelKind kind, std::uint32_t id, QPoint screen) {
  switch (kind) {
    case PanelKind::kSeries: series_->Bind(id, screen); break;
    case PanelKind::kArea: area_->Bind(id, screen); break;
    case PanelKind::kFunction: function_->Bind(id, screen); break;
    case PanelKind::kEllipse: ellipse_->Bind(id, screen); break;
  }
}

// Hidden panels are skipped; they refill on their next Bind.
void CInfoPanels::RefreshAll() {
  for (CPlotDialog* panel : std::initializer_list<CPlotDialog*>{series_, area_, function_, ellipse_})
    if (panel->isVisible()) panel->Refresh();
}

}  // namespace tracemont
