// CVeskFrame: Vesk's main window: the menus ("&File", "&Edit", "Tracemont",
// "&View", "&?"), the tool bar with the recent files under its Open button,
// the status bar of five panes, and the commands: inserting Tracemont plots
// and other registered objects, the three plot commands driven through the
// plot's automation interface, the clipboard, printing and the files.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QSettings>
#include <functional>
#include <map>
#include <memory>

#include "vesk/plot_commands.h"
#include "vesk/vesk_doc.h"

class QMenu;
class QMimeData;
class QPrinter;

namespace vesk {

class CVeskView;

// Command ids.
namespace cmd {
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kPrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kPrintPreview = 57609;
constexpr int kFirstRecentFile = 57616;
constexpr int kAppExit = 57665;
constexpr int kAbout = 57664;
constexpr int kErase = 57632;
constexpr int kEraseAll = 57633;
constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kPaste = 57637;
constexpr int kInsertObject = 57856;
constexpr int kInsertClipboardItem = 32773;
constexpr int kInsertTracemont = 32772;
constexpr int kInsertSpreadsheet = 32779;
constexpr int kAddPoints = 32775;
constexpr int kGetPoints = 32777;
constexpr int kChangeProperties = 32778;
constexpr int kGrid = 110;
constexpr int kRestoreSize = 2009;
constexpr int kCloseInPlace = 32768;
constexpr int kToolBar = 59392;
constexpr int kStatusBar = 59393;
constexpr int kEditVerb = 33000;  // the object's primary verb
constexpr int kOpenVerb = 33001;
}  // namespace cmd

// Messages (string resources).
inline constexpr char kMsgCreateTracemontFailed[] =
    "Failed to create the object. Check up that is Tracemont.Document registered";
inline constexpr char kMsgCreateSpreadsheetFailed[] =
    "Failed to create the object. Check up that is Excel.Sheet registered";
inline constexpr char kMsgClipboardError[] = "Clipboard error";

class CVeskFrame : public QMainWindow {
  Q_OBJECT

 public:
  explicit CVeskFrame(QWidget* parent = nullptr);
  ~CVeskFrame() override;

  CVeskDoc& Document() { return doc_; }
  CVeskView& View() { return *view_; }
  QAction* Action(int id) const;
  // Runs a command as its menu entry would.
  void Run(int id);

  // Messages and questions go to message boxes unless replaced (tests).
  using MessageSink = std::function<void(const QString& text, const QString& detail)>;
  using QuestionSink = std::function<bool(const QString& text)>;
  void SetMessageSink(MessageSink sink) { message_ = std::move(sink); }
  void SetQuestionSink(QuestionSink sink) { question_ = std::move(sink); }

  bool OpenFile(const QString& path);
  bool SaveTo(const QString& path);
  // A1: a new object of the class at `position` (logical units, y up),
  // shown and selected; null (after the message) when it cannot be made.
  CRectItem* InsertObject(const QString& progId, QPoint position);
  // A new item from clipboard or dropped data with its top left corner at
  // `page` (logical units, y down); null (after "Clipboard error") when the
  // data hold none that can be read.
  CRectItem* InsertFromData(const QMimeData& data, QPoint page, bool link);
  // The three plot commands on the selected item (nothing when it is not a
  // Tracemont plot or cannot be reached).
  AddPointsResult AddPoints();
  GetPointsResult GetPoints();
  void ChangeProperties();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void UpdateTitle();
  void UpdateCommandStates();
  void UpdatePanes();
  void RebuildRecentMenu();
  void AddRecentFile(const QString& path);
  QStringList RecentFiles() const;

  void ShowMessage(const QString& text, const QString& detail = QString());
  bool AskYesNo(const QString& text);
  bool MaybeSave();
  void NewDocument();
  void Open();
  bool Save();
  bool SaveAs();
  void Print();
  void PrintPreview();
  void PrintSetup();
  QPrinter& Printer();
  void InsertDialog();
  void CopySelected();
  void EraseSelected();
  void PasteClipboard(QPoint page);
  void ShowContextMenu(QPoint globalPos, CRectItem* item, QPoint page);
  // A0: the selected Tracemont plot shown and running, and its automation
  // interface; null when there is none.
  tracemont::DispatchProxy* SelectedPlot();

  CVeskDoc doc_;
  CVeskView* view_ = nullptr;
  std::map<int, QAction*> actions_;
  QMenu* recentMenu_ = nullptr;
  QMenu* verbsMenu_ = nullptr;
  QLabel* positionPane_ = nullptr;
  QLabel* classPane_ = nullptr;
  QLabel* sizePane_ = nullptr;
  QLabel* statePane_ = nullptr;
  QSettings settings_;
  std::unique_ptr<QPrinter> printer_;  // the set-up kept between prints
  MessageSink message_;
  QuestionSink question_;
  // The place an empty-place context menu was opened at.
  QPoint menuPoint_;
};

}  // namespace vesk
