// What the dialogs that edit formula texts share: the insert buttons and the
// "Functions:" list, appending a piece within the length an edit holds, the
// "Formula" name made of two texts, and the report of the texts a check
// refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_syntax.h"

namespace tracemont {

// An insert button: its caption and the text it appends.
struct FormulaPiece {
  const char* caption;
  const char* text;
};

// "+", "-", "*", "/", "u^v", "u^2", "pi", "sqr", "exp", "ln", "log", "sin",
// "cos", "tan", in that order.
const std::vector<FormulaPiece>& FormulaInsertPieces();
// The sorted entries of the "Functions:" list ("abs(u)" .. "tanh(u)").
const std::vector<std::string>& FormulaFunctionEntries();
// The text a parameter button appends: " a" for parameter 0, ... " d" for 3.
std::string ParameterPiece(int index);

// "Formula longer than 255 characters".
std::string FormulaTooLongMessage();

// `text` with `piece` and one blank appended, as the insert buttons do;
// nothing when the result would hold more than formula::kMaxEditedFormula
// characters. An empty piece leaves the text as it is.
std::optional<std::string> AppendFormulaPiece(const std::string& text, std::string_view piece);

// "x=" X "; y=" Y ";": the name the "Formula" buttons give.
std::string FormulaTitle(const std::string& xText, const std::string& yText);

// "Check strings, please. Possible errors are:" and a line feed, then for
// each text that failed a line feed, its message and " in X(u)" or
// " in Y(u)". Empty when neither failed.
std::string CheckStringsReport(const std::optional<std::string>& xError,
                               const std::optional<std::string>& yError);

}  // namespace tracemont
