// CFormulaSheet, "Build function on formula": the pages Formula,
// Parameters and Line over a FormulaSheetDriver, which checks the texts
// and builds the function. Opened by "Formula..." for a new function and
// from a formula function's panel to edit it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "formula/driver/formula_sheet_driver.h"
#include "formula/ui/formula_insert.h"
#include "formula/ui/property_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tracemont {

class CMainDoc;
class FormulaNameRow;
class FormulaPair;
class NumberField;

// A field a page cannot take over, and why.
struct PageProblem {
  QWidget* field;
  QString message;
};

// "Formula": X(u), Y(u), the insert buttons and the range of u.
class CFormPageFunc : public QWidget {
  Q_OBJECT

 public:
  explicit CFormPageFunc(QWidget* parent = nullptr);
  void Load(const FormulaCurve& curve);
  std::optional<PageProblem> Store(FormulaCurve& curve) const;
  void ShowRange(double uMin, double uMax);
  FormulaPair* Formulas() const { return formulas_; }

 signals:
  // "Range of X" (0) or "Range of Y" (1).
  void AxisRangeRequested(int axis);

 private:
  FormulaPair* formulas_;
  NumberField* uMin_;
  NumberField* uMax_;
};

// "Parameters": the family of v.
class CFormPagePara : public QWidget {
  Q_OBJECT

 public:
  explicit CFormPagePara(QWidget* parent = nullptr);
  void Load(const FormulaCurve& curve);
  std::optional<PageProblem> Store(FormulaCurve& curve) const;
  // The copies of the two texts.
  void ShowTexts(const QString& x, const QString& y);

 private:
  QLineEdit* x_;
  QLineEdit* y_;
  QCheckBox* useV_;
  NumberField* vMin_;
  NumberField* vMax_;
  NumberField* vStep_;
};

// "Line": colour, width, name and visibility.
class CFormPageLine : public QWidget {
  Q_OBJECT

 public:
  explicit CFormPageLine(QWidget* parent = nullptr);
  void Load(const FormulaLine& line);
  void Store(FormulaLine& line) const;
  void ShowName(const QString& name);
  QLineEdit* NameEdit() const { return name_->Edit(); }

 signals:
  // The "Formula" button.
  void NameFromFormulasRequested();

 private:
  QComboBox* colour_;
  QSpinBox* width_;
  FormulaNameRow* name_;
  QCheckBox* visible_;
  FormulaLine loaded_;  // a colour that is none of the six stays as it was
};

class CFormulaSheet : public PropertySheet {
  Q_OBJECT

 public:
  // A new function drawn in `colourCommand` (functionId 0), or the formula
  // function with `functionId` to edit.
  CFormulaSheet(CMainDoc& document, std::uint32_t functionId, int colourCommand,
                QWidget* parent = nullptr);
  ~CFormulaSheet() override;

  FormulaSheetDriver& Driver() { return *driver_; }
  CFormPageFunc* FuncPage() const { return func_; }
  CFormPagePara* ParaPage() const { return para_; }
  CFormPageLine* LinePage() const { return line_; }

 protected:
  bool ApplyChanges() override;

 private:
  // Takes every page's fields into the driver; false, the page with the
  // field shown and the user told, when one cannot be taken.
  bool StorePages();

  std::unique_ptr<FormulaSheetDriver> driver_;
  CFormPageFunc* func_;
  CFormPagePara* para_;
  CFormPageLine* line_;
};

// "Formula..." (33300): a new function on formula; or, with a functionId,
// the sheet editing that function. Runs modally. Returns the id of the
// function the sheet built last (0 when it built none).
std::uint32_t RunFormulaSheet(CMainDoc& document, std::uint32_t functionId, int colourCommand,
                              QWidget* parent);

}  // namespace tracemont
