// What every user of a stored function calls: its value, its texts, its
// curve and how the curve is drawn. Each operation checks the vector and
// hands over to the method's entry in the method table; the methods
// themselves live in their own files (regression, piece_linear, ...), the
// formula curves in formula/.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/dot_value.h"
#include "base/func_params.h"
#include "base/function_method.h"

namespace tracemont {

class Surface;

// Every method of the program, registered once on first use.
const MethodTable& FunctionMethods();

// Value of the function at argument u; 0 for an invalid vector or a method
// without a pointwise evaluator.
double EvalFunction(const FuncParams& p, double u);
// EvalFunction at every argument: out[i] for us[i] (`out` is resized).
// Methods with a batch evaluator (the non-linear formula: one session of the
// evaluator for all points) give the same values faster.
void EvalFunctionMany(const FuncParams& p, std::span<const double> us, std::vector<double>& out);
// Valid, and the method is evaluated point by point.
bool IsPointwise(const FuncParams& p);
// Text rows: mode 1 gives [formula, deviation]; mode 0 the (label, value)
// pairs of the coefficient table. The list is emptied first; returns the row
// count (0 for an invalid vector).
int DescribeFunction(const FuncParams& p, std::vector<std::string>& rows, int mode);

// The two texts every caller of a description wants.
struct FunctionTexts {
  bool valid = false;     // the method described the vector
  std::string formula;    // row 0 of mode 1
  std::string deviation;  // row 1 of mode 1 ("" when the method gives none)
};
FunctionTexts Describe(const FuncParams& p);

// One row of the coefficient table.
struct CoefficientRow {
  std::string label;
  std::string value;
};
// The coefficient table (mode 0 of the description) as rows.
std::vector<CoefficientRow> DescribeCoefficients(const FuncParams& p);

// Samples the curve between range corners a and c into `curve` (emptied
// first): S samples; `straight` lets a straight line use two samples;
// `subdivide` and `centre` select the piece-linear drawings. Returns the
// number of points (0 for an invalid vector).
int SampleCurve(const FuncParams& p, const DotValue& a, const DotValue& c,
                std::vector<DotValue>& curve, int samples, bool straight, int subdivide,
                int centre);

// How a sampled curve of `points` points is drawn: (first index, count)
// pieces, each one polyline. Families of formula curves give one piece per
// member, sections one per section; every other method one piece of the
// whole curve.
CurvePieceList CurvePieces(const FuncParams& p, std::size_t points);

// What the method draws besides its curve (the confidence ellipse's centre
// lines and axes); nothing for a vector that is not valid.
void DrawFunctionDecorations(Surface& surface, const FuncParams& p, const DecorationInput& input);

}  // namespace tracemont
