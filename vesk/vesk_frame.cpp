/*
 * The main window: it builds one QAction per entry of a command table and routes every trigger
 * through Run(id), which ends in-place editing for most commands, dispatches, then refreshes
 * command states and the status panes. Document signals update the title, states and panes; view
 * signals report selection, pointer position, drops and context menus. Items come from new
 * objects, the clipboard, drops or files, and the three plot commands reach the selected plot's
 * automation proxy through SelectedPlot. Recent files live in QSettings under "Recent File
 * List/File1" to "File4".
 */
#include "vesk/vesk_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "vesk/insert_dialog.h"
#include "vesk/item_transfer.h"
#include "vesk/vesk_view.h"

namespace vesk {
namespace {

// The recent-file list keeps four.
constexpr int kRecentFiles = 4;
// One filter serves both the open and the save dialog.
const QString kFilter = QStringLiteral("Vesk Files (*.vsk)");

// A menu text such as "&New\tCtrl+N" splits at the tab into the label and the shortcut; a status
// text such as "Create a new document\nNew" splits at the line break into the status tip and the
// tool tip.
struct Command {
  int id;
  const char* menu;    // with a mnemonic and a shortcut after a tab
  const char* status;  // status line, then the tool tip after a line break
};

// Every id later passed to Action must have an entry here: Action returns null for any other id,
// and the menu and state code dereferences its result.
constexpr Command kCommands[] = {
    {cmd::kFileNew, "&New\tCtrl+N", "Create a new document\nNew"},
    {cmd::kFileOpen, "&Open...\tCtrl+O", "Open an existing document\nOpen"},
    {cmd::kFileSave, "&Save\tCtrl+S", "Save the active document\nSave"},
    {cmd::kFileSaveAs, "Save &As...", "Save the active document with a new name\nSave As"},
    {cmd::kFilePrint, "&Print...\tCtrl+P", "Print the active document\nPrint"},
    {cmd::kPrintPreview, "Print Pre&view", "Display full pages\nPrint Preview"},
    {cmd::kPrintSetup, "P&rint Setup...", "Change the printer and printing options\nPrint Setup"},
    {cmd::kAppExit, "E&xit", "Quit the application; prompts to save documents\nExit"},
    {cmd::kCut, "Cut\tShift+Del", "Cut the selection and put it on the Clipboard\nCut"},
    {cmd::kCopy, "Copy\tCtrl+Ins", "Copy the selection and put it on the Clipboard\nCopy"},
    {cmd::kPaste, "&Paste\tCtrl+V", "Insert Clipboard contents\nPaste"},
    {cmd::kErase, "&Erase\tDel", "Erase the selection\nErase"},
    {cmd::kEraseAll, "Erase A&ll", "Erase everything\nErase All"},
    {cmd::kInsertObject, "Insert &New Object...", "Insert new item\nNew item"},
    {cmd::kInsertClipboardItem, "Insert the item\tShift+Ins", "Insert the item\nInsert the item"},
    {cmd::kInsertTracemont, "Insert Tracemont", "Insert Tracemont\nNew Tracemont plot"},
    {cmd::kInsertSpreadsheet, "Insert Excel sheet", "Insert Excel sheet\nExcel  sheet"},
    {cmd::kRestoreSize, "&Restore", "Restore the size\nRestore"},
    {cmd::kCloseInPlace, "Close the active object\tEsc", "Close the object active in place\nClose"},
    {cmd::kEditVerb, "&Edit", "Edit the object where it is\nEdit"},
    {cmd::kOpenVerb, "&Open", "Edit the object in its own window\nOpen"},
    {cmd::kAddPoints, "Add Points", "Add new points\nNew points"},
    {cmd::kGetPoints, "Get Points", "Get points from container\nGet points"},
    {cmd::kChangeProperties, "Change Properties", "Tracemont properties\nTracemont properties"},
    {cmd::kToolBar, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar"},
    {cmd::kStatusBar, "&Statusbar", "Show or hide the status bar\nToggle StatusBar"},
    {cmd::kGrid, "&Grid", "Show\\Hide the Grid\nShow\\Hide the Grid"},
    {cmd::kAbout, "&About Vesk...",
     "Display program information, version number and copyright\nAbout"},
};

// Five commands get a style icon; every other one gets an empty icon.
QIcon StandardIcon(int id, const QStyle* style) {
  switch (id) {
    case cmd::kFileNew:
      return style->standardIcon(QStyle::SP_FileIcon);
    case cmd::kFileOpen:
      return style->standardIcon(QStyle::SP_DialogOpenButton);
    case cmd::kFileSave:
      return style->standardIcon(QStyle::SP_DialogSaveButton);
    case cmd::kErase:
      return style->standardIcon(QStyle::SP_TrashIcon);
    case cmd::kAbout:
      return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
      return {};
  }
}

}  // namespace

// Order matters: CreateMenus makes recentMenu_ before CreateToolBar gives it to the Open button,
// and CreateStatusBar makes positionPane_ before the view's PositionText is connected to it.
CVeskFrame::CVeskFrame(QWidget* parent)
    : QMainWindow(parent),
      settings_(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Vesk")) {
  setObjectName(QStringLiteral("VeskFrame"));
  view_ = new CVeskView(doc_, this);
  setCentralWidget(view_);
  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();

  // A change of the modified flag puts or removes the "*" in the title.
  connect(&doc_, &CVeskDoc::ModifiedChanged, this, [this] { UpdateTitle(); });
  connect(&doc_, &CVeskDoc::Changed, this, [this] {
    UpdateCommandStates();
    UpdatePanes();
  });
  connect(&doc_, &CVeskDoc::ItemLost, this, [this](CRectItem* item) {
    statusBar()->showMessage(
        tr("%1 is unavailable: its server has ended. The last picture is kept.")
            .arg(item->ProgId()));
  });
  connect(view_, &CVeskView::SelectionChanged, this, [this] {
    UpdateCommandStates();
    UpdatePanes();
  });
  connect(view_, &CVeskView::PositionText, positionPane_, &QLabel::setText);
  connect(view_, &CVeskView::ContextMenuRequested, this, &CVeskFrame::ShowContextMenu);
  connect(view_, &CVeskView::Dropped, this, [this](const QMimeData& data, QPoint page, bool link) {
    InsertFromData(data, page, link);
  });
  // Only the first dropped document is opened, and only after MaybeSave did not cancel.
  connect(view_, &CVeskView::ContainersDropped, this, [this](const QStringList& paths) {
    if (MaybeSave()) OpenFile(paths.first());
  });
  // A new clipboard content re-checks whether Paste can be enabled.
  if (QGuiApplication::clipboard())
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UpdateCommandStates(); });
  UpdateTitle();
  UpdateCommandStates();
  UpdatePanes();
  resize(1180, 860);
}

