// The written forms of a fitted function: exact texts where the syntax of a
// target is the point (signs, float literals, brackets, exponents), and the
// refusals. That each form computes the program's values is checked by
// running them (tests/e2e/cli_equations.sh: python3, and gnuplot when
// installed).
#include "approx/equation_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tracemont {
namespace {

std::string Text(const FuncParams& p, EquationForm form) {
  const EquationText e = ExportEquation(p, form);
  return e.ok ? e.text : "refused: " + e.reason;
}

// y = 1.5 + 2x - 0.25x^2 fitted over [0, 4].
const FuncParams kParabola{0, 0, 2, 0, 0, 4, 8, 0, 0, 0, 1.5, 2, -0.25, 0};

TEST(EquationExport, EachFormWritesThePolynomialInItsSyntax) {
  struct Case {
    EquationForm form;
    const char* text;
  };
  const Case cases[] = {
      {EquationForm::kPython,
       "import numpy as np\n\ndef f(x):\n    return 1.5 + 2.0*x - 0.25*x**2\n"},
      {EquationForm::kGnuplot, "f(x) = 1.5 + 2.0*x - 0.25*x**2"},
      {EquationForm::kSpreadsheet, "=1.5 + 2.0*A1 - 0.25*A1^2"},
      {EquationForm::kLatex, "y = 1.5 + 2 \\cdot x - 0.25 \\cdot x^{2}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(kParabola, c.form), c.text);
}

TEST(EquationExport, NumbersSignsAndArgumentsSurviveEveryTarget) {
  struct Case {
    FuncParams params;
    EquationForm form;
    const char* text;
  };
  const Case cases[] = {
      // 17 digits: 0.1 is written as the double it is.
      {{0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0.1, 3, 0},
       EquationForm::kGnuplot,
       "f(x) = 0.10000000000000001 + 3.0*x"},
      // A leading negative term; the spreadsheet brackets a power under a
      // sign (-A1^2 would be (-A1)^2 there).
      {{0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, -2, 0}, EquationForm::kSpreadsheet, "=-(2.0*A1^2)"},
      {{0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, -2, 0},
       EquationForm::kPython,
       "import numpy as np\n\ndef f(x):\n    return -(2.0*x**2)\n"},
      // X = f(Y): the argument is y.
      {{0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1, 2, 0}, EquationForm::kLatex, "x = 1 + 2 \\cdot y"},
      // Exponents in LaTeX as powers of ten.
      {{0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1.5e-5, 1e20, 0},
       EquationForm::kLatex,
       "y = 1.5 \\times 10^{-5} + 10^{20} \\cdot x"},
      // Power form: exp of the polynomial in ln x; hyperbolic: a_k / x^k.
      {{6, 0, 1, 1, 1, 5, 5, 0, 0, 0, 0.5, 0.7, 0},
       EquationForm::kPython,
       "import numpy as np\n\ndef f(x):\n    return np.exp(0.5 + 0.69999999999999996*np.log(x))\n"},
      {{2, 0, 2, 1, 1, 5, 5, 0, 0, 0, 1, -2, 3, 0},
       EquationForm::kGnuplot,
       "f(x) = 1.0 - 2.0/x + 3.0/x**2"},
      // A constant answers an array with an array.
      {{0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 2.5, 0},
       EquationForm::kPython,
       "import numpy as np\n\ndef f(x):\n    return np.full(np.shape(x), 2.5)\n"},
      // Logistic, first form: vmin + (vmax - vmin) / (exp(a0 + a1 x) + 1).
      {{50, 0, 9, 0, 1, 10, 5, 0, 0, 0, 20, 0, 10, 1, 5, 0, 2, -0.5, 0, 0},
       EquationForm::kSpreadsheet,
       "=1.0 + 4.0/(EXP(2.0 - 0.5*A1) + 1.0)"},
      // Three steps over [0, 3]: the level of trunc((x - 0) / 3 * 3).
      {{20, 0, 3, 0, 0, 3, 9, 0, 0, 0, 4, 6, 9, 0},
       EquationForm::kGnuplot,
       "f(x) = ((x - 0.0)/3.0*3.0 < 1 ? 4.0 : ((x - 0.0)/3.0*3.0 < 2 ? 6.0 : 9.0))"},
      {{20, 0, 3, 0, 0, 3, 9, 0, 0, 0, 4, 6, 9, 0},
       EquationForm::kLatex,
       "y = \\begin{cases} 4 & x < 1 \\\\ 6 & 1 \\leq x < 2 \\\\ 9 & x \\geq 2 \\end{cases}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.params, c.form), c.text);
}

TEST(EquationExport, TheNonLinearFormulaIsRebuiltWithItsFittedParameters) {
  // Method 90: "u" and "a*exp(-b*x)+c%2" packed, then the record with
  // a = 2, b = 0.5, c = 7.
  FuncParams p{90, 0, 0, 0, 0, 1, 1, 0, 0, 0};
  const auto pack = [&](const std::string& text) {
    p.push_back(static_cast<double>(text.size()));
    for (const char ch : text) p.push_back(ch);
  };
  pack("u");
  pack("a*exp(-b*x)+c%2");
  const double record[18] = {3, 0, 1, 1, 1e-4, 300, 5, 0, 0, 0, 4, 2, 0.5, 7, 0, 0.1, 0, 0};
  p.insert(p.end(), std::begin(record), std::end(record));
  p[2] = static_cast<double>(p.size() - 11);
  p.push_back(0.1);
  EXPECT_EQ(
      Text(p, EquationForm::kPython),
      "import numpy as np\n\ndef f(x):\n    return 2.0*np.exp(-(0.5*x)) + np.fmod(7.0, 2.0)\n");
  // The spreadsheet's MOD takes the divisor's sign: the remainder is written out.
  EXPECT_EQ(Text(p, EquationForm::kSpreadsheet),
            "=2.0*EXP(-(0.5*A1)) + (7.0 - 2.0*TRUNC(7.0/2.0))");
}

TEST(EquationExport, FunctionsWithoutAFormulaAreRefusedWithTheReason) {
  const FuncParams spline{30, 0, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  EXPECT_EQ(Text(spline, EquationForm::kPython),
            "refused: the curve is not a formula of its argument");
  const FuncParams plugin{80, 0, 4, 0, 0, 1, 1, 0, 0, 0, 2, 'p', 1, 2, 0};
  EXPECT_EQ(Text(plugin, EquationForm::kGnuplot),
            "refused: the plug-in's function has no formula here");
  FuncParams broken = kParabola;
  broken[11] = std::nan("");
  EXPECT_EQ(Text(broken, EquationForm::kLatex), "refused: a coefficient is not a finite number");
  EXPECT_EQ(Text({0, 0, 5}, EquationForm::kPython), "refused: the function is not valid");
  // 300 steps: more than a spreadsheet's CHOOSE takes; the others still write it.
  FuncParams steps{20, 0, 300, 0, 0, 300, 1, 0, 0, 0};
  steps.resize(steps.size() + 301, 1.0);
  EXPECT_EQ(Text(steps, EquationForm::kSpreadsheet),
            "refused: a spreadsheet formula chooses among at most 254 steps");
  EXPECT_TRUE(ExportEquation(steps, EquationForm::kGnuplot).ok);
}

TEST(EquationExport, FormsAreNamedForTheCommandLine) {
  for (const EquationForm form : kEquationForms)
    EXPECT_EQ(EquationFormNamed(EquationFormName(form)), form);
  EXPECT_FALSE(EquationFormNamed("excel"));
}

}  // namespace
}  // namespace tracemont
