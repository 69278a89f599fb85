// CTranSheet, "Transform selected points to new series": the pages
// Formula, Parameters and Series over a TransformDriver, which checks the
// formulas and builds the series. Opened by commands 32796 and 32797 and by
// "Transform..." of the series and area panels.
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "base/dot_value.h"
#include "formula/driver/transform_driver.h"
#include "formula/ui/formula_sheet.h"
#include "formula/ui/property_sheet.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tracemont {

class CMainDoc;
class FormulaPair;
class NumberField;

// How the new series starts to look: the editor's colour, marker and radius.
struct TransformLook {
  int colourCommand = cmd::kBlackPoints;
  int shapeCommand = cmd::kRoundPoints;
  int radius = 10;
};

// "Formula": X(u, v), Y(u, v), the insert buttons and the source of each
// parameter.
class CTranPageFunc : public QWidget {
  Q_OBJECT

 public:
  CTranPageFunc(const std::vector<ParameterSource>& sources, QWidget* parent = nullptr);
  void Load(const TransformFields& fields);
  void Store(TransformFields& fields) const;
  FormulaPair* Formulas() const { return formulas_; }
  QComboBox* SourceList(int i) const { return sources_[static_cast<std::size_t>(i)]; }

 private:
  FormulaPair* formulas_;
  std::array<QComboBox*, 4> sources_{};
  std::vector<ParameterSource> entries_;
};

// "Parameters": the constants a..d and the limits.
class CTranPagePara : public QWidget {
  Q_OBJECT

 public:
  explicit CTranPagePara(QWidget* parent = nullptr);
  void Load(const TransformFields& fields);
  // What the page shows each time it comes up: the texts of the Formula
  // page, and per parameter its constant (editable) or its source.
  void Refresh(const TransformFields& fields);
  std::optional<PageProblem> Store(TransformFields& fields) const;
  QLineEdit* ConstantEdit(int i) const { return constants_[static_cast<std::size_t>(i)]; }

 private:
  struct Limit {
    QCheckBox* on;
    NumberField* min;
    NumberField* max;
  };
  Limit AddLimit(QGridLayout* grid, int row, const QString& name);
  static LimitCheck* Field(TransformFields& fields, int i);

  QLineEdit* x_;
  QLineEdit* y_;
  std::array<QLineEdit*, 4> constants_{};
  std::array<std::string, 4> constantTexts_{};  // the typed texts of the constants
  std::array<bool, 4> isConstant_{};
  std::array<Limit, 4> limits_{};  // x, y, u, v
};

// "Series": the look, title and visibility of the new series.
class CTranPageLine : public QWidget {
  Q_OBJECT

 public:
  explicit CTranPageLine(QWidget* parent = nullptr);
  void Load(const TransformFields& fields, int pointCount);
  void Store(TransformFields& fields) const;
  void ShowTitle(const QString& title);
  QLineEdit* TitleEdit() const { return title_->Edit(); }

 signals:
  // The "Formula" button.
  void TitleFromFormulasRequested();

 private:
  QComboBox* colour_;
  QComboBox* shape_;
  QSpinBox* radius_;
  QLineEdit* aspect_;
  FormulaNameRow* title_;
  QCheckBox* visible_;
  QLabel* count_;
};

class CTranSheet : public PropertySheet {
  Q_OBJECT

 public:
  // The points are copied; `look` gives the new series' first look.
  CTranSheet(CMainDoc& document, std::vector<DotValue> points, const TransformLook& look,
             QWidget* parent = nullptr);
  ~CTranSheet() override;

  TransformDriver& Driver() { return *driver_; }
  CTranPageFunc* FuncPage() const { return func_; }
  CTranPagePara* ParaPage() const { return para_; }
  CTranPageLine* LinePage() const { return line_; }

 protected:
  bool ApplyChanges() override;

 private:
  bool StorePages();

  std::unique_ptr<TransformDriver> driver_;
  CTranPageFunc* func_;
  CTranPagePara* para_;
  CTranPageLine* line_;
};

// The sheet on the points, run modally; true when a series was made.
bool RunTransformSheet(CMainDoc& document, std::vector<DotValue> points, const TransformLook& look,
                       QWidget* parent);
// Commands 32796 and 32797: the points are gathered (41675 "There are no
// points in areas selected" when there are none), the sheet runs, and after
// 32796 the points inside the selected areas are selected again.
bool RunTransformCommand(CMainDoc& document, int command, const TransformLook& look,
                         QWidget* parent);

}  // namespace tracemont