// In-place editing ends while the view and document still exist.
CVeskFrame::~CVeskFrame() { view_->Deactivate(); }

QAction* CVeskFrame::Action(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CVeskFrame::CreateActions() {
  for (const Command& c : kCommands) {
    const QString menu = QString::fromLatin1(c.menu);
    auto* action = new QAction(StandardIcon(c.id, style()), menu.section('\t', 0, 0), this);
    // section(1, 1) is empty when the text has no tab, and then no shortcut is set.
    const QString shortcut = menu.section('\t', 1, 1);
    if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
    action->setStatusTip(QString::fromLatin1(c.status).section('\n', 0, 0));
    action->setToolTip(QString::fromLatin1(c.status).section('\n', 1, 1));
    const int id = c.id;
    // The id is captured by value, so every action calls Run with its own command.
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    actions_[id] = action;
  }
  // These replace the single table shortcut: Erase takes Delete, while Cut and Copy keep their
  // table keys and add the platform's standard ones.
  Action(cmd::kErase)->setShortcuts({QKeySequence(Qt::Key_Delete)});
  Action(cmd::kCut)->setShortcuts({QKeySequence(QStringLiteral("Shift+Del")), QKeySequence::Cut});
  Action(cmd::kCopy)->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Ins")), QKeySequence::Copy});
  // The toolbar and status bar start shown and checked; the grid check follows the view in
  // UpdateCommandStates.
  for (const int id : {cmd::kGrid, cmd::kToolBar, cmd::kStatusBar}) Action(id)->setCheckable(true);
  Action(cmd::kToolBar)->setChecked(true);
  Action(cmd::kStatusBar)->setChecked(true);
}

void CVeskFrame::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  for (const int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFileSaveAs})
    file->addAction(Action(id));
  file->addSeparator();
  for (const int id : {cmd::kFilePrint, cmd::kPrintPreview, cmd::kPrintSetup})
    file->addAction(Action(id));
  file->addSeparator();
  recentMenu_ = file->addMenu(tr("Recent File"));
  file->addSeparator();
  file->addAction(Action(cmd::kAppExit));
  RebuildRecentMenu();

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  for (const int id : {cmd::kCut, cmd::kCopy, cmd::kPaste, cmd::kInsertClipboardItem})
    edit->addAction(Action(id));
  edit->addSeparator();
  for (const int id : {cmd::kErase, cmd::kEraseAll, cmd::kRestoreSize}) edit->addAction(Action(id));
  edit->addSeparator();
  for (const int id : {cmd::kInsertObject, cmd::kInsertTracemont, cmd::kInsertSpreadsheet})
    edit->addAction(Action(id));
  edit->addSeparator();
  // Retitled with the selected item's class in UpdateCommandStates.
  verbsMenu_ = edit->addMenu(tr("&Object"));
  verbsMenu_->addAction(Action(cmd::kEditVerb));
  verbsMenu_->addAction(Action(cmd::kOpenVerb));
  edit->addAction(Action(cmd::kCloseInPlace));

  QMenu* plot = menuBar()->addMenu(tr("Tracemont"));
  for (const int id : {cmd::kAddPoints, cmd::kGetPoints, cmd::kChangeProperties})
    plot->addAction(Action(id));

  QMenu* view = menuBar()->addMenu(tr("&View"));
  for (const int id : {cmd::kToolBar, cmd::kStatusBar, cmd::kGrid}) view->addAction(Action(id));

  QMenu* help = menuBar()->addMenu(tr("&?"));
  help->addAction(Action(cmd::kAbout));
}

