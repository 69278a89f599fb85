/*
 * Builds the application's main window around one document. It turns each command of the command
 * table into a shared action, then places those actions into menus, tool bars and a dock whose
 * layout depends on the frame's role: standalone, opened by a container, or in place. Actions,
 * view requests and list-bar requests all pass through Dispatch, which ends by refreshing every
 * action's enabled and checked state. The frame observes the document, so undo, modification and
 * reset notices update the title, status panes and actions. File commands call MaybeSave before
 * replacing the document, and opening or saving records the absolute path in the recent-files
 * settings, while the scales, filters and calibration windows are created on first use and kept
 * for later toggles.
 */
#include "app/ui/main_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "acquire/ui/digitizing.h"
#include "app/command_table.h"
#include "app/help_texts.h"
#include "app/ui/calibrate_dialog.h"
#include "app/ui/correl_dialog.h"
#include "app/ui/filters_window.h"
#include "app/ui/icons.h"
#include "app/ui/list_bar.h"
#include "app/ui/main_view.h"
#include "app/ui/options_sheet.h"
#include "app/ui/plot_bar.h"
#include "app/ui/points_export_dialogs.h"
#include "app/ui/read_pages.h"
#include "app/ui/scales_window.h"
#include "approx/ui/func_pages.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "formula/ui/formula_sheet.h"
#include "formula/ui/tran_sheet.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/border_window.h"
#include "platform/page_output.h"
#include "platform/picture_loader.h"
#include "platform/plot_clipboard.h"
#include "widgets/help_system.h"

namespace tracemont {
namespace {

// Used by both the open and the save dialogs; SaveAs appends ".tmr" when the chosen name has no
// suffix.
const QString kDocumentFilter = QStringLiteral("Tracemont documents (*.tmr);;All files (*)");

// "&Refresh" of the file menu of an opened embedded plot (the container's
// update) has the id of the view's repaint.
constexpr int kUpdateContainer = cmd::kRefresh;

// Converts text from the command table and from document results to QString;
// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The switches of the density (32871) and the diagram (32870) drop-downs.
constexpr int kDensitySwitches[] = {cmd::kDensityRanges, cmd::kPointsColour, cmd::kVectors, cmd::kSelectOutside};
// Both arrays feed the checkable actions, the View sub-menus, the tool bar drop-downs and the
// checked states, but Dispatch lists the same ids in its own case labels, so a switch added here
// must be added there too.
constexpr int kDiagramSwitches[] = {cmd::kGroupCircles, cmd::kCellNumbers, cmd::kTrendLines};

// The command that shows a display mode.
int CommandOfMode(int mode) {
  // Any mode value other than the three named ones maps to the points editor, so an unexpected
  // stored mode still checks one action of the exclusive mode group.
  switch (mode) {
    case distribution::kOccupation: return cmd::kOccupation;
    case distribution::kDensity: return cmd::kDistribution;
    case distribution::kDiagram: return cmd::kDiagram;
    default: return cmd::kPointsEditor;
  }
}

}  // namespace

// The order of the steps below matters: later steps use members that earlier steps create.
CMainFrame::CMainFrame(CMainDoc& document, AppSettings& settings, QString programFolder, QWidget* parent,
                       FrameRole role)
    : QMainWindow(parent),
      document_(document),
      settings_(settings),
      role_(role),
      programFolder_(std::move(programFolder)) {
  setObjectName("MainFrame");
  setWindowIcon(CommandIcon(cmd::kApproximation));
  // The help system must exist before CreateActions, which asks it for each command's pop-up text.
  help_ = std::make_unique<HelpSystem>(programFolder_, this);
  // Actions come before everything else, because the menus, bars and view callbacks look them up
  // by id through Action.
  CreateActions();
  view_ = new CMainView(document_, this);
  view_->SetInPlaceActive(role_ == FrameRole::InPlace);
  setCentralWidget(view_);
  // CreateMenus makes recentMenu_, which CreateToolBars hangs on the Open button; the tool bars
  // then create plotBar_ and listBar_, and the status bar creates positionPane_, all of which the
  // connects below need.
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  // In place the container's status bar is the one the user looks at.
  if (role_ == FrameRole::InPlace) statusBar()->hide();
  // Registered only after the panes and bars exist, since the observer callbacks write to
  // unitPane_, plotBar_ and the actions.
  document_.AddObserver(*this);

  connect(view_, &CMainView::PositionText, positionPane_, &QLabel::setText);
  connect(view_, &CMainView::ZoomChanged, this, [this](double zoom) { ShowZoom(zoom); });
  view_->SetLoupeEnabled(settings_.LoupeShown());
  // The loupe starts in the state saved in the settings, and its action is checked from what the
  // view actually reports.
  Action(cmd::kLoupe)->setChecked(view_->LoupeEnabled());
  connect(view_, &CMainView::AxisValues, plotBar_, &CPlotBar::ShowAxisValues);
  connect(view_, &CMainView::ScalesWindowRequested, this, [this] { ToggleScalesWindow(); });
  connect(view_, &CMainView::DistributionProgress, this, &CMainFrame::ShowDistributionProgress);
  connect(view_, &CMainView::CurvesHeld, this, [this](int count) {
    statusBar()->showMessage(
        tr("%n function curve(s) not drawn; View > Refresh draws them.", "", count), 15000);
  });
  connect(view_, &CMainView::CommandRequested, this, [this](int id) { Dispatch(id); });
  connect(view_, &CMainView::DrawingSettingsChosen, this, [this](int colour, int shape, int radius) {
    plotBar_->SelectColour(colour);
    plotBar_->SelectShape(shape);
    plotBar_->SetPointSize(radius);
  });
  // Lets the view ask whether a command may run. An id with no action counts as available, and an
  // id with an action follows that action's enabled state.
  view_->SetCommandAvailability([this](int id) {
    const QAction* action = Action(id);
    return action == nullptr || action->isEnabled();
  });
  // The lambda reads the plot bar on each call, so the view always gets the current tool, colour,
  // marker and point size instead of a copy taken at start-up.
  view_->SetSettingsSource([this] {
    return DrawingSettings{plotBar_->Tool(), plotBar_->Colour(), plotBar_->Shape(), plotBar_->PointSize()};
  });
  connect(plotBar_, &CPlotBar::ToolChanged, this, [this] {
    view_->Canvas().ToolChanged();
    view_->RefreshLoupe();
  });
  connect(plotBar_, &CPlotBar::ColourChanged, this, [this] {
    view_->Canvas().DrawingStyleChanged();
    // While a screen-digitizing border window is open, its frame takes the newly chosen colour as
    // well.
    if (BorderWindow* border = FindBorderWindow(*view_)) ShowBorderColour(*border, plotBar_->Colour());
  });
  connect(plotBar_, &CPlotBar::ShapeChanged, this, [this] { view_->Canvas().DrawingStyleChanged(); });
  connect(plotBar_, &CPlotBar::SizeChanged, this, [this] { view_->Canvas().DrawingStyleChanged(); });
  connect(view_, &CMainView::FilesDropped, this, [this](const QStringList& paths) {
    // An embedded plot is the container's: a dropped file does not replace it.
    if (role_ == FrameRole::Standalone && !paths.isEmpty() && MaybeSave()) OpenFile(paths.first());
  });
  connect(listBar_, &CListBar::CommandRequested, this, [this](int id) { Dispatch(id); });
  // Paste depends on the clipboard holding text, so every clipboard change re-evaluates the
  // command states.
  if (QGuiApplication::clipboard())
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommandStates(); });
  connect(listBar_, &CListBar::SelectionChanged, this, [this] { UpdateCommandStates(); });

  // "What's this" on the windows of the help table, as on every command.
  SetWhatsThis(*view_, help_window::kPlotView);
  SetWhatsThis(*view_->viewport(), help_window::kPlotView);
  SetWhatsThis(*plotBar_, help_window::kEditorBar);

  // The initial panes go through DocumentReset, the same path a document read takes: unit label,
  // axis scales and display mode.
  const DocumentData& d = document_.Data();
  DocumentReset(d.inches != 0, d.axisX.scale.k, d.axisY.scale.k);
  UpdateTitle();
  UpdateCommandStates();
  // Default size only; ShowWithSavedPlacement replaces it when a placement is stored.
  resize(1100, 780);
}

