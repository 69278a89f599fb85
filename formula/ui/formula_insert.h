// The pieces every formula dialog shares: an edit that turns typed letters
// into lower case, and the insert panel (the text buttons and the
// "Functions:" list with "Add").
#pragma once

#include <QLineEdit>
#include <QWidget>

class QComboBox;

namespace tracemont {

// A formula edit: typed and pasted letters become lower case. It does not
// cut what is pasted; the length is checked when the formula is used.
class FormulaEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit FormulaEdit(QWidget* parent = nullptr);
};

// Appends `piece` and a blank to the edit as the insert buttons do, then
// gives it the focus with the caret at the end. A formula that would grow
// past 255 characters is left as it is and the user is told why. Returns
// whether the text changed.
bool AppendToFormula(QLineEdit* edit, const QString& piece, QWidget* messageParent);

class FormulaInsertPanel : public QWidget {
  Q_OBJECT

 public:
  // `columns`: buttons per row.
  explicit FormulaInsertPanel(int columns, QWidget* parent = nullptr);
  QComboBox* FunctionList() const { return functions_; }

 signals:
  // A button was pressed: the text it appends (without the blank).
  void PieceChosen(const QString& piece);

 private:
  QComboBox* functions_;
};

// The two formula edits of a page, each after its label, and the insert
// panel below them. The insert buttons write to the edit that had the focus
// or was typed in last; the Y edit until then.
class FormulaPair : public QWidget {
  Q_OBJECT

 public:
  // `yFirst`: the Y edit is the upper one.
  FormulaPair(const QString& xLabel, const QString& yLabel, bool yFirst, QWidget* parent = nullptr);
  FormulaEdit* XEdit() const { return x_; }
  FormulaEdit* YEdit() const { return y_; }
  FormulaInsertPanel* InsertPanel() const { return insert_; }
  // Appends a piece to the insert target (AppendToFormula).
  void Insert(const QString& piece);
  // Shows both texts from their start.
  void ShowTexts(const QString& x, const QString& y);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormulaEdit* x_;
  FormulaEdit* y_;
  FormulaEdit* target_;
  FormulaInsertPanel* insert_;
};

// A name under its label with the "Formula" button beside it, which asks
// for the name "x=" X "; y=" Y ";".
class FormulaNameRow : public QWidget {
  Q_OBJECT

 public:
  FormulaNameRow(const QString& label, QWidget* parent = nullptr);
  QLineEdit* Edit() const { return edit_; }
  // Shows the name from its start.
  void ShowName(const QString& name);

 signals:
  void FormulaRequested();

 private:
  QLineEdit* edit_;
};

}  // namespace tracemont