void CVeskFrame::CreateToolBar() {
  QToolBar* bar = addToolBar(tr("Toolbar"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  for (const int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave}) bar->addAction(Action(id));
  // The arrow beside "Open" lists the recent files (menu 137).
  if (auto* open = qobject_cast<QToolButton*>(bar->widgetForAction(Action(cmd::kFileOpen)))) {
    open->setMenu(recentMenu_);
    open->setPopupMode(QToolButton::MenuButtonPopup);
  }
  bar->addSeparator();
  for (const int id : {cmd::kCut, cmd::kCopy, cmd::kPaste}) bar->addAction(Action(id));
  bar->addSeparator();
  bar->addAction(Action(cmd::kFilePrint));
  bar->addSeparator();
  for (const int id : {cmd::kInsertTracemont, cmd::kInsertSpreadsheet}) bar->addAction(Action(id));
  bar->addSeparator();
  for (const int id : {cmd::kAddPoints, cmd::kGetPoints, cmd::kChangeProperties})
    bar->addAction(Action(id));
  bar->addSeparator();
  bar->addAction(Action(cmd::kAbout));
  // The toggles drive visibility directly; both actions start checked, matching the visible bars.
  connect(Action(cmd::kToolBar), &QAction::toggled, bar, &QWidget::setVisible);
  connect(Action(cmd::kStatusBar), &QAction::toggled, statusBar(), &QWidget::setVisible);
}

void CVeskFrame::CreateStatusBar() {
  // Five panes: messages, the pointer, and the selected item's class, size
  // and state.
  positionPane_ = new QLabel(this);
  classPane_ = new QLabel(this);
  sizePane_ = new QLabel(this);
  statePane_ = new QLabel(this);
  positionPane_->setMinimumWidth(130);
  for (QLabel* pane : {positionPane_, classPane_, sizePane_, statePane_})
    statusBar()->addPermanentWidget(pane);
  statusBar()->showMessage(tr("Ready"));
}

// An untitled document shows as "Vesk1"; completeBaseName drops only the last suffix, so
// "plots.v2.vsk" shows as "plots.v2", and a modified one as "plots.v2* - Tracemont Plot Viewer ".
void CVeskFrame::UpdateTitle() {
  const QString name =
      doc_.Path().isEmpty() ? QStringLiteral("Vesk1") : QFileInfo(doc_.Path()).completeBaseName();
  setWindowTitle(
      QStringLiteral("%1%2 - Tracemont Plot Viewer ").arg(name, doc_.IsModified() ? "*" : ""));
}

void CVeskFrame::UpdatePanes() {
  const CRectItem* item = view_->Selected();
  if (!item) {
    classPane_->clear();
    sizePane_->clear();
    statePane_->clear();
    return;
  }
  classPane_->setText(item->ProgId());
  const QSize extent = item->Record().rect.extent;
  // The extent is in 0.01 mm, so 12000 x 8000 shows as "120.0 x 80.0 mm".
  sizePane_->setText(tr("%1 x %2 mm")
                         .arg(extent.width() / 100.0, 0, 'f', 1)
                         .arg(extent.height() / 100.0, 0, 'f', 1));
  QString state = item->IsLinked() ? tr("linked") : tr("embedded");
  // Only one state is added, unavailable before active before open: "linked, unavailable" or
  // "embedded, active".
  if (item->Unavailable())
    state += tr(", unavailable");
  else if (item->InPlace())
    state += tr(", active");
  else if (item->Open())
    state += tr(", open");
  statePane_->setText(state);
}

void CVeskFrame::UpdateCommandStates() {
  const CRectItem* item = view_->Selected();
  // The plot commands need a selected Tracemont item; the item commands need any selection.
  for (const int id : {cmd::kAddPoints, cmd::kGetPoints, cmd::kChangeProperties})
    Action(id)->setEnabled(item && item->IsTracemont());
  for (const int id : {cmd::kCut, cmd::kCopy, cmd::kErase, cmd::kRestoreSize})
    Action(id)->setEnabled(item != nullptr);
  Action(cmd::kEditVerb)->setEnabled(item != nullptr);
  Action(cmd::kOpenVerb)->setEnabled(item != nullptr);
  verbsMenu_->setTitle(item ? tr("%1 &Object").arg(item->ProgId()) : tr("&Object"));
  Action(cmd::kEraseAll)->setEnabled(!doc_.Items().empty());
  // Paste and Insert the item share the clipboard test, so both are enabled only when HoldsItem
  // finds something Vesk can read.
  const bool pasteable =
      QGuiApplication::clipboard() && HoldsItem(QGuiApplication::clipboard()->mimeData());
  Action(cmd::kPaste)->setEnabled(pasteable);
  Action(cmd::kInsertClipboardItem)->setEnabled(pasteable);
  Action(cmd::kCloseInPlace)->setEnabled(view_->InPlaceItem() != nullptr);
  Action(cmd::kGrid)->setChecked(view_->GridShown());
}

// --- recent files ---------------------------------------------------------------------

QStringList CVeskFrame::RecentFiles() const {
  QStringList files;
  for (int i = 1; i <= kRecentFiles; ++i) {
    const QString file =
        settings_.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
    // Empty slots are skipped, so the list can be shorter than four.
    if (!file.isEmpty()) files << file;
  }
  return files;
}

void CVeskFrame::AddRecentFile(const QString& path) {
  QStringList files = RecentFiles();
  // Removing the path first keeps it once, at the front: [a, b, c, d] plus c gives [c, a, b, d],
  // and plus e gives [e, a, b, c, d], whose fifth entry is not written.
  files.removeAll(path);
  files.prepend(path);
  for (int i = 1; i <= kRecentFiles; ++i)
    settings_.setValue(QStringLiteral("Recent File List/File%1").arg(i), files.value(i - 1));
  RebuildRecentMenu();
}

void CVeskFrame::RebuildRecentMenu() {
  recentMenu_->clear();
  const QStringList files = RecentFiles();
  for (int i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    // Entries read "&1 plots.vsk" up to "&4 ..."; the full path is captured for the trigger and
    // shown as the status tip.
    QAction* entry =
        recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    entry->setStatusTip(path);
    connect(entry, &QAction::triggered, this, [this, path] {
      if (MaybeSave()) OpenFile(path);
    });
  }
  recentMenu_->setEnabled(!files.isEmpty());
}

// --- messages -------------------------------------------------------------------------

void CVeskFrame::ShowMessage(const QString& text, const QString& detail) {
  // When message_ is set it receives the text and detail instead of a dialog; question_ does the
  // same for AskYesNo.
  if (message_) {
    message_(text, detail);
    return;
  }
  QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
  if (!detail.isEmpty()) box.setDetailedText(detail);
  box.exec();
}

bool CVeskFrame::AskYesNo(const QString& text) {
  if (question_) return question_(text);
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

// --- commands -------------------------------------------------------------------------

void CVeskFrame::Run(int id) {
  // Commands that act on the in-place object or only toggle the view keep in-place editing; every
  // other command ends it before it runs.
  if (id != cmd::kCloseInPlace && id != cmd::kAddPoints && id != cmd::kGetPoints &&
      id != cmd::kChangeProperties && id != cmd::kEditVerb && id != cmd::kGrid &&
      id != cmd::kToolBar && id != cmd::kStatusBar)
    view_->Deactivate();
  switch (id) {
    case cmd::kFileNew:
      NewDocument();
      break;
    case cmd::kFileOpen:
      Open();
      break;
    case cmd::kFileSave:
      Save();
      break;
    case cmd::kFileSaveAs:
      SaveAs();
      break;
    case cmd::kFilePrint:
      Print();
      break;
    case cmd::kPrintPreview:
      PrintPreview();
      break;
    case cmd::kPrintSetup:
      PrintSetup();
      break;
    case cmd::kAppExit:
      close();
      break;
    case cmd::kAbout:
      QMessageBox::about(
          this, tr("About Vesk"),
          tr("<h3>Vesk</h3><p>A container of Tracemont plots: insert plots, edit them in place or "
             "in their own window, and drive them through their automation interface.</p>"));
      break;
    case cmd::kInsertTracemont:
      InsertObject(QLatin1String(kTracemontClass), QPoint(0, 0));
      break;
    case cmd::kInsertSpreadsheet:
      // The spreadsheet goes in at x 413 on the page's top edge, the Tracemont plot at the origin.
      InsertObject(QLatin1String(kSpreadsheetClass), QPoint(413, 0));
      break;
    case cmd::kInsertObject:
      InsertDialog();
      break;
    case cmd::kPaste:
      // Paste puts the item's top left at (10, 10); Insert the item uses the point the context
      // menu stored.
      PasteClipboard(QPoint(10, 10));
      break;
    case cmd::kInsertClipboardItem:
      PasteClipboard(menuPoint_);
      break;
    case cmd::kCopy:
      CopySelected();
      break;
    case cmd::kCut:
      // Copy runs before erase, so the clipboard holds the item before the document deletes it.
      CopySelected();
      EraseSelected();
      break;
    case cmd::kErase:
      EraseSelected();
      break;
    case cmd::kEraseAll:
      doc_.RemoveAll();
      break;
    case cmd::kRestoreSize:
      // The document is marked modified only when the item had an extent of its own to go back to.
      if (CRectItem* item = view_->Selected(); item && item->RestoreSize()) doc_.SetModified(true);
      break;
    case cmd::kCloseInPlace:
      view_->Deactivate();
      break;
    case cmd::kEditVerb:
    case cmd::kOpenVerb:
      if (CRectItem* item = view_->Selected()) {
        QString error;
        // The wait cursor is lifted before any message box opens.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool shown =
            id == cmd::kEditVerb ? view_->Activate(*item, &error) : view_->OpenItem(*item, &error);
        QApplication::restoreOverrideCursor();
        if (!shown) ShowMessage(tr("The object cannot be shown."), error);
      }
      break;
    case cmd::kAddPoints:
      AddPoints();
      break;
    case cmd::kGetPoints:
      GetPoints();
      break;
    case cmd::kChangeProperties:
      ChangeProperties();
      break;
    case cmd::kGrid:
      view_->SetGridShown(!view_->GridShown());
      break;
    default:
      break;
  }
  // Runs after every command, whichever branch was taken.
  UpdateCommandStates();
  UpdatePanes();
}

void CVeskFrame::NewDocument() {
  if (!MaybeSave()) return;
  doc_.New();
  // Resets the remembered series, so Change Properties uses series 0 until Add Points runs again.
  view_->SetLastSeries(0);
  UpdateTitle();
}

void CVeskFrame::Open() {
  if (!MaybeSave()) return;
  // The dialog starts in the current document's folder, or the default folder when untitled.
  const QString start = doc_.Path().isEmpty() ? QString() : QFileInfo(doc_.Path()).absolutePath();
  const QString path = QFileDialog::getOpenFileName(this, tr("Open"), start, kFilter);
  if (!path.isEmpty()) OpenFile(path);
}

bool CVeskFrame::OpenFile(const QString& path) {
  // doc_.Open deletes the old items, so in-place editing ends before the document changes.
  view_->Deactivate();
  const SaveResult opened = doc_.Open(path);
  if (!opened.ok) {
    ShowMessage(opened.message);
    return false;
  }
  AddRecentFile(doc_.Path());
  view_->SetLastSeries(0);
  UpdateTitle();
  return true;
}

bool CVeskFrame::SaveTo(const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // While the question is shown the wait cursor is lifted, then set again, so the override cursors
  // stay balanced with the restore below.
  const SaveResult saved = doc_.Save(path, [this](const QString& text) {
    QApplication::restoreOverrideCursor();
    const bool yes = AskYesNo(text);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return yes;
  });
  QApplication::restoreOverrideCursor();
  if (!saved.ok) {
    ShowMessage(saved.message);
    return false;
  }
  AddRecentFile(doc_.Path());
  UpdateTitle();
  statusBar()->showMessage(tr("Saved %1").arg(doc_.Path()), 4000);
  return true;
}

// An untitled document goes through Save As.
bool CVeskFrame::Save() { return doc_.Path().isEmpty() ? SaveAs() : SaveTo(doc_.Path()); }

bool CVeskFrame::SaveAs() {
  QString path = QFileDialog::getSaveFileName(
      this, tr("Save As"), doc_.Path().isEmpty() ? tr("Vesk1.vsk") : doc_.Path(), kFilter);
  if (path.isEmpty()) return false;
  // A name without a suffix gets ".vsk": "plots" becomes "plots.vsk", while "plots.txt" is kept as
  // it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".vsk");
  return SaveTo(path);
}

bool CVeskFrame::MaybeSave() {
  if (!doc_.IsModified()) return true;
  const QString name =
      doc_.Path().isEmpty() ? QStringLiteral("Vesk1") : QFileInfo(doc_.Path()).fileName();
  const auto answer = QMessageBox::question(
      this, windowTitle(), tr("Save changes to %1?").arg(name),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  // Cancel stops the caller; No goes on without saving; Yes goes on only if the save succeeded, so
  // cancelling Save As also cancels.
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::No) return true;
  return Save();
}

void CVeskFrame::closeEvent(QCloseEvent* event) {
  view_->Deactivate();
  if (!MaybeSave()) {
    // Ignoring the event keeps the window open.
    event->ignore();
    return;
  }
  event->accept();
}

QPrinter& CVeskFrame::Printer() {
  // Made on first use and kept, so the choices from Print Setup carry over to Print and Print
  // Preview.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void CVeskFrame::Print() {
  QPrintDialog dialog(&Printer(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The painter starts the print job on the printer; the job ends when the painter goes out of
  // scope.
  QPainter painter(&Printer());
  CVeskView::PaintForPrinter(painter, doc_, Printer().resolution());
}

void CVeskFrame::PrintPreview() {
  QPrintPreviewDialog preview(&Printer(), this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    QPainter painter(printer);
    CVeskView::PaintForPrinter(painter, doc_, printer->resolution());
  });
  preview.exec();
}

void CVeskFrame::PrintSetup() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

// --- objects --------------------------------------------------------------------------

CRectItem* CVeskFrame::InsertObject(const QString& progId, QPoint position) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ItemRecord record;
  record.client.progId = progId;
  record.rect.position = position;
  auto item = std::make_unique<CRectItem>(record);
  QString error;
  const bool made = item->CreateNew(&error);
  QApplication::restoreOverrideCursor();
  if (!made) {
    // The half-made item goes, with its server.
    item.reset();
    // The spreadsheet class, in any letter case, gets its own failure message; every other class
    // gets the Tracemont one.
    const char* message = progId.compare(QLatin1String(kSpreadsheetClass), Qt::CaseInsensitive) == 0
                              ? kMsgCreateSpreadsheetFailed
                              : kMsgCreateTracemontFailed;
    ShowMessage(QString::fromLatin1(message), error);
    return nullptr;
  }
  // The item joins the document before activation; a failed activation only puts a status message,
  // and the item stays.
  CRectItem& added = doc_.Add(std::move(item));
  view_->Select(&added);
  QString why;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!view_->Activate(added, &why))
    statusBar()->showMessage(tr("The object cannot be shown: %1").arg(why));
  QApplication::restoreOverrideCursor();
  return &added;
}

CRectItem* CVeskFrame::InsertFromData(const QMimeData& data, QPoint page, bool link) {
  QString error;
  std::optional<ItemRecord> record = ItemFromMime(data, link, &error);
  if (!record) {
    ShowMessage(QString::fromLatin1(kMsgClipboardError), error);
    return nullptr;
  }
  // Vesk's own format carries a whole item, picture included, so only other data need the server.
  const bool complete = data.hasFormat(QLatin1String(kItemFormat));
  auto item = std::make_unique<CRectItem>(*record);
  // MoveTo takes a top left with y down and stores it with y up.
  item->MoveTo(page);
  if (!complete) {
    // A plot from Tracemont or a file: its server reads it once, so that
    // unreadable data are refused now and the item gets its own size and
    // picture.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read =
        item->Run(&error) && item->UpdateNow() && item->RestoreSize() && item->UpdateNow();
    QApplication::restoreOverrideCursor();
    if (!read) {
      ShowMessage(QString::fromLatin1(kMsgClipboardError), error);
      return nullptr;
    }
    // The server is not kept: the item shows its cached picture until it is used.
    item->Release();
  }
  CRectItem& added = doc_.Add(std::move(item));
  view_->Select(&added);
  return &added;
}

void CVeskFrame::PasteClipboard(QPoint page) {
  const QMimeData* data =
      QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
  if (!data || !HoldsItem(data)) {
    ShowMessage(QString::fromLatin1(kMsgClipboardError));
    return;
  }
  // Clipboard content is always embedded, never linked.
  InsertFromData(*data, page, false);
}

void CVeskFrame::CopySelected() {
  CRectItem* item = view_->Selected();
  if (!item) return;
  // A running server hands over its latest data first, so the clipboard gets what the user sees.
  if (item->Running()) item->UpdateNow();
  // The clipboard takes ownership of the released data.
  QGuiApplication::clipboard()->setMimeData(ItemMimeData(*item).release());
}

void CVeskFrame::EraseSelected() {
  CRectItem* item = view_->Selected();
  if (!item) return;
  // The in-place item ends its editing before the document deletes it.
  if (view_->InPlaceItem() == item) view_->Deactivate();
  doc_.Remove(item);
}

void CVeskFrame::InsertDialog() {
  CInsertDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!dialog.FromFile()) {
    // An empty class from the dialog inserts nothing.
    if (!dialog.ProgId().isEmpty()) InsertObject(dialog.ProgId(), QPoint(0, 0));
    return;
  }
  QMimeData file;
  // A chosen file goes through the same path as a dropped file, embedded or linked as the dialog
  // says.
  file.setUrls({QUrl::fromLocalFile(dialog.FilePath())});
  InsertFromData(file, QPoint(0, 0), dialog.Link());
}

