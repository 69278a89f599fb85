// "Copy as": the equation of a function on the clipboard in one of the forms
// of approx/equation_export.h, from the wizard, the function's panel and
// the view's context menu.
#pragma once

#include <QMenu>
#include <functional>

#include "approx/equation_export.h"

namespace tracemont {

// A menu with one action per form ("Python/numpy", "gnuplot", "Spreadsheet
// formula", "LaTeX"); choosing one calls `copy` with the form.
QMenu* EquationMenu(QWidget* parent, std::function<void(EquationForm)> copy);

// Puts the equation of `params` on the clipboard; without one, a message
// near `parent` says why. True when copied.
bool CopyEquation(QWidget* parent, const FuncParams& params, EquationForm form);

}  // namespace tracemont
