/*
 * Builds the "Copy equation as" menu and carries out one copy. EquationMenu only reports the
 * chosen form through its callback; CopyEquation asks ExportEquation for the text and puts it on
 * the clipboard or explains why there is none.
 */
#include "approx/ui/equation_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>

namespace tracemont {

// The menu is owned by parent. Each action is named CopyAs_ plus the form's name, and its
// connection lives only as long as the menu.
QMenu* EquationMenu(QWidget* parent, std::function<void(EquationForm)> copy) {
  auto* menu = new QMenu(QObject::tr("Copy equation as"), parent);
  menu->setObjectName("EquationMenu");
  for (const EquationForm form : kEquationForms) {
    const std::string_view caption = EquationFormCaption(form);
    QAction* action =
        menu->addAction(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    action->setObjectName(QString("CopyAs_") + QString::fromUtf8(EquationFormName(form).data()));
    QObject::connect(action, &QAction::triggered, menu, [copy, form] { copy(form); });
  }
  return menu;
}

bool CopyEquation(QWidget* parent, const FuncParams& params, EquationForm form) {
  const EquationText equation = ExportEquation(params, form);
  if (!equation.ok) {
    // Nothing reaches the clipboard when the form has no equation; the message gives
    // ExportEquation's reason.
    QMessageBox::information(parent, QObject::tr("Tracemont"),
                             QObject::tr("No %1 equation: %2.")
                                 .arg(QString::fromUtf8(EquationFormCaption(form).data()),
                                      QString::fromStdString(equation.reason)));
    return false;
  }
  // Without a clipboard the text is dropped, yet true is still returned.
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromStdString(equation.text));
  return true;
}

}  // namespace tracemont