void CVeskFrame::ShowContextMenu(QPoint globalPos, CRectItem* item, QPoint page) {
  // States are refreshed first, so the menu's entries show the current enabled states.
  UpdateCommandStates();
  QMenu menu(this);
  if (item) {
    // Menu 105.
    for (const int id : {cmd::kCut, cmd::kCopy, cmd::kErase, cmd::kRestoreSize})
      menu.addAction(Action(id));
    menu.addSeparator();
    menu.addAction(Action(cmd::kEditVerb));
    menu.addAction(Action(cmd::kOpenVerb));
  } else {
    // Menu 130: paste with the top left corner here.
    menuPoint_ = page;
    menu.addAction(Action(cmd::kInsertClipboardItem));
  }
  menu.exec(globalPos);
}

// --- the three plot commands -------------------------------------------------------------

tracemont::DispatchProxy* CVeskFrame::SelectedPlot() {
  CRectItem* item = view_->Selected();
  if (!item || !item->IsTracemont()) return nullptr;
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Activating shows the plot in place; null is returned when no Tracemont item is selected or
  // activation failed.
  const bool shown = view_->Activate(*item, &error);
  QApplication::restoreOverrideCursor();
  if (!shown) {
    ShowMessage(tr("The plot cannot be reached."), error);
    return nullptr;
  }
  return item->Automation();
}

