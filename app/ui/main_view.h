// CMainView: the scrolling view of the page. It paints the document through
// the core's page composition on a QPainterSurface at the screen's
// resolution and repaints what the document reports as changed. Mouse and
// key events go to its CCanvas, for which it repaints, captures the mouse,
// draws the cursors and opens the context menu. The view zooms (Ctrl+wheel,
// about the pointer) and pans (wheel, Shift+wheel, middle drag) without
// touching the document, and shows a loupe beside the pointer while the
// tool puts points down or takes them away.
#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "acquire/canvas.h"
#include "base/geometry.h"
#include "model/doc_observer.h"
#include "stats/histo.h"
#include "widgets/plot_locator.h"

namespace tracemont {

class CMainDoc;
class CInfoPanels;
class CCommentaryPanel;

class CMainView : public QAbstractScrollArea,
                  public DocObserver,
                  public CanvasHost,
                  public PlotLocator {
  Q_OBJECT

 public:
  // The document must outlive the view; the view observes it.
  explicit CMainView(CMainDoc& document, QWidget* parent = nullptr);
  ~CMainView() override;

  // Page grid of the view (command "Grid"); screen only.
  bool GridShown() const { return showGrid_; }
  void SetGridShown(bool on);
  // Edited in place inside a container: function curves are drawn without
  // anti-aliasing, as in the container's own picture.
  void SetInPlaceActive(bool on) { inPlaceActive_ = on; }
  // The object the user works on, painted on top of its kind.
  void SetCurrentObjectId(std::uint32_t id);
  std::uint32_t CurrentObjectId() const { return currentId_; }

  // Plot position of a viewport pixel, and back.
  Point ToPlot(QPoint viewportPixel) const;
  QPoint ToViewport(Point plot) const;
  // PlotLocator: where the plot area and the selected points are on the screen.
  QRect PlotAreaOnScreen() const override;
  QRect SelectionOnScreen() const override;
  // The page area visible in the viewport, plot units.
  Rect VisiblePlotArea() const;
  // The visible part of a rectangle of plot units, screen coordinates.
  QRect OnScreen(const Rect& plot) const;
  // The screen's resolution, whatever the zoom (digitizing, copies and
  // pictures of the page use it).
  int PixelsPerInchX() const;
  int PixelsPerInchY() const;
  // The resolution the page is shown at: the screen's times the zoom.
  int DisplayDpiX() const;
  int DisplayDpiY() const;

  // The view's zoom, 1 showing the page at the screen's resolution.
  static constexpr double kMinZoom = 0.125;
  static constexpr double kMaxZoom = 32.0;
  // One wheel notch (or one Zoom In) multiplies the zoom by this.
  static constexpr double kZoomStep = 1.25;
  double Zoom() const { return zoom_; }
  // Sets the zoom (held within kMinZoom..kMaxZoom) so that the page position
  // under `anchor` (a viewport pixel) stays under it.
  void SetZoom(double zoom, QPoint anchor);
  // The same about the middle of the viewport.
  void SetZoom(double zoom);

  // The loupe: the pixels round the pointer, enlarged beside it, while the
  // tool places points, erases them or takes reference points.
  void SetLoupeEnabled(bool on);
  bool LoupeEnabled() const { return loupeEnabled_; }
  // Besides the point tools, a caller's own gesture on the view (taking
  // reference points) asks for the loupe while it lasts.
  void SetLoupeRequested(bool on);
  // Picking places on the page (reference points of a picture): while a
  // picker is set, a left click hands it the page position of the clicked
  // pixel's centre (plot units, fractions kept) instead of starting a tool
  // gesture, and the loupe shows. An empty function ends picking.
  void SetPicker(std::function<void(QPointF page)> picker);
  bool Picking() const { return static_cast<bool>(picker_); }
  // Labelled crosses drawn over the page (the reference points).
  struct Mark {
    QPointF page;  // plot units
    QString text;
  };
  void SetMarks(std::vector<Mark> marks);
  // The page position (plot units, fractions kept) of a viewport position.
  QPointF ToPlotF(QPointF viewport) const;

  // Where the loupe stands now (viewport pixels); empty when it is hidden.
  QRect LoupeRect() const;
  // Shows or hides the loupe at the pointer after the tool changed.
  void RefreshLoupe();
  // Enlargement of the loupe and the half width of the pixels it shows.
  static constexpr int kLoupeZoom = 7;
  static constexpr int kLoupeHalf = 8;

  // The controller of the mouse tools.
  CCanvas& Canvas() { return *canvas_; }
  // The distribution display of the document (density and diagram grids),
  // also used to print and copy the page.
  CHisto& Distribution() { return histo_; }
  // Brings the distribution grids up to date, telling the progress through
  // DistributionProgress; nothing when they are.
  void RecomputeDistribution();
  // The information panels of series, areas and functions.
  CInfoPanels& Panels() { return *panels_; }
  // Where the drawing settings come from (the editor tool bar); without one
  // the defaults are used.
  void SetSettingsSource(std::function<DrawingSettings()> source) { settingsSource_ = std::move(source); }
  // Tells whether a command can be carried out now (the frame's own rules);
  // context-menu items of commands it refuses are disabled. Without it every
  // command counts as available.
  void SetCommandAvailability(std::function<bool(int)> available) { commandAvailable_ = std::move(available); }
  // The panel of the current commentary.
  CCommentaryPanel& CommentaryPanel() { return *commentaryPanel_; }
  // Invalidates the device rectangle of a plot rectangle, widened by the
  // pixels a pen or marker may reach beyond it.
  void RepaintPlotRect(const Rect& region);

  // Function curves not sampled yet (a document just opened) are sampled
  // within this much of each paint; the rest right after, with a progress
  // dialog whose Cancel leaves them undrawn (held) until Refresh.
  void SetSamplingBudget(std::chrono::milliseconds budget) { samplingBudget_ = budget; }
  // Samples every stale curve now, with the progress dialog; returns how
  // many were left undrawn because the user cancelled.
  int SampleStaleCurves();
  // Curves the user cancelled are drawn again (the "Refresh" command).
  void ReleaseHeldCurves();

  // CanvasHost
  DrawingSettings Settings() const override;
  void SetCapture(bool on) override;
  void SetCursor(CanvasCursor cursor) override;
  void ShowPosition(const std::string& text) override;
  void ShowAxisValues(std::optional<Point> plot, double x, double y) override;
  void ToggleScalesWindow() override { emit ScalesWindowRequested(); }
  void OpenPanel(PanelKind kind, CPlot& object, Point at) override;
  void OpenCommentaryPanel(CPlotText& commentary, Point at) override;
  bool CommentaryPanelOpen() const override;
  bool Confirm(std::string_view message) override;
  void SetCurrentObject(std::uint32_t id) override { SetCurrentObjectId(id); }

  // DocObserver
  void DocumentChanged() override;
  void RepaintAll() override;
  void RepaintRegion(const Rect& region) override;
  void PageResized() override;
  // Selecting or unselecting areas selects points anywhere on the page: their
  // marks are repainted.
  void SelectedAreasCounted(int count) override;

 signals:
  // The pointer moved over the page: position in plot units.
  void PointerMoved(tracemont::Point plot);
  // Files dropped on the view.
  void FilesDropped(const QStringList& paths);
  // The status bar's position text.
  void PositionText(const QString& text);
  // Axis values at the pointer; `inside` false when it left the plot.
  void AxisValues(bool inside, double x, double y);
  void ScalesWindowRequested();
  // A command chosen in the context menu.
  void CommandRequested(int id);
  // A wizard made a series with these drawing settings; they become the
  // editor bar's.
  void DrawingSettingsChosen(int colourCommand, int shapeCommand, int radius);
  // A recomputation of the distribution has done `done` of `total` steps;
  // done == total when it ends.
  void DistributionProgress(int done, int total);
  // The user cancelled the drawing of this many function curves.
  void CurvesHeld(int count);
  // The zoom changed (Ctrl+wheel, the zoom commands).
  void ZoomChanged(double zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateScrollBars();
  CanvasInput InputOf(const QMouseEvent& event) const;
  void Handle(const std::optional<Rect>& changed);
  void ShowContextMenu(QPoint viewportPixel);
  QPoint ScreenOf(Point plot) const;
  // The page area of a rectangle of viewport pixels, plot units.
  Rect PlotAreaOf(const QRect& pixels) const;
  // Invalidates viewport pixels, and the loupe when they lie under it.
  void Invalidate(const QRect& pixels);
  struct LoupePlace {
    QRect source;  // the viewport pixels shown
    QRect target;  // where they are drawn, enlarged
  };
  std::optional<LoupePlace> PlaceLoupe() const;
  bool LoupeWanted() const;
  // The loupe follows the pointer (nothing: hidden); what it covered and
  // covers now is repainted.
  void MoveLoupe(std::optional<QPoint> pointer);
  void PaintMarks(QPainter& painter) const;
  QRect MarksRect() const;

  CMainDoc& document_;
  bool showGrid_ = false;
  bool inPlaceActive_ = false;
  std::uint32_t currentId_ = 0;
  std::function<DrawingSettings()> settingsSource_;
  std::function<bool(int)> commandAvailable_;
  std::unique_ptr<CCanvas> canvas_;
  std::unique_ptr<CInfoPanels> panels_;
  CCommentaryPanel* commentaryPanel_ = nullptr;  // a child of the view
  CHisto histo_;
  bool painting_ = false;
  bool recomputePosted_ = false;
  std::chrono::milliseconds samplingBudget_{150};
  bool samplingCurves_ = false;  // the progress dialog is sampling
  bool catchUpQueued_ = false;
  double zoom_ = 1.0;
  // Middle-button panning: where it started and the scroll positions then.
  bool panning_ = false;
  QPoint panStart_;
  QPoint panScroll_;
  bool loupeEnabled_ = true;
  bool loupeRequested_ = false;
  std::function<void(QPointF)> picker_;
  std::vector<Mark> marks_;
  std::optional<QPoint> pointer_;        // over the viewport, last seen
  std::optional<QPoint> loupePointer_;  // where the loupe is shown
};

}  // namespace tracemont
