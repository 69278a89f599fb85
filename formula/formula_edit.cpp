/*
 * Holds what the formula-editing dialogs share: fixed button and function tables built once on
 * first use, the text of a parameter button, a length-checked append and the report that names
 * failed X and Y texts.
 */
#include "formula/formula_edit.h"

#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {

const std::vector<FormulaPiece>& FormulaInsertPieces() {
  // The "u^v" button appends only "^", and "sqr" appends "sqrt(u)".
  static const std::vector<FormulaPiece> pieces{
      {"+", "+"},        {"-", "-"},        {"*", "*"},         {"/", "/"},        {"u^v", "^"},
      {"u^2", "^2"},     {"pi", "pi"},      {"sqr", "sqrt(u)"}, {"exp", "exp(u)"}, {"ln", "ln(u)"},
      {"log", "log(u)"}, {"sin", "sin(u)"}, {"cos", "cos(u)"},  {"tan", "tan(u)"}};
  return pieces;
}

const std::vector<std::string>& FormulaFunctionEntries() {
  static const std::vector<std::string> entries{
      "abs(u)",      "acos(u)",        "asin(u)",     "atan(u)",     "besselj0(u)",
      "besselj1(u)", "besseljn(u, v)", "bessely0(u)", "bessely1(u)", "besselyn(u, v)",
      "beta(u, v)",  "cosh(u)",        "gamma(u)",    "int(u)",      "max(u, v)",
      "min(u, v)",   "normal(u, v)",   "pow(u,v)",    "sinh(u)",     "tanh(u)"};
  return entries;
}

std::string ParameterPiece(int index) {
  // Any index outside 0..3 gives an empty piece; index 2 gives " c".
  if (index < 0 || index > 3) return {};
  return std::string(" ") + static_cast<char>('a' + index);
}

std::string FormulaTooLongMessage() {
  return StrFormat("Formula longer than %zu characters", formula::kMaxEditedFormula);
}

std::optional<std::string> AppendFormulaPiece(const std::string& text, std::string_view piece) {
  // Returns the text as it is, without a length check, even when it is already too long.
  if (piece.empty()) return text;
  // The + 1 counts the blank appended after the piece.
  if (text.size() + piece.size() + 1 > formula::kMaxEditedFormula) return std::nullopt;
  std::string result = text;
  result.append(piece);
  result += ' ';
  return result;
}

std::string FormulaTitle(const std::string& xText, const std::string& yText) {
  return "x=" + xText + "; y=" + yText + ";";
}

std::string CheckStringsReport(const std::optional<std::string>& xError,
                               const std::optional<std::string>& yError) {
  if (!xError && !yError) return {};
  // The lead line comes from the string resources; each failed text adds a blank line before its
  // own message.
  std::string report = LoadStr(str::kCheckStrings) + "\n";
  if (xError) report += "\n" + *xError + " in X(u)";
  if (yError) report += "\n" + *yError + " in Y(u)";
  return report;
}

}  // namespace tracemont
