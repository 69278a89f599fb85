/*
 * Builds the editor tool bar as a grid of buttons over actions shared with the frame. It keeps the
 * tool, colour, marker shape, magnifier and editor mode that the view reads back. The three
 * command lists fix both the button order and the exclusive groups; each Select method checks the
 * chosen action, unchecks the rest of its group and reports the change. The two read-only fields
 * show either the axis scales or the axis values under the pointer. Actions come from the callback
 * given at construction, and the group builder skips any command without one.
 */
#include "app/ui/plot_bar.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

#include "app/command_table.h"
#include "app/window_placement.h"
#include "base/colours.h"
#include "model/distribution_settings.h"

namespace tracemont {

// The function-local statics are built on the first call and returned by reference, so grid
// building and every later membership test use the same lists.
const std::vector<int>& ToolCommands() {
  static const std::vector<int> tools{cmd::kSelectArea,    cmd::kPointsOnLines, cmd::kDropPoints,
                                      cmd::kRectArea,      cmd::kIrregularArea, cmd::kErasePoints,
                                      cmd::kCommentaryTool, cmd::kInformation,  cmd::kRemoveAreaAndFunction};
  return tools;
}

const std::vector<int>& ColourCommands() {
  static const std::vector<int> colours{cmd::kBlackPoints, cmd::kBluePoints,  cmd::kGreenPoints,
                                        cmd::kRedPoints,   cmd::kBrownPoints, cmd::kGrayPoints};
  return colours;
}

const std::vector<int>& ShapeCommands() {
  static const std::vector<int> shapes{cmd::kRoundPoints, cmd::kCrossPoints, cmd::kTrianglePoints};
  return shapes;
}

// The callback is stored because each later Select call looks up the actions again to check or
// uncheck them.
CPlotBar::CPlotBar(const std::function<QAction*(int)>& actionFor, QWidget* parent)
    : QToolBar(tr("Editor"), parent), actionFor_(actionFor) {
  setObjectName("EditorBar");
  // The bar lies along a side of the window; its buttons stand in rows of
  // three (the tools, the magnifier, a scale field per row, the colours, the
  // markers, the size), so that the whole bar fits the default window.
  setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
  auto* grid = new QWidget(this);
  grid->setObjectName("EditorGrid");
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(1);
  int row = 0;
  int column = 0;
  // Starts a new row only if the current one holds a button; e.g. nine tools fill three rows,
  // addButton has already wrapped to row 3, and this call then does nothing, so no empty row
  // appears.
  const auto endRow = [&] {
    if (column > 0) ++row;
    column = 0;
  };
  const auto addButton = [&](QAction* action) {
    auto* button = new QToolButton(grid);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    layout->addWidget(button, row, column);
    if (++column == kWrap) endRow();
  };
  const auto addGroup = [&](const std::vector<int>& ids) {
    // An exclusive group unchecks its other actions when one is checked; the actions are the
    // frame's, so menus show the same state.
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const int id : ids) {
      QAction* action = actionFor_(id);
      // A command without an action gets no button and no place in the group.
      if (!action) continue;
      action->setCheckable(true);
      group->addAction(action);
      addButton(action);
    }
    endRow();
  };
  addGroup(ToolCommands());
  actionFor_(cmd::kMagnifier)->setCheckable(true);
  addButton(actionFor_(cmd::kMagnifier));
  endRow();

  // Each scale field takes a row of its own (the buttons 32788 and 32790
  // end a row).
  const auto scaleField = [&](int id) {
    auto* label = new QLabel(id == cmd::kAxisX ? "X:" : "Y:", grid);
    auto* field = new QLineEdit(grid);
    field->setReadOnly(true);
    field->setMaximumWidth(70);
    field->setToolTip(QString::fromStdString(ToolTip(*FindCommand(id))));
    layout->addWidget(label, row, 0);
    layout->addWidget(field, row, 1, 1, kWrap - 1);
    ++row;
    return field;
  };
  xField_ = scaleField(cmd::kAxisX);
  yField_ = scaleField(cmd::kAxisY);
  addGroup(ColourCommands());
  addGroup(ShapeCommands());