CMainFrame::~CMainFrame() {
  // Unregistered first, so no document notice reaches a frame that is being torn down.
  document_.RemoveObserver(*this);
  // The Scales window observes the document through its own calls only; it
  // goes with the frame.
  delete scales_;
}

// Returns null for an id missing from the command table. The frame's own code dereferences the
// result directly, so every id it names must be in that table.
QAction* CMainFrame::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// menuText holds the label and the shortcut separated by a tab. For example, "&Print...\tCtrl+P"
// gives the label "&Print..." and the shortcut Ctrl+P, and text with no tab gives no shortcut.
void CMainFrame::CreateActions() {
  for (const CommandInfo& command : Commands()) {
    auto* action = new QAction(CommandIcon(command.id), Q(command.menuText).section('\t', 0, 0), this);
    // Each action carries its command id in its data and dispatches that id when triggered, so
    // menus, tool bars and the plot bar all share one action per command.
    action->setData(command.id);
    action->setStatusTip(Q(StatusLine(command)));
    action->setToolTip(Q(ToolTip(command)));
    // "What's this" shows the command's pop-up text, or its status line.
    const QString popup = help_->PopupText(static_cast<std::uint32_t>(command.id), CommandHelpTable());
    action->setWhatsThis(popup.isEmpty() ? Q(StatusLine(command)) : popup);
    const QString shortcut = Q(command.menuText).section('\t', 1, 1);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    const int id = command.id;
    connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
    actions_[id] = action;
  }
  // These are on/off items; UpdateCommandStates, the bar bindings or the Dispatch cases reset
  // their checked state from the document or view after each change.
  for (const int id : {cmd::kLegend, cmd::kGrid, cmd::kStandardBar, cmd::kPointsBar, cmd::kEditorBar,
                       cmd::kObjectsBar, cmd::kAreasMarks, cmd::kPointsConnection, cmd::kColorFilledAreas,
                       cmd::kShowPicture, cmd::kScalesWindow, cmd::kFiltersWindow, cmd::kLoupe})
    Action(id)->setCheckable(true);
  // Ctrl+= too: on most keyboards "+" needs Shift.
  Action(cmd::kZoomIn)->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  for (const int id : kDensitySwitches) Action(id)->setCheckable(true);
  for (const int id : kDiagramSwitches) Action(id)->setCheckable(true);
  // A QActionGroup is exclusive by default, so checking one display mode unchecks the others. The
  // points editor is checked at first, and UpdateCommandStates then checks the document's own
  // mode.
  auto* modes = new QActionGroup(this);
  for (const int id : {cmd::kPointsEditor, cmd::kOccupation, cmd::kDistribution, cmd::kDiagram}) {
    Action(id)->setCheckable(true);
    modes->addAction(Action(id));
  }
  Action(cmd::kPointsEditor)->setChecked(true);
}

void CMainFrame::CreateMenus() {
  // Created for every role, because RebuildRecentMenu always fills it; only the standalone File
  // menu and Open button show it.
  recentMenu_ = new QMenu(tr("Recent &Files"), this);
  // An in-place frame gets no File menu at all; the container provides file handling there.
  if (role_ == FrameRole::Standalone) {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    for (const int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFileSaveAs}) file->addAction(Action(id));
    file->addSeparator();
    file->addAction(Action(cmd::kSavePointsAs));
    file->addSeparator();
    for (const int id : {cmd::kPageSetup, cmd::kPrintPreview, cmd::kFilePrint}) file->addAction(Action(id));
    file->addAction(Action(cmd::kExportPage));
    file->addSeparator();
    file->addMenu(recentMenu_);
    file->addSeparator();
    file->addAction(Action(cmd::kAppExit));
  } else if (role_ == FrameRole::Opened) {
    CreateContainerFileMenu();
  }
  RebuildRecentMenu();

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  for (const int id : {cmd::kUndo, cmd::kRedo}) edit->addAction(Action(id));
  edit->addSeparator();
  for (const int id : {cmd::kCopyPlot, cmd::kCopySelected, cmd::kPastePoints}) edit->addAction(Action(id));
  edit->addSeparator();
  for (const int id : {cmd::kUnselectAll, cmd::kRemoveSelectedObjects, cmd::kCombinePoints, cmd::kEraseAll})
    edit->addAction(Action(id));

  QMenu* points = menuBar()->addMenu(tr("&Points"));
  for (const int id : {cmd::kAddFromFile, cmd::kAddFromTable, cmd::kCalibratePicture,
                       cmd::kAddFromPicture, cmd::kAddFromScreen})
    points->addAction(Action(id));
  points->addSeparator();
  for (const int id : {cmd::kRemoveAllSelectedPoints, cmd::kRemoveColoredPoints}) points->addAction(Action(id));
  points->addSeparator();
  for (const int id : {cmd::kTransformSelected, cmd::kTransformAll}) points->addAction(Action(id));
  // The colour-filtered fit (32874) is offered by the view's context menu only.
  points->addSeparator();
  points->addAction(Action(cmd::kApproximation));

  QMenu* functions = menuBar()->addMenu(tr("F&unctions"));
  functions->addAction(Action(cmd::kFormula));
  functions->addSeparator();
  functions->addAction(Action(cmd::kCorrelation));

  QMenu* tools = menuBar()->addMenu(tr("&Tools"));
  tools->setObjectName("ToolsMenu");
  // The current tool, colour and marker are marked in the menus: their
  // items show the check mark instead of the bar's picture.
  const auto addMarked = [this](QMenu* menu, int id) {
    QAction* action = Action(id);
    action->setCheckable(true);
    action->setIconVisibleInMenu(false);
    menu->addAction(action);
  };
  // kDensityInformation and kMagnifier are marked like tools; Dispatch's default branch also
  // treats kDensityInformation as a tool.
  for (const int id : ToolCommands()) addMarked(tools, id);
  addMarked(tools, cmd::kDensityInformation);
  addMarked(tools, cmd::kMagnifier);
  tools->addSeparator();
  QMenu* colours = tools->addMenu(tr("&Colour"));
  for (const int id : ColourCommands()) addMarked(colours, id);
  QMenu* shapes = tools->addMenu(tr("&Marker"));
  for (const int id : ShapeCommands()) addMarked(shapes, id);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  for (const int id : {cmd::kPointsEditor, cmd::kOccupation, cmd::kDistribution, cmd::kDiagram}) view->addAction(Action(id));
  QMenu* densityMenu = view->addMenu(tr("Distribution &Switches"));
  for (const int id : kDensitySwitches) densityMenu->addAction(Action(id));
  QMenu* diagramMenu = view->addMenu(tr("Diagram S&witches"));
  for (const int id : kDiagramSwitches) diagramMenu->addAction(Action(id));
  view->addSeparator();
  for (const int id : {cmd::kPointsConnection, cmd::kShowPicture, cmd::kColorFilledAreas, cmd::kAreasMarks})
    view->addAction(Action(id));
  view->addSeparator();
  for (const int id : {cmd::kLegend, cmd::kGrid, cmd::kFitSize, cmd::kOptions}) view->addAction(Action(id));
  view->addSeparator();
  for (const int id : {cmd::kZoomIn, cmd::kZoomOut, cmd::kActualSize, cmd::kLoupe}) view->addAction(Action(id));
  view->addSeparator();
  for (const int id : {cmd::kScalesWindow, cmd::kFiltersWindow}) view->addAction(Action(id));
  QMenu* bars = view->addMenu(tr("&Toolbars"));
  for (const int id : {cmd::kStandardBar, cmd::kPointsBar, cmd::kEditorBar, cmd::kObjectsBar})
    bars->addAction(Action(id));
  // Leaves the repaint out of an opened frame's View menu, because that frame's File menu uses the
  // same id for the container update.
  if (role_ != FrameRole::Opened) view->addAction(Action(cmd::kRefresh));

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  for (const int id : {cmd::kHelpTopics, cmd::kContextHelp}) help->addAction(Action(id));
  help->addSeparator();
  help->addAction(Action(cmd::kAbout));
}

