// The information panels of series, areas and functions: small modeless
// dialogs, created once and re-bound to an object each time the Information
// tool opens them. They keep the object's id, never a pointer, because undo
// replaces every object; every edit goes through the document.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "acquire/canvas.h"
#include "app/ui/read_pages.h"
#include "model/doc_observer.h"
#include "widgets/feedback_guard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace tracemont {

class CMainDoc;
class CPlot;
class CPlotClip;
class CPlotDot;
class CPlotFunc;
class CEllipseInfo;
class ColourButton;

// Base of the panels: the document, the bound object's id, the first-change
// undo snapshot and the placement on the screen.
class CPlotDialog : public QDialog {
  Q_OBJECT

 public:
  // The document must outlive the panel.
  CPlotDialog(CMainDoc& document, QWidget* parent);

  // Binds the object with the id (false, panel hidden and unbound, when the
  // document holds no object of the panel's class with it), fills the
  // controls and shows the panel near `screen` the first time.
  bool Bind(std::uint32_t id, QPoint screen);
  // Unbinds and hides.
  void Unbind();
  std::uint32_t BoundId() const { return id_; }
  // Reads the object again, or hides the panel when it is gone.
  void Refresh();
  // The drawing colour, shape and radius that what the panel makes of its
  // points starts with (a series made by "Transform..."); without it the
  // defaults of a new editor bar.
  void SetDrawingDefaults(std::function<ReadDefaults()> defaults) { drawingDefaults_ = std::move(defaults); }

 protected:
  // The object of the panel's class with the bound id, or null.
  virtual CPlot* Object() const = 0;
  // Copies the object into the controls.
  virtual void Fill() = 0;
  // Before the first change after binding: one undo snapshot.
  void BeginChange();
  // Asks OK/Cancel.
  bool Ask(const QString& text);
  // Removes the bound object through the document and hides the panel.
  void RemoveObject();
  ReadDefaults DrawingDefaults() const { return drawingDefaults_ ? drawingDefaults_() : ReadDefaults{}; }
  // "Transform..." of the series and area panels: the sheet on the points.
  void TransformPoints(std::vector<DotValue> points);
  CMainDoc& doc_;
  FeedbackGuard feedback_;  // controls being filled: change handlers ignore it

 private:
  std::function<ReadDefaults()> drawingDefaults_;
  std::uint32_t id_ = 0;
  bool placed_ = false;
  bool changed_ = false;
};

// Series panel.
class CDotsInfo final : public CPlotDialog {
  Q_OBJECT

 public:
  CDotsInfo(CMainDoc& document, QWidget* parent);
  CPlotDot* Series() const;
  QTreeWidget* ValueList() const { return values_; }
  // The "Remove points" button: asks, then removes the selected rows.
  void RemoveSelectedRows(bool ask = true);

 protected:
  CPlot* Object() const override;
  void Fill() override;

 private:
  void WriteBack();
  void FillValues();
  QComboBox* colour_;
  QComboBox* shape_;
  QLineEdit* aspect_;
  QSpinBox* size_;
  QCheckBox* connect_;
  QSpinBox* width_;
  QLineEdit* name_;
  QCheckBox* visible_;
  QTreeWidget* values_;
};

// Area panel.
class CClipInfo final : public CPlotDialog {
  Q_OBJECT

 public:
  CClipInfo(CMainDoc& document, QWidget* parent);
  CPlotClip* Area() const;
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* FunctionButton() const { return function_; }
  QPushButton* TransformButton() const { return transform_; }

 protected:
  CPlot* Object() const override;
  void Fill() override;

 private:
  void WriteBack();
  QComboBox* colour_;
  QLabel* count_;
  QLabel* correlation_;
  QLabel* area_;
  QLabel* unit_;
  QCheckBox* fill_;
  QLineEdit* name_;
  QCheckBox* visible_;
  QTreeWidget* values_;
  QPushButton* apply_;
  QPushButton* copy_;
  QPushButton* function_;
  QPushButton* transform_;
};

// Function panel.
class CFuncInfo final : public CPlotDialog {
  Q_OBJECT

 public:
  // `visibleArea` gives the page area shown in the view (plot units).
  CFuncInfo(CMainDoc& document, std::function<Rect()> visibleArea, QWidget* parent);
  CPlotFunc* Function() const;
  QSpinBox* WidthField() const { return width_; }
  // Shown for formula functions: the sheet "Build function on formula"
  // editing the function.
  QPushButton* PropertiesButton() const { return properties_; }
  // Turns the curve into a series through the add-points wizard and, when a
  // series was made, removes the function.
  void ConvertToSeries();
  // Opens the formula sheet on the bound formula function; the panel then
  // shows the function the sheet built in its place.
  void EditFormula();

 signals:
  // A series was made by "Transform..." with these drawing settings, which
  // become the view's.
  void SeriesMade(int colourCommand, int shapeCommand, int radius);

 public:

 protected:
  CPlot* Object() const override;
  void Fill() override;

 private:
  void WriteBack();
  std::function<Rect()> visibleArea_;
  ColourButton* colour_;
  QSpinBox* width_;
  QCheckBox* corridor_;
  QCheckBox* centres_;
  QLabel* rangeName_;
  QLineEdit* min_;
  QLineEdit* max_;
  QLabel* deviation_;
  QLineEdit* formula_;
  QCheckBox* visible_;
  QPushButton* properties_;
};

// The panels of series, areas, functions and confidence ellipses, owned
// together and kept in step with the document.
class CInfoPanels final : public DocObserver {
 public:
  CInfoPanels(CMainDoc& document, std::function<Rect()> visibleArea, QWidget* parent);
  ~CInfoPanels() override;
  // Opens the panel of the kind for the object.
  void Open(PanelKind kind, std::uint32_t id, QPoint screen);
  CDotsInfo& SeriesPanel() { return *series_; }
  CClipInfo& AreaPanel() { return *area_; }
  CFuncInfo& FunctionPanel() { return *function_; }
  CEllipseInfo& EllipsePanel() { return *ellipse_; }

  void ObjectListChanged() override { RefreshAll(); }
  void DocumentReset(bool, double, double) override { RefreshAll(); }

 private:
  void RefreshAll();
  CMainDoc& doc_;
  CDotsInfo* series_;
  CClipInfo* area_;
  CFuncInfo* function_;
  CEllipseInfo* ellipse_;
};

}  // namespace tracemont