  sizeSlider_ = new QSlider(Qt::Horizontal, grid);
  sizeSlider_->setRange(1, 100);
  sizeSlider_->setValue(10);
  sizeSlider_->setToolTip(QString::fromStdString(ToolTip(*FindCommand(cmd::kPointsSize))));
  layout->addWidget(sizeSlider_, row, 0, 1, kWrap);
  // The stretch row below the slider keeps the grid packed at the top when the bar is taller than
  // its contents.
  layout->setRowStretch(row + 1, 1);
  addWidget(grid);
  connect(sizeSlider_, &QSlider::valueChanged, this, &CPlotBar::SizeChanged);

  // colour_ and shape_ start at 0, which is in neither group, so these calls always change them
  // and emit signals; no receiver outside can be connected yet.
  SelectTool(tool_);
  SelectColour(cmd::kBlackPoints);
  SelectShape(cmd::kRoundPoints);
}

// An id outside `group` leaves `setting` and every check mark as they are, and the current setting
// is returned.
int CPlotBar::SelectInGroup(const std::vector<int>& group, int id, int& setting) {
  if (std::find(group.begin(), group.end(), id) == group.end()) return setting;
  setting = id;
  for (const int other : group)
    if (QAction* action = actionFor_(other)) action->setChecked(other == id);
  return setting;
}

int CPlotBar::SelectTool(int id) {
  const auto& tools = ToolCommands();
  // May be null, so every use below is checked.
  QAction* density = actionFor_(cmd::kDensityInformation);
  // The density variant of Information shares the Information button.
  if (id == cmd::kDensityInformation) {
    // This checks the Information button and sets tool_ to it; tool_ is then replaced by the
    // density id, so Tool() reports the density variant while the Information button shows
    // pressed.
    SelectInGroup(tools, cmd::kInformation, tool_);
    tool_ = id;
    if (density) density->setChecked(true);
    emit ToolChanged(tool_);
    return tool_;
  }
  // Any id that is not a tool falls back to kSelectArea, so tool_ always holds a tool or the
  // density variant.
  if (std::find(tools.begin(), tools.end(), id) == tools.end()) id = cmd::kSelectArea;
  SelectInGroup(tools, id, tool_);
  if (density) density->setChecked(false);
  // Unlike colour and shape, a tool change is signalled even when the same tool is chosen again.
  emit ToolChanged(tool_);
  return tool_;
}

int CPlotBar::SelectColour(int id) {
  const int before = colour_;
  SelectInGroup(ColourCommands(), id, colour_);
  // Choosing the current colour again emits nothing.
  if (colour_ != before) emit ColourChanged(colour_);
  return colour_;
}

int CPlotBar::SelectShape(int id) {
  const int before = shape_;
  SelectInGroup(ShapeCommands(), id, shape_);
  if (shape_ != before) emit ShapeChanged(shape_);
  return shape_;
}

void CPlotBar::SelectMagnifier(bool on) {
  magnifier_ = on;
  if (QAction* action = actionFor_(cmd::kMagnifier)) action->setChecked(on);
}

void CPlotBar::ShowScales(double xScale, double yScale) {
  // The format widths pad short numbers with spaces, e.g. 1.5 with "%6.2f" gives "  1.50";
  // trimming leaves "1.50" in the narrow field.
  xField_->setText(QString::fromStdString(ScaleFieldText(xScale)).trimmed());
  yField_->setText(QString::fromStdString(ScaleFieldText(yScale)).trimmed());
}

void CPlotBar::ShowAxisValues(bool inside, double x, double y) {
  if (!inside) {
    xField_->clear();
    yField_->clear();
    return;
  }
  // Axis values go through ShowScales so that they use the same formatting as the scales.
  ShowScales(x, y);
}

void CPlotBar::SetEditorMode(int command) {
  editorMode_ = command;
  // Outside the two drawing modes the point tools are disabled, but the selected tool is not
  // changed.
  const bool drawing = command == cmd::kPointsEditor || command == cmd::kOccupation;
  for (const int id : {cmd::kPointsOnLines, cmd::kDropPoints, cmd::kErasePoints, cmd::kSelectArea})
    if (QAction* action = actionFor_(id)) action->setEnabled(drawing);
}

}  // namespace tracemont