// Builds menu entries from local text instead of the command table. Entries with null text become
// separators, and a status string holds "status line\ntool tip". Entries without a status string
// borrow the status tip of the table action with the same id.
void CMainFrame::CreateContainerFileMenu() {
  // The file menu of a plot a container opened: "&Refresh" shares its id
  // with the view's repaint, which this menu therefore leaves out.
  struct Entry {
    int id;
    const char* text;
    const char* status;
  };
  const Entry entries[] = {
      {kUpdateContainer, "&Refresh\tCtrl+S", "Update the container to show any changes\nUpdate"},
      {cmd::kFileSaveAs, "Save As...", nullptr},
      {0, nullptr, nullptr},
      {cmd::kFilePrint, "&Print...\tCtrl+P", nullptr},
      {cmd::kPrintPreview, "Preview...", nullptr},
      {cmd::kPageSetup, "Print Setup...", nullptr},
      {0, nullptr, nullptr},
      {cmd::kAppExit, "&Exit\tCtrl+X", nullptr},
  };
  QMenu* file = menuBar()->addMenu(tr("&File"));
  for (const Entry& e : entries) {
    if (e.text == nullptr) {
      file->addSeparator();
      continue;
    }
    const QString text = QString::fromLatin1(e.text);
    // These are new actions, not the shared ones in actions_, so UpdateCommandStates never
    // enables, disables or checks them.
    QAction* action = file->addAction(text.section('\t', 0, 0));
    // An entry without a tab yields an empty section and so gets no shortcut.
    action->setShortcut(QKeySequence(text.section('\t', 1, 1)));
    if (e.status != nullptr) {
      action->setStatusTip(QString::fromLatin1(e.status).section('\n', 0, 0));
      action->setToolTip(QString::fromLatin1(e.status).section('\n', 1, 1));
    } else if (const QAction* same = Action(e.id)) {
      action->setStatusTip(same->statusTip());
    }
    const int id = e.id;
    // Update goes to the container through a signal; sending the same id through Dispatch would
    // only repaint the view.
    if (id == kUpdateContainer)
      connect(action, &QAction::triggered, this, [this] { emit ContainerUpdateRequested(); });
    else
      connect(action, &QAction::triggered, this, [this, id] { Dispatch(id); });
  }
}

void CMainFrame::CreateToolBars() {
  // In a standalone frame, the file buttons lead this bar; the opened and in-place roles start it
  // at Undo.
  standardBar_ = addToolBar(tr("Standart toolbar"));
  standardBar_->setObjectName("StandardBar");
  if (role_ == FrameRole::Standalone) {
    for (const int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave}) standardBar_->addAction(Action(id));
    // The arrow beside "Open" lists the recent files.
    if (auto* open = qobject_cast<QToolButton*>(standardBar_->widgetForAction(Action(cmd::kFileOpen)))) {
      open->setMenu(recentMenu_);
      open->setPopupMode(QToolButton::MenuButtonPopup);
    }
    standardBar_->addSeparator();
  }
  for (const int id : {cmd::kUndo, cmd::kRedo}) standardBar_->addAction(Action(id));
  standardBar_->addSeparator();
  for (const int id : {cmd::kCopyPlot, cmd::kFilePrint, cmd::kPrintPreview}) standardBar_->addAction(Action(id));
  standardBar_->addSeparator();
  for (const int id : {cmd::kOptions, cmd::kScalesWindow, cmd::kLegend}) standardBar_->addAction(Action(id));
  standardBar_->addSeparator();
  standardBar_->addAction(Action(cmd::kContextHelp));

  // In place one tool bar carries both groups, beside the editor and
  // objects bars.
  if (role_ == FrameRole::InPlace) {
    standardBar_->addSeparator();
    pointsBar_ = standardBar_;
  } else {
    pointsBar_ = addToolBar(tr("Points toolbar"));
    pointsBar_->setObjectName("PointsBar");
  }
  for (const int id : {cmd::kAddFromFile, cmd::kAddFromTable, cmd::kPastePoints}) pointsBar_->addAction(Action(id));
  pointsBar_->addSeparator();
  for (const int id : {cmd::kApproximation, cmd::kFormula, cmd::kTransformSelected, cmd::kCorrelation})
    pointsBar_->addAction(Action(id));
  pointsBar_->addSeparator();
  // Display modes with their drop-down menus of settings.
  const std::pair<int, std::vector<int>> modes[] = {
      {cmd::kPointsEditor, {cmd::kPointsConnection, cmd::kShowPicture}},
      {cmd::kOccupation, {cmd::kColorFilledAreas, cmd::kAreasMarks}},
      {cmd::kDistribution, {std::begin(kDensitySwitches), std::end(kDensitySwitches)}},
      {cmd::kDiagram, {std::begin(kDiagramSwitches), std::end(kDiagramSwitches)}},
  };
  for (const auto& [mode, items] : modes) {
    pointsBar_->addAction(Action(mode));
    if (items.empty()) continue;
    auto* menu = new QMenu(this);
    for (const int id : items) menu->addAction(Action(id));
    if (auto* button = qobject_cast<QToolButton*>(pointsBar_->widgetForAction(Action(mode)))) {
      button->setMenu(menu);
      button->setPopupMode(QToolButton::MenuButtonPopup);
    }
  }

  // The break starts a new row in the right area, so the plot bar does not share a row with any
  // earlier bar there.
  addToolBarBreak(Qt::RightToolBarArea);
  // The plot bar receives the frame's action lookup, so its buttons trigger the same shared
  // actions as the menus.
  plotBar_ = new CPlotBar([this](int id) { return Action(id); }, this);
  addToolBar(Qt::RightToolBarArea, plotBar_);
  listBar_ = new CListBar(document_, this);
  addDockWidget(Qt::LeftDockWidgetArea, listBar_);

  // The bars start out shown, so each toggle action starts checked; toggling the action then shows
  // or hides the bar.
  const auto bindToggle = [this](int id, QWidget* bar) {
    QAction* action = Action(id);
    action->setChecked(true);
    connect(action, &QAction::toggled, bar, &QWidget::setVisible);
  };
  bindToggle(cmd::kStandardBar, standardBar_);
  if (pointsBar_ != standardBar_)
    bindToggle(cmd::kPointsBar, pointsBar_);
  else
    Action(cmd::kPointsBar)->setVisible(false);
  bindToggle(cmd::kEditorBar, plotBar_);
  bindToggle(cmd::kObjectsBar, listBar_);
  // Closing the dock with its own title button unchecks the Objects item, so the menu stays in
  // step with the dock's visibility.
  connect(listBar_, &QDockWidget::visibilityChanged, Action(cmd::kObjectsBar), &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
  unitPane_ = new QLabel(this);
  // The placeholder text and the minimum width keep the pane from changing size as the cursor
  // coordinates change.
  positionPane_ = new QLabel(" X:           Y:      ", this);
  selectPane_ = new QLabel(this);
  positionPane_->setMinimumWidth(210);
  zoomPane_ = new QLabel(this);
  zoomPane_->setObjectName("ZoomPane");
  zoomPane_->setToolTip(tr("The view's zoom (Ctrl+wheel; Ctrl+0 for the actual size)"));
  // Starts the pane at " 100% ", matching the view's initial zoom of 1.0.
  ShowZoom(1.0);
  statusBar()->addPermanentWidget(zoomPane_);
  statusBar()->addPermanentWidget(unitPane_);
  statusBar()->addPermanentWidget(positionPane_);
  statusBar()->addPermanentWidget(selectPane_);
  // Shown only while the density or the diagram is computed.
  progress_ = new QProgressBar(this);
  progress_->setMaximumWidth(160);
  progress_->setMaximumHeight(16);
  progress_->setTextVisible(false);
  progress_->hide();
  // Inserted at index 0, so the progress bar sits to the left of the permanent panes added above.
  statusBar()->insertPermanentWidget(0, progress_);
  statusBar()->showMessage(tr("Ready"));
  CreateLockPanes();
}

