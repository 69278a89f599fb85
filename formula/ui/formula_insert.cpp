/*
 * Builds the formula widgets that the dialogs share: an edit that lowers its own typed text, a
 * panel of buttons and a function list that emit text pieces, a pair of edits, and a name row
 * whose button only relays its click. A piece travels from a panel button through PieceChosen to
 * FormulaPair::Insert and then to AppendToFormula. AppendToFormula grows the target edit with
 * AppendFormulaPiece, or warns when that call gives no result. The pair's target_ is its only
 * changing state, and both focus events and typing update it.
 */
#include "formula/ui/formula_insert.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "formula/formula_edit.h"

namespace tracemont {

FormulaEdit::FormulaEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString lower = text.toLower();
    // When the text is already lower case nothing is done, so ordinary typing never goes through
    // setText.
    if (lower == text) return;
    // setText moves the caret to the end, so the position is saved here and put back afterward.
    const int caret = cursorPosition();
    // A programmatic setText does not emit textEdited, so this handler does not run again on its
    // own change.
    setText(lower);
    setCursorPosition(caret);
  });
}

bool AppendToFormula(QLineEdit* edit, const QString& piece, QWidget* messageParent) {
  const auto grown = AppendFormulaPiece(edit->text().toStdString(), piece.toStdString());
  // An empty result means the longer text was refused, and the edit is left untouched.
  if (!grown) {
    QMessageBox::warning(
        messageParent, QObject::tr("Formula"),
        QObject::tr("%1: \"%2\" is not added.")
            .arg(QString::fromStdString(FormulaTooLongMessage()), piece.trimmed()));
    return false;
  }
  edit->setText(QString::fromStdString(*grown));
  edit->setFocus();
  // The caret goes to the end so that the next piece or keystroke continues after the added text.
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
  return true;
}

FormulaInsertPanel::FormulaInsertPanel(int columns, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new QGridLayout;
  int at = 0;
  // The buttons fill the grid row by row. With 7 columns, the eighth button (at = 7) lands in row
  // 1, column 0.
  const auto add = [&](const QString& caption, const QString& piece) {
    auto* button = new QPushButton(caption, this);
    button->setMaximumWidth(48);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);  // the formula edit keeps the focus
    // `piece` is captured by value, so each button emits its own text.
    connect(button, &QPushButton::clicked, this, [this, piece] { emit PieceChosen(piece); });
    grid->addWidget(button, at / columns, at % columns);
    ++at;
  };
  for (const FormulaPiece& p : FormulaInsertPieces()) add(p.caption, p.text);
  layout->addLayout(grid);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(tr("Functions:"), this));
  functions_ = new QComboBox(this);
  functions_->setObjectName("FunctionList");
  for (const std::string& entry : FormulaFunctionEntries())
    functions_->addItem(QString::fromStdString(entry));
  functions_->setCurrentIndex(0);
  row->addWidget(functions_, 1);
  auto* addButton = new QPushButton(tr("Add"), this);
  addButton->setObjectName("AddFunction");
  addButton->setAutoDefault(false);
  addButton->setFocusPolicy(Qt::NoFocus);
  connect(addButton, &QPushButton::clicked, this,
          [this] { emit PieceChosen(functions_->currentText().left(79)); });
  row->addWidget(addButton);
  layout->addLayout(row);
}

FormulaPair::FormulaPair(const QString& xLabel, const QString& yLabel, bool yFirst, QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QFormLayout;
  x_ = new FormulaEdit(this);
  x_->setObjectName("FormulaX");
  y_ = new FormulaEdit(this);
  y_->setObjectName("FormulaY");
  if (yFirst) texts->addRow(yLabel, y_);
  texts->addRow(xLabel, x_);
  if (!yFirst) texts->addRow(yLabel, y_);
  layout->addLayout(texts);
  // Until one edit gets the focus or is typed in, pieces go to the Y edit.
  target_ = y_;
  for (FormulaEdit* edit : {x_, y_}) {
    // The event filter lets a focus change alone retarget the panel; the textEdited connection
    // below covers typing.
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { target_ = edit; });
  }
  insert_ = new FormulaInsertPanel(7, this);
  connect(insert_, &FormulaInsertPanel::PieceChosen, this, &FormulaPair::Insert);
  layout->addWidget(insert_);
}

void FormulaPair::Insert(const QString& piece) { AppendToFormula(target_, piece, this); }

void FormulaPair::ShowTexts(const QString& x, const QString& y) {
  x_->setText(x);
  x_->setCursorPosition(0);
  y_->setText(y);
  y_->setCursorPosition(0);
}

bool FormulaPair::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == x_ || watched == y_))
    target_ = static_cast<FormulaEdit*>(watched);
  // The filter only watches: the event goes on to the base handler unchanged.
  return QWidget::eventFilter(watched, event);
}

FormulaNameRow::FormulaNameRow(const QString& label, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(label, this));
  auto* row = new QHBoxLayout;
  edit_ = new QLineEdit(this);
  edit_->setObjectName("Name");
  auto* formula = new QPushButton(tr("Formula"), this);
  formula->setObjectName("NameFromFormulas");
  formula->setAutoDefault(false);
  connect(formula, &QPushButton::clicked, this, &FormulaNameRow::FormulaRequested);
  row->addWidget(edit_, 1);
  row->addWidget(formula);
  layout->addLayout(row);
}

void FormulaNameRow::ShowName(const QString& name) {
  edit_->setText(name);
  edit_->setCursorPosition(0);
}

}  // namespace tracemont