namespace {

Invoker CallsOf(tracemont::DispatchProxy& plot) {
  // The proxy is held by reference: the Invoker must not outlive the plot's server, and it is used
  // only within one command.
  return [&plot](int id, std::uint16_t kind, const std::vector<Variant>& args) {
    return plot.Invoke(id, kind, args);
  };
}

}  // namespace

AddPointsResult CVeskFrame::AddPoints() {
  tracemont::DispatchProxy* plot = SelectedPlot();
  if (!plot) return {};
  const AddPointsResult made = vesk::AddPoints(CallsOf(*plot));
  // When both series were made the later one, "At once", is remembered.
  if (made.byOne >= 0) view_->SetLastSeries(made.byOne);
  if (made.atOnce >= 0) view_->SetLastSeries(made.atOnce);
  return made;
}

GetPointsResult CVeskFrame::GetPoints() {
  tracemont::DispatchProxy* plot = SelectedPlot();
  if (!plot) return {};
  const GetPointsResult got = vesk::GetPoints(CallsOf(*plot));
  statusBar()->showMessage(
      tr("%n selected point(s) read", nullptr, static_cast<int>(got.values.size() / 3)), 4000);
  return got;
}

void CVeskFrame::ChangeProperties() {
  CRectItem* item = view_->Selected();
  tracemont::DispatchProxy* plot = SelectedPlot();
  if (!plot || !item) return;
  // 12000 x 8000 in 0.01 mm is 120 x 80 mm, about 472 x 314 logical units on the page; the page
  // passes as 1200 x 800 in 0.1 mm. The document is marked modified before the calls, whatever
  // they return.
  item->SetExtent(QSize(kChangedExtentWidth, kChangedExtentHeight));
  doc_.SetModified(true);
  vesk::ChangeProperties(CallsOf(*plot), view_->LastSeries(), kChangedExtentWidth / 10,
                         kChangedExtentHeight / 10);
}

}  // namespace vesk