void CMainFrame::CreateLockPanes() {
  // If the lock states cannot be read at start-up, no panes and no timer are created;
  // UpdateLockPanes then returns at once because lockPanes_[0] stays null.
  if (!keyboardLocks_.Read()) return;  // nothing can tell the states here
  const char* const texts[] = {"CAP", "NUM", "SCRL"};
  for (std::size_t i = 0; i < lockPanes_.size(); ++i) {
    lockPanes_[i] = new QLabel(QString::fromLatin1(texts[i]), this);
    // The width fits "SCRL" plus 6 pixels in every pane, so the indicators line up and do not
    // resize.
    lockPanes_[i]->setMinimumWidth(lockPanes_[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 6);
    lockPanes_[i]->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(lockPanes_[i]);
  }
  // The X server sends no event to a window without focus when a lock key
  // changes, so the indicators are polled.
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, [this] { UpdateLockPanes(); });
  timer->start(250);
  UpdateLockPanes();
}

// Each indicator is shown disabled (greyed) while its lock is off; a failed read leaves the panes
// as they were.
void CMainFrame::UpdateLockPanes() {
  const std::optional<LockStates> states = keyboardLocks_.Read();
  if (!states || !lockPanes_[0]) return;
  const bool on[] = {states->caps, states->num, states->scroll};
  for (std::size_t i = 0; i < lockPanes_.size(); ++i) lockPanes_[i]->setEnabled(on[i]);
}

// Items get numbered accelerators with the file name as text and the full path as status tip. For
// example, the second entry "/a/b/plot.tmr" shows "&2 plot.tmr". Each item asks to save the
// current document before opening, and the menu is disabled when the list is empty.
void CMainFrame::RebuildRecentMenu() {
  recentMenu_->clear();
  const QStringList files = settings_.RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this, [this, path] {
      if (MaybeSave()) OpenFile(path);
    })->setStatusTip(path);
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

// The "[*]" placeholder makes Qt show a modification mark only while setWindowModified is true. An
// opened frame keeps a fixed title without a file name or mark.
void CMainFrame::UpdateTitle() {
  if (role_ == FrameRole::Opened) {
    setWindowTitle(tr("Plot in a container - Tracemont"));
    return;
  }
  const QString name = path_.isEmpty() ? tr("Untitled") : QFileInfo(path_).fileName();
  setWindowTitle(QStringLiteral("%1[*] - Tracemont").arg(name));
  setWindowModified(document_.IsModified());
}

// Recomputes every listed state from the document, the list bar, the view and the clipboard
// without keeping its own state, so it can be called any number of times; Dispatch calls it after
// every command except a colour choice.
void CMainFrame::UpdateCommandStates() {
  Action(cmd::kUndo)->setEnabled(document_.CanUndo());
  Action(cmd::kRedo)->setEnabled(document_.CanRedo());
  // Remove needs at least one object selected in the list bar. Combine needs at least two, and
  // only while the list shows series or commentaries.
  Action(cmd::kRemoveSelectedObjects)->setEnabled(listBar_ && listBar_->SelectedCount() > 0);
  Action(cmd::kCombinePoints)->setEnabled(listBar_ && listBar_->SelectedCount() > 1 &&
                                         (listBar_->ShownKind() == CListBar::Kind::Series ||
                                          listBar_->ShownKind() == CListBar::Kind::Commentaries));
  Action(cmd::kUnselectAll)->setEnabled(document_.SelectedAreaCount() > 0);
  Action(cmd::kAddFromPicture)->setEnabled(CanDigitizePicture(document_));
  Action(cmd::kCalibratePicture)->setEnabled(document_.Data().editor.pictureShown != 0);
  Action(cmd::kApproximation)->setEnabled(document_.SelectedAreaCount() > 0);
  Action(cmd::kFunctionOnColored)->setEnabled(document_.SelectedAreaCount() > 0);
  Action(cmd::kLegend)->setChecked(document_.Data().legend.visible != 0);
  Action(cmd::kAreasMarks)->setChecked(document_.Data().editor.areasMarks != 0);
  Action(cmd::kPointsConnection)->setChecked(document_.Data().editor.connectDefault != 0);
  Action(cmd::kColorFilledAreas)->setChecked(document_.Data().editor.fillDefault != 0);
  Action(cmd::kShowPicture)->setChecked(document_.Data().editor.pictureShown != 0);
  Action(cmd::kGrid)->setChecked(view_ && view_->GridShown());
  for (const int id : kDensitySwitches) Action(id)->setChecked(DistributionSettingOn(document_.Data().histo, id));
  for (const int id : kDiagramSwitches) Action(id)->setChecked(DistributionSettingOn(document_.Data().histo, id));
  // Checking the mode's action unchecks the other three through the exclusive group.
  Action(CommandOfMode(document_.Data().histo.mode))->setChecked(true);
  // The table works on the points inside the selected areas, or on the
  // points selected already.
  bool anySelected = document_.SelectedAreaCount() > 0;
  // Only visible series count, so a selection left in a hidden series does not enable the table
  // commands.
  for (const auto& s : document_.Series()) anySelected = anySelected || (s->visible && !s->Selection().empty());
  Action(cmd::kCorrelation)->setEnabled(anySelected);
  Action(cmd::kTransformSelected)->setEnabled(anySelected);
  Action(cmd::kTransformAll)->setEnabled(anySelected);
  // With no clipboard or no text on it, Paste stays disabled.
  const QMimeData* clip = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
  Action(cmd::kPastePoints)->setEnabled(clip && clip->hasText());
}

