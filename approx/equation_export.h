// The equation of a fitted function written for another program: Python
// with numpy, gnuplot, a spreadsheet formula and LaTeX. Every number is
// written with 17 significant digits ("%.17g"), so the code forms compute
// what the program computes, operation for operation where the target has
// the same operation (the formula of the non-linear fit is rebuilt from its
// compiled form, the program's own gamma approximation included).
//
// What each form is:
//   python       "import numpy as np" (and scipy.special where needed) and
//                "def f(x):" returning the value for a number or an array
//   gnuplot      "f(x) = ..." (float literals throughout: 2.0, not 2)
//   spreadsheet  "=..." with the argument in cell A1 ("." as the decimal sign)
//   latex        "y = ..." for a math environment
// The argument is x for "Y = f(X)" and y for "X = f(Y)".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/func_params.h"

namespace tracemont {

enum class EquationForm { kPython, kGnuplot, kSpreadsheet, kLatex };

inline constexpr std::array<EquationForm, 4> kEquationForms = {
    EquationForm::kPython, EquationForm::kGnuplot, EquationForm::kSpreadsheet,
    EquationForm::kLatex};

// "python", "gnuplot", "spreadsheet", "latex": the names `tracemont-cli fit`
// takes and answers with.
std::string_view EquationFormName(EquationForm form);
std::optional<EquationForm> EquationFormNamed(std::string_view name);
// "Python/numpy", "gnuplot", "Spreadsheet formula", "LaTeX": menu captions.
std::string_view EquationFormCaption(EquationForm form);

struct EquationText {
  bool ok = false;
  std::string text;    // the equation when ok
  std::string reason;  // why there is none otherwise
};

// The equation of a stored function. None (with the reason) for methods
// whose curve is no formula of its argument (closed spline, sections,
// ellipse, formula curves), for a plug-in's function (its formula is the
// plug-in's own), for coefficients that are not finite numbers, a formula
// that does not read, and a spreadsheet formula of more than 254 steps.
EquationText ExportEquation(const FuncParams& p, EquationForm form);

}  // namespace tracemont
