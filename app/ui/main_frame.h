// CMainFrame: the main window. Menus, the standard and points tool bars,
// the editor bar, the objects bar, the status panes and the commands that
// act on the document as a whole (files, printing, undo, the options sheet,
// the "Scales" window, help).
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "acquire/digitize.h"
#include "model/doc_observer.h"
#include "platform/keyboard_locks.h"

class QMenu;
class QProgressBar;
class QToolButton;

namespace tracemont {

class AppSettings;
class CCalibrateDialog;
class CFiltersWindow;
class CListBar;
class CScalesWindow;
class HelpSystem;
class CMainDoc;
class CMainView;
class CPlotBar;

// Where the frame shows the document.
enum class FrameRole {
  // The program's own window on its own file.
  Standalone,
  // A plot embedded in a container, opened for editing in a window of its
  // own: the file menu sends the plot back to the container ("&Refresh")
  // instead of saving it, and closing never asks to save.
  Opened,
  // A plot edited in place inside a container's window: no file menu and no
  // status bar (the container has its own), one tool bar for the edit and
  // display commands beside the editor and objects bars.
  InPlace,
};

class CMainFrame : public QMainWindow, public DocObserver {
  Q_OBJECT

 public:
  // The document and settings must outlive the frame. `programFolder` holds
  // the data folders (StrRes, HTML, Appr).
  CMainFrame(CMainDoc& document, AppSettings& settings, QString programFolder,
             QWidget* parent = nullptr, FrameRole role = FrameRole::Standalone);
  ~CMainFrame() override;

  // Opens a document, reporting failures in a message box unless told not
  // to. False on failure.
  bool OpenFile(const QString& path, bool reportFailure = true);
  // "New": a new empty document, after asking to save the old one when the
  // document's save question is on.
  void NewFile();
  // The action of a command id (nullptr for an unknown one).
  QAction* Action(int id) const;
  CMainView* View() const { return view_; }
  CPlotBar* PlotBar() const { return plotBar_; }
  CListBar* ListBar() const { return listBar_; }
  // Shows the window where it was last closed (or as the system places it).
  void ShowWithSavedPlacement();
  FrameRole Role() const { return role_; }
  // The document's file is `path` (a linked plot opened by a container):
  // the title and Save follow, the recent files do not.
  void AdoptPath(const QString& path);
  // Saves when the user wants to; false when the user cancelled. Embedded
  // plots (Opened, InPlace) belong to their container and never ask.
  bool MaybeSave();
  // Writes the page to `path` as PNG (at `dpi`), SVG or PDF by its suffix,
  // drawn as for printing; an empty string, or the reason it failed.
  QString ExportPage(const QString& path, int dpi);

  // DocObserver
  void ModifiedChanged(bool modified) override;
  void DocumentReset(bool inches, double kx, double ky) override;
  void SelectedAreasCounted(int count) override;
  void DocumentChanged() override;

 signals:
  // "&Refresh" of an opened embedded plot: send the plot to the container now.
  void ContainerUpdateRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // How the last digitizing run told the curve apart (its picked colour,
  // tolerance, colours left out, following), offered by the next one.
  CurveChoice digitChoice_;

  void CreateActions();
  void CreateMenus();
  // The file menu of an opened embedded plot.
  void CreateContainerFileMenu();
  void CreateToolBars();
  void CreateStatusBar();
  void CreateLockPanes();
  void UpdateLockPanes();
  void UpdateTitle();
  void UpdateCommandStates();
  void RebuildRecentMenu();
  void Dispatch(int id);
  // Digitizing from the picture (32816) or the screen (32817 opens the
  // border window, 32818 traces it); the new series' panel follows.
  void Digitize(int id);

  bool SaveTo(const QString& path);
  // The document's file is now `path`: title and recent files follow.
  void RememberPath(const QString& path);
  bool SaveAs();
  void Open();
  void Print();
  void PrintPreview();
  // "Export Page...": asks for the file (and a PNG's resolution), then
  // ExportPage.
  void ExportPageCommand();
  void CopyPlot();
  void RemoveSelectedObjects();
  void CombineSelected();
  void ShowAbout();
  void ShowOptions(bool pageSetup);
  void ToggleScalesWindow();
  void ToggleFiltersWindow();
  // "Correlation": the points inside the selected areas, colour by colour.
  void ShowCorrelation();
  // The progress of a distribution recomputation in the status bar.
  void ShowDistributionProgress(int done, int total);
  void ShowMessage(const QString& text, bool error = true);
  // Says why the shown background picture is not drawn (missing, unreadable).
  void ReportPictureProblem();
  // The zoom pane of the status bar.
  void ShowZoom(double zoom);
  // "Calibrate Picture": made on first use, kept.
  void ShowCalibrateDialog();

  CMainDoc& document_;
  AppSettings& settings_;
  FrameRole role_;
  QString programFolder_;
  QString path_;
  std::map<int, QAction*> actions_;
  CMainView* view_ = nullptr;
  CPlotBar* plotBar_ = nullptr;
  CListBar* listBar_ = nullptr;
  QToolBar* standardBar_ = nullptr;
  QToolBar* pointsBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QLabel* unitPane_ = nullptr;
  QLabel* positionPane_ = nullptr;
  QLabel* zoomPane_ = nullptr;
  CCalibrateDialog* calibrate_ = nullptr;  // a child of the frame
  QLabel* selectPane_ = nullptr;
  KeyboardLocks keyboardLocks_;
  std::array<QLabel*, 3> lockPanes_{};  // caps, num, scroll lock
  std::unique_ptr<HelpSystem> help_;
  CScalesWindow* scales_ = nullptr;
  CFiltersWindow* filters_ = nullptr;
  QProgressBar* progress_ = nullptr;
  int progressPercent_ = -1;
  // Fit to the paper (print preview's switch); unset, a page that does not
  // fit the paper is fitted and one that fits keeps its true size.
  std::optional<bool> fitToPage_;
  int exportDpi_ = 300;
};

}  // namespace tracemont