// --- observer ----------------------------------------------------------------------

void CMainFrame::ModifiedChanged(bool) {
  UpdateTitle();
  UpdateCommandStates();
}

// Keeps the plot bar's scale display in step with the axis scales after any edit.
void CMainFrame::DocumentChanged() {
  const DocumentData& d = document_.Data();
  if (plotBar_) plotBar_->ShowScales(d.axisX.scale.k, d.axisY.scale.k);
  UpdateCommandStates();
}

// Also called by the constructor and by ShowOptions with values taken from the document. It sets
// the unit label, the scales and the plot bar's mode from the document's display mode.
void CMainFrame::DocumentReset(bool inches, double kx, double ky) {
  unitPane_->setText(Q(LoadStr(inches ? str::kUnitInch : str::kUnitCm)));
  if (plotBar_) plotBar_->ShowScales(kx, ky);
  // A document read shows in its own display mode.
  if (plotBar_) plotBar_->SetEditorMode(CommandOfMode(document_.Data().histo.mode));
  UpdateCommandStates();
}

// Formats the count with "%5.2f": a count of 3 shows " Select:  3.00 ".
void CMainFrame::SelectedAreasCounted(int count) {
  selectPane_->setText(Q(StrFormat(" Select: %5.2f ", static_cast<double>(count))));
  UpdateCommandStates();
}

// --- commands -----------------------------------------------------------------------

void CMainFrame::Dispatch(int id) {
  if (std::find(ColourCommands().begin(), ColourCommands().end(), id) != ColourCommands().end()) {
    plotBar_->SelectColour(id);
    return;
  }
  switch (id) {
    case cmd::kAddFromPicture: case cmd::kAddFromScreen: case kFinishScreenDigitizing:
      Digitize(id);
      break;
    case cmd::kFileNew: NewFile(); break;
    case cmd::kFileOpen: Open(); break;
    // Save on an untitled document behaves as Save As; a document with a path is written there
    // without a dialog.
    case cmd::kFileSave: path_.isEmpty() ? static_cast<void>(SaveAs()) : static_cast<void>(SaveTo(path_)); break;
    case cmd::kFileSaveAs: SaveAs(); break;
    case cmd::kFilePrint: Print(); break;
    case cmd::kPrintPreview: PrintPreview(); break;
    case cmd::kExportPage: ExportPageCommand(); break;
    case cmd::kAppExit: close(); break;
    case cmd::kUndo: document_.Undo(); break;
    case cmd::kRedo: document_.Redo(); break;
    case cmd::kCopyPlot: CopyPlot(); break;
    case cmd::kEraseAll: document_.ClearAll(); break;
    case cmd::kUnselectAll: document_.UnselectAllAreas(); break;
    case cmd::kLegend: document_.ToggleLegend(); break;
    // The grid is view state, not document state; UpdateCommandStates reads its check mark back
    // from the view.
    case cmd::kGrid: view_->SetGridShown(!view_->GridShown()); break;
    case cmd::kRefresh:
      // Curves the view held back are released before the full repaint, which is what the
      // CurvesHeld status message tells the user to use.
      view_->ReleaseHeldCurves();
      view_->RepaintAll();
      break;
    case cmd::kFitSize:
      // The page fills the window as shown at its actual size.
      view_->SetZoom(1.0);
      // One undo step: the document takes its snapshot itself.
      document_.FitPageToWindow(view_->viewport()->width(), view_->viewport()->height(),
                                view_->PixelsPerInchX(), view_->PixelsPerInchY());
      break;
    case cmd::kRemoveSelectedObjects: RemoveSelectedObjects(); break;
    case cmd::kCombinePoints: CombineSelected(); break;
    // Takes the document path, so the points dialog can start next to the document file.
    case cmd::kSavePointsAs: SavePointsAs(document_, path_, plotBar_->Colour(), this); break;
    case cmd::kCopySelected:
      document_.SelectPointsInSelectedAreas(0);
      CopyPointsText(document_, plotBar_->Colour(), nullptr, true, false);
      break;
    case cmd::kCopyColoured:
      // The selection left behind is that of the selected areas in the current
      // colour, which is what was copied.
      document_.SelectPointsInSelectedAreas(plotBar_->Colour());
      CopyPointsText(document_, plotBar_->Colour(), nullptr, true, true);
      break;
    // The three import commands share one routine and differ only in the source. When the import
    // succeeds, the plot bar adopts the colour, marker and size chosen in its dialog, so later
    // drawing uses them.
    case cmd::kPastePoints: case cmd::kAddFromFile: case cmd::kAddFromTable: {
      const ImportMode mode = id == cmd::kPastePoints  ? ImportMode::Clipboard
                              : id == cmd::kAddFromFile ? ImportMode::File
                                                        : ImportMode::NewTable;
      ReadDefaults chosen;
      if (RunImportCommand(document_, mode, path_, {plotBar_->Colour(), plotBar_->Shape(), plotBar_->PointSize()},
                           this, &chosen)) {
        plotBar_->SelectColour(chosen.colourCommand);
        plotBar_->SelectShape(chosen.shapeCommand);
        plotBar_->SetPointSize(chosen.radius);
      }
      break;
    }
    // The mode is set on both the plot bar and the document, so the bar's tools and the document's
    // stored mode agree.
    case cmd::kPointsEditor: case cmd::kOccupation: case cmd::kDistribution: case cmd::kDiagram:
      plotBar_->SetEditorMode(id);
      document_.SetDistributionMode(id);
      break;
    case cmd::kDensityRanges: case cmd::kPointsColour: case cmd::kVectors: case cmd::kSelectOutside:
    case cmd::kGroupCircles: case cmd::kCellNumbers: case cmd::kTrendLines:
      document_.ToggleDistributionSwitch(id);
      break;
    case cmd::kCorrelation: ShowCorrelation(); break;
    case cmd::kFiltersWindow: ToggleFiltersWindow(); break;
    case cmd::kAreasMarks: document_.ToggleEditorFlag(EditorFlag::AreasMarks); break;
    case cmd::kPointsConnection: document_.ToggleEditorFlag(EditorFlag::ConnectDefault); break;
    case cmd::kColorFilledAreas: document_.ToggleEditorFlag(EditorFlag::FillDefault); break;
    case cmd::kShowPicture:
      document_.ToggleEditorFlag(EditorFlag::PictureShown);
      // Reports a loading problem right after the picture is switched on; ReportPictureProblem
      // does nothing when the toggle has just switched it off.
      ReportPictureProblem();
      break;
    case cmd::kRoundPoints: case cmd::kCrossPoints: case cmd::kTrianglePoints:
      plotBar_->SelectShape(id);
      break;
    case cmd::kCalibratePicture:
      ShowCalibrateDialog();
      break;
    // Zoom in and out multiply and divide by the same step, so one of each returns to the previous
    // zoom.
    case cmd::kZoomIn: view_->SetZoom(view_->Zoom() * CMainView::kZoomStep); break;
    case cmd::kZoomOut: view_->SetZoom(view_->Zoom() / CMainView::kZoomStep); break;
    case cmd::kActualSize: view_->SetZoom(1.0); break;
    // The loupe's state is saved to the settings on every toggle, so the next frame starts with it
    // the same way.
    case cmd::kLoupe:
      view_->SetLoupeEnabled(!view_->LoupeEnabled());
      settings_.SetLoupeShown(view_->LoupeEnabled());
      Action(cmd::kLoupe)->setChecked(view_->LoupeEnabled());
      break;
    case cmd::kMagnifier:
      view_->Canvas().MagnifierCommand();
      view_->RefreshLoupe();
      // After the canvas changes its magnifier state, the bar's magnifier mark is set from what
      // the canvas reports.
      plotBar_->SelectMagnifier(view_->Canvas().MagnifierState() != 0);
      break;
    case cmd::kRemoveColoredPoints: view_->Canvas().RemoveSelectedPoints(plotBar_->Colour()); break;
    case cmd::kRemoveAllSelectedPoints: view_->Canvas().RemoveSelectedPoints(0); break;
    case cmd::kContextHelp: QWhatsThis::enterWhatsThisMode(); break;
    case cmd::kHelpTopics: help_->ShowTopic(0); break;
    case cmd::kOptions: ShowOptions(false); break;
    case cmd::kPageSetup: ShowOptions(true); break;
    case cmd::kScalesWindow: ToggleScalesWindow(); break;
    // The menu action is enabled only with selected areas, but the view's context menu sends the
    // same ids through CommandRequested with only points selected. Either kind of selection lets
    // the command run; with neither, nothing happens.
    case cmd::kApproximation: case cmd::kFunctionOnColored: {
      // The menu needs selected areas, the view's context menu selected points.
      const bool pointsSelected =
          std::any_of(document_.Series().begin(), document_.Series().end(),
                      [](const auto& s) { return s->visible && !s->Selection().empty(); });
      if (document_.SelectedAreaCount() <= 0 && !pointsSelected) break;
      RunFunctionCommand(document_, id, plotBar_->Colour(), [this](int topic) { help_->ShowTopic(topic); }, this);
      break;
    }
    case cmd::kTransformSelected: case cmd::kTransformAll:
      RunTransformCommand(document_, id, {plotBar_->Colour(), plotBar_->Shape(), plotBar_->PointSize()}, this);
      break;
    case cmd::kFormula: RunFormulaSheet(document_, 0, plotBar_->Colour(), this); break;
    case cmd::kAbout: ShowAbout(); break;
    default:
      // Tool commands and density information select a tool on the plot bar; any other unknown id
      // does nothing except refresh the command states.
      if (std::find(ToolCommands().begin(), ToolCommands().end(), id) != ToolCommands().end() ||
          id == cmd::kDensityInformation) {
        plotBar_->SelectTool(id);
        plotBar_->SelectMagnifier(view_->Canvas().MagnifierState() != 0);
      }
      break;
  }
  UpdateCommandStates();
}

void CMainFrame::ShowMessage(const QString& text, bool error) {
  // The error flag chooses a warning box; otherwise an information box is shown with the same
  // title.
  if (error)
    QMessageBox::warning(this, tr("Tracemont"), text);
  else
    QMessageBox::information(this, tr("Tracemont"), text);
}

// Returns true when the caller may go on and replace or close the document. Only a standalone
// frame asks; opened and in-place frames always go on. Yes saves, and a failed or cancelled save
// returns false, so the caller stops as it would on Cancel.
bool CMainFrame::MaybeSave() {
  if (role_ != FrameRole::Standalone || !document_.ShouldAskToSave()) return true;
  const QString name = path_.isEmpty() ? tr("Untitled") : QFileInfo(path_).fileName();
  const auto answer = QMessageBox::question(this, tr("Tracemont"), tr("Save changes to %1?").arg(name),
                                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                            QMessageBox::Yes);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return path_.isEmpty() ? SaveAs() : SaveTo(path_);
}

void CMainFrame::NewFile() {
  if (!MaybeSave()) return;
  // The zoom goes back to 1.0 and the path is cleared, so the next Save asks for a name.
  document_.NewDocument();
  view_->SetZoom(1.0);
  path_.clear();
  UpdateTitle();
}

void CMainFrame::Open() {
  if (!MaybeSave()) return;
  // The dialog starts in the current document's folder; for an untitled document an empty string
  // leaves the start folder to Qt.
  const QString start = path_.isEmpty() ? QString() : QFileInfo(path_).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, tr("Open"), start, kDocumentFilter);
  if (!path.isEmpty()) OpenFile(path);
}

// On failure the path is cleared and the file is removed from the recent list, so a file that
// cannot be read disappears from the menu. The message is shown only when reportFailure is set. On
// success RememberPath adds the file to the recent list and the zoom is reset.
bool CMainFrame::OpenFile(const QString& path, bool reportFailure) {
  const FileResult result = document_.Open(path.toStdString());
  if (!result.ok) {
    path_.clear();
    UpdateTitle();
    settings_.RemoveRecentFile(path);
    RebuildRecentMenu();
    if (reportFailure) ShowMessage(Q(result.message));
    return false;
  }
  RememberPath(path);
  view_->SetZoom(1.0);
  ReportPictureProblem();
  return true;
}

// Created once and kept; later calls show and raise the same dialog with whatever state it holds.
void CMainFrame::ShowCalibrateDialog() {
  if (!calibrate_) calibrate_ = new CCalibrateDialog(document_, *view_, this);
  calibrate_->show();
  calibrate_->raise();
  calibrate_->activateWindow();
}

void CMainFrame::ShowZoom(double zoom) {
  // Rounded to whole percent: a zoom of 1.25 shows " 125% " and 0.333 shows " 33% ".
  zoomPane_->setText(QStringLiteral(" %1% ").arg(std::lround(zoom * 100.0)));
}

// Sets the absolute path and title without touching the recent-files list, unlike RememberPath.
void CMainFrame::AdoptPath(const QString& path) {
  path_ = QFileInfo(path).absoluteFilePath();
  UpdateTitle();
}

void CMainFrame::ReportPictureProblem() {
  const DocumentData& d = document_.Data();
  // Checked only while the picture is shown. The shared picture is loaded for the editor's
  // settings and the document folder, and any problem text it reports is shown as a message.
  if (d.editor.pictureShown == 0) return;
  BackgroundPicture& picture = BackgroundPicture::Instance();
  picture.For(d.editor, d.folder);
  if (const QString problem = picture.Problem(); !problem.isEmpty()) ShowMessage(problem);
}

void CMainFrame::RememberPath(const QString& path) {
  // Stores the absolute path, so the recent list and the title never depend on the current
  // directory.
  path_ = QFileInfo(path).absoluteFilePath();
  settings_.AddRecentFile(path_);
  RebuildRecentMenu();
  UpdateTitle();
}

bool CMainFrame::SaveTo(const QString& path) {
  const FileResult result = document_.Save(path.toStdString());
  if (!result.ok) {
    ShowMessage(Q(result.message));
    return false;
  }
  RememberPath(path);
  // The message shows the absolute path that was stored, not the path as typed.
  statusBar()->showMessage(tr("Saved %1").arg(path_), 4000);
  return true;
}

// Starts from the current path or "Untitled.tmr". A name without a suffix gets ".tmr": "plot"
// becomes "plot.tmr", while "plot.txt" is kept as is.
bool CMainFrame::SaveAs() {
  QString path = QFileDialog::getSaveFileName(this, tr("Save As"), path_.isEmpty() ? tr("Untitled.tmr") : path_,
                                              kDocumentFilter);
  if (path.isEmpty()) return false;
  if (QFileInfo(path).suffix().isEmpty()) path += ".tmr";
  return SaveTo(path);
}

void CMainFrame::Print() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // fitToPage_ stays empty until the user toggles Fit to Page in a preview; after that the choice
  // also applies to printing. Until then DefaultPaperFit decides from the document and the
  // printer.
  const PaperFit fit = fitToPage_ ? (*fitToPage_ ? PaperFit::FitToPage : PaperFit::TrueSize)
                                  : DefaultPaperFit(document_.Data(), printer);
  PrintPage(document_.Data(), printer, fit, &view_->Distribution());
}

void CMainFrame::PrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, this);
  preview.setObjectName("PrintPreview");
  // Fit to Page: the whole plot on the paper, or the page at its true size.
  auto* fit = new QAction(tr("Fit to Page"), &preview);
  fit->setObjectName("FitToPage");
  fit->setCheckable(true);
  fit->setChecked(
      fitToPage_.value_or(DefaultPaperFit(document_.Data(), printer) == PaperFit::FitToPage));
  fit->setToolTip(
      tr("Fit to Page: scale the plot to the paper; off, it is printed at its true size"));
  fit->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  // The option is added to the first tool bar found in the preview dialog; if none is found, the
  // action exists but has no button.
  if (auto* bar = preview.findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(fit);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(fit)))
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }
  auto* pages = preview.findChild<QPrintPreviewWidget*>();
  // Toggling stores the choice for later prints and previews of this frame and re-renders the
  // pages at once.
  connect(fit, &QAction::toggled, &preview, [this, pages](bool on) {
    fitToPage_ = on;
    if (pages) pages->updatePreview();
  });
  // Each render reads the action's current state, so the pages always match the check mark.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, fit](QPrinter* p) {
    PrintPage(document_.Data(), *p, fit->isChecked() ? PaperFit::FitToPage : PaperFit::TrueSize,
              &view_->Distribution());
  });
  preview.exec();
}

// Returns an error text, empty on success; ExportPageCommand treats any non-empty result as a
// failure.
QString CMainFrame::ExportPage(const QString& path, int dpi) {
  return RenderPageFile(document_.Data(), path, dpi, &view_->Distribution());
}

void CMainFrame::ExportPageCommand() {
  const QFileInfo document(path_);
  // The proposed name is the document's base name with ".png" in the document's folder; for
  // example "/d/run.tmr" gives "/d/run.png".
  const QString name = (path_.isEmpty() ? tr("Untitled") : document.completeBaseName()) + ".png";
  QString filter;
  QString path = QFileDialog::getSaveFileName(
      this, tr("Export Page"), path_.isEmpty() ? name : document.dir().filePath(name),
      tr("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &filter);
  if (path.isEmpty()) return;
  // A name typed without a suffix takes the extension of the chosen filter, with PNG when the
  // filter names neither SVG nor PDF.
  if (QFileInfo(path).suffix().isEmpty())
    path += filter.contains("svg") ? ".svg" : filter.contains("pdf") ? ".pdf" : ".png";
  // Only PNG asks for a resolution, from 10 to 2400 dpi in steps of 50, and the answer is kept in
  // exportDpi_ for the next export. SVG and PDF pass the stored value unchanged, and cancelling
  // the resolution dialog cancels the export.
  if (QFileInfo(path).suffix().compare("png", Qt::CaseInsensitive) == 0) {
    bool ok = false;
    const int dpi = QInputDialog::getInt(this, tr("Export Page"),
                                         tr("Resolution of the picture, dots per inch:"),
                                         exportDpi_, 10, 2400, 50, &ok);
    if (!ok) return;
    exportDpi_ = dpi;
  }
  const QString error = ExportPage(path, exportDpi_);
  if (!error.isEmpty()) {
    ShowMessage(tr("The page was not exported: %1").arg(error));
    return;
  }
  statusBar()->showMessage(tr("Exported %1").arg(QDir::toNativeSeparators(path)), 4000);
}

void CMainFrame::CopyPlot() {
  // Never below 96 dpi: a screen reporting 72 dpi still puts a 96-dpi picture on the clipboard.
  const int dpi = std::max(96, view_->PixelsPerInchX());
  // A container that links to the file shows what it holds once saved.
  QApplication::clipboard()->setMimeData(
      PlotMimeData(document_.Data(), path_, dpi, &view_->Distribution()).release());
  // release hands the mime data to the clipboard, which takes ownership of it.
  statusBar()->showMessage(tr("The plot is on the clipboard"), 3000);
}

// Asks for confirmation before removing anything. The list bar's pointers are converted to const
// for the document call, and Changed then notifies the observers, including this frame.
void CMainFrame::RemoveSelectedObjects() {
  const std::vector<CPlot*> objects = listBar_->SelectedObjects();
  if (objects.empty()) return;
  if (QMessageBox::question(this, tr("Tracemont"), Q(LoadStr(str::kRemoveSelectedObjects)), QMessageBox::Ok | QMessageBox::Cancel) !=
      QMessageBox::Ok)
    return;
  document_.RemoveObjects(std::vector<const CPlot*>(objects.begin(), objects.end()));
  document_.Changed();
}

// Runs without confirmation; UpdateCommandStates enables the command only when two or more series
// or commentaries are selected.
void CMainFrame::CombineSelected() { document_.CombineObjects(listBar_->SelectedObjects()); }

// One sheet serves both Page Setup and plot options. The panes are reset from the document whether
// the sheet was accepted or cancelled, but the picture is checked again only after Accept.
void CMainFrame::ShowOptions(bool pageSetup) {
  COptionsSheet sheet(document_, pageSetup ? COptionsSheet::Mode::PageSetup : COptionsSheet::Mode::PlotOptions, this);
  sheet.SetHelpHandler([this](int topic) { help_->ShowTopic(topic); });
  if (sheet.exec() == QDialog::Accepted) ReportPictureProblem();
  // The unit or the scales may have changed: the panes follow.
  const DocumentData& d = document_.Data();
  DocumentReset(d.inches != 0, d.axisX.scale.k, d.axisY.scale.k);
}

void CMainFrame::ToggleScalesWindow() {
  // Created on first use and parented to the frame; the destructor deletes it explicitly. Closing
  // the window unchecks its menu item.
  if (!scales_) {
    scales_ = new CScalesWindow(document_, this);
    connect(scales_, &QDialog::finished, this, [this] { Action(cmd::kScalesWindow)->setChecked(false); });
  }
  if (scales_->isVisible()) {
    scales_->hide();
  } else {
    scales_->show();
    scales_->raise();
  }
  Action(cmd::kScalesWindow)->setChecked(scales_->isVisible());
}

void CMainFrame::ToggleFiltersWindow() {
  // Created on first use with the filter currently set in the view's density settings. A chosen
  // filter is written back there and the view repaints.
  if (!filters_) {
    filters_ = new CFiltersWindow(this);
    filters_->SetFilter(static_cast<int>(view_->Distribution().Density().filter));
    connect(filters_, &QDialog::finished, this, [this] { Action(cmd::kFiltersWindow)->setChecked(false); });
    connect(filters_, &CFiltersWindow::FilterChosen, this, [this](int filter) {
      view_->Distribution().Density().filter = PictureFilterOf(filter);
      view_->RepaintAll();
    });
  }
  // Each call flips visibility, and the menu check mark is then set from the actual state.
  filters_->setVisible(!filters_->isVisible());
  if (filters_->isVisible()) filters_->raise();
  Action(cmd::kFiltersWindow)->setChecked(filters_->isVisible());
}

void CMainFrame::ShowCorrelation() {
  // Points inside the selected areas are selected first, so the dialog works on them. The colour
  // provider reads the plot bar on each call, so the dialog sees later colour changes.
  document_.SelectPointsInSelectedAreas(0);
  CCorrelDialog dialog(document_, [this] { return plotBar_->Colour(); }, this);
  dialog.exec();
}

void CMainFrame::ShowDistributionProgress(int done, int total) {
  // A total of zero or less, or a finished count, hides the bar and resets the last percent to -1,
  // so the next computation shows from its first report.
  if (total <= 0 || done >= total) {
    progress_->hide();
    progressPercent_ = -1;
    return;
  }
  // Repainting the bar for every report would cost more than the work.
  const int percent = static_cast<int>(100LL * done / total);
  if (percent == progressPercent_) return;
  progressPercent_ = percent;
  progress_->setRange(0, 100);
  progress_->setValue(percent);
  if (!progress_->isVisible()) progress_->show();
  // repaint paints the bar at once instead of waiting for the event loop.
  progress_->repaint();
}

void CMainFrame::ShowAbout() {
  // A modal dialog on the stack; the labels, button box and layouts are parented to it and go when
  // it closes.
  QDialog about(this);
  about.setObjectName("About");
  about.setWindowTitle(tr("About Tracemont"));
  auto* icon = new QLabel(&about);
  icon->setPixmap(windowIcon().pixmap(48, 48));
  auto* text = new QLabel(
      tr("<h3>Tracemont %1</h3><p>Turns graphs into numbers and numbers into fitted curves.</p>"
         "<p>Digitize published graphs, fit them, and export the points.</p>")
          .arg(TM_VERSION),
      &about);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
  connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  // The box's controls have their pop-up texts (the About table): OK is
  // control 1, the text 12321.
  SetWhatsThis(*buttons->button(QDialogButtonBox::Ok), 1, AboutHelpTable());
  SetWhatsThis(*text, 12321, AboutHelpTable());
  SetWhatsThis(*icon, 12321, AboutHelpTable());
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(text, 1);
  auto* layout = new QVBoxLayout(&about);
  layout->addLayout(top);
  layout->addWidget(buttons);
  about.exec();
}

// --- window placement -------------------------------------------------------------

void CMainFrame::ShowWithSavedPlacement() {
  const std::optional<WindowPlacement> stored = settings_.WindowPos();
  if (!stored) {
    show();
    return;
  }
  const WindowPlacement p = PlacementToRestore(*stored, WindowPlacement::kShowNormal);
  // The stored right and bottom lie one past the last pixel, as closeEvent writes them, so one is
  // subtracted. For example, left 100 and right 900 give a width of 800.
  const QRect normal(QPoint(p.left, p.top), QPoint(p.right - 1, p.bottom - 1));
  // A rectangle off every screen (a monitor removed since) is not restored.
  bool onScreen = false;
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(normal)) onScreen = true;
  // The rectangle is applied only when it meets some screen's available area and is more than 100
  // pixels in each direction; otherwise the default geometry stays.
  if (onScreen && normal.width() > 100 && normal.height() > 100) setGeometry(normal);
  // A window closed while maximized, or flagged to restore maximized, opens maximized over the
  // restored normal rectangle.
  if (p.showCommand == WindowPlacement::kShowMaximized || (p.flags & WindowPlacement::kRestoreToMaximized))
    showMaximized();
  else if (p.showCommand == WindowPlacement::kShowMinimized)
    showMinimized();
  else
    show();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Cancelling the save question keeps the window open.
  if (!MaybeSave()) {
    event->ignore();
    return;
  }
  // An in-place frame has the place the container gives it.
  if (role_ == FrameRole::InPlace) {
    event->accept();
    return;
  }
  // The normal geometry is stored, so a window closed while maximized comes back at its size from
  // before it was maximized. Right and bottom are stored one past the last pixel, and the
  // minimized and maximized positions are stored as -1.
  WindowPlacement p;
  p.flags = isMaximized() ? WindowPlacement::kRestoreToMaximized : 0;
  p.showCommand = isMaximized() ? WindowPlacement::kShowMaximized
                                : (isMinimized() ? WindowPlacement::kShowMinimized : WindowPlacement::kShowNormal);
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  p.minX = p.minY = -1;
  p.maxX = p.maxY = -1;
  p.left = normal.left();
  p.top = normal.top();
  p.right = normal.right() + 1;
  p.bottom = normal.bottom() + 1;
  settings_.SetWindowPos(p);
  event->accept();
}

// Handles three ids. The picture run completes in this call. The screen run only opens the border
// window and returns; the border window's finish later comes back through Dispatch as
// kFinishScreenDigitizing. digitChoice_ carries the user's choices from one run to the next.
void CMainFrame::Digitize(int id) {
  const DigitizeStyle style{plotBar_->Colour(), plotBar_->Shape(), plotBar_->PointSize()};
  CPlotDot* series = nullptr;
  if (id == cmd::kAddFromPicture) {
    // The menu item is enabled under the same check, but Dispatch can also be reached from the
    // view, so the condition is checked again here.
    if (!CanDigitizePicture(document_)) return;
    series = DigitizePicture(document_, style, view_->PixelsPerInchX(), view_->PixelsPerInchY(), this,
                             &digitChoice_);
  } else if (id == cmd::kAddFromScreen) {
    // The border window reports back through the event loop, after its
    // button has finished handling the click.
    OpenBorderWindow(*view_, style.colourCommand, [this] {
      // Queued, so the finish runs after the border window's click handler has returned.
      QMetaObject::invokeMethod(this, [this] { Dispatch(kFinishScreenDigitizing); }, Qt::QueuedConnection);
    });
    return;
  } else {
    BorderWindow* border = FindBorderWindow(*view_);
    // Finishing needs an open border window with a picked colour; otherwise nothing happens.
    if (border == nullptr || !border->PickedColour()) return;
    // The colours left out in the border window, with the tolerance and
    // following of the last run.
    digitChoice_.excluded = border->Excluded();
    series = DigitizeScreen(document_, style, border->FramedRect(), *border->PickedColour(), this,
                            &digitChoice_);
  }
  // No series means the run was cancelled or produced nothing, so no panel is opened.
  if (series == nullptr) return;
  const Rect box = series->Bounds();
  // The new series opens in its panel at the top-left corner of its bounds.
  view_->OpenPanel(PanelKind::kSeries, *series, {box.left, box.top});
}

}  // namespace tracemont
