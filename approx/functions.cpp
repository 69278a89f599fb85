/*
 * Dispatches every operation on a stored function vector to its method's entry in one table. The
 * table is built on first use. Each public function looks up the entry through EntryOf, so an
 * invalid vector or an unknown method gets the default result: 0, an empty list or no drawing.
 * Optional slots of an entry (batch evaluation, sampling, pieces, decorations) fall back to the
 * point-by-point evaluator, even sampling or a single piece where they are absent.
 */
#include "approx/functions.h"

#include "approx/closed_spline.h"
#include "approx/ellipse.h"
#include "approx/fourier.h"
#include "approx/logistic.h"
#include "approx/neural.h"
#include "approx/nonlinear.h"
#include "approx/piece_linear.h"
#include "approx/plugin_method.h"
#include "approx/regression.h"
#include "approx/sections.h"
#include "formula/formula_function.h"

namespace tracemont {
namespace {

// Registration order follows the method families; each entry carries its own id, which Find looks
// up.
MethodTable BuildTable() {
  MethodTable table;
  for (const FunctionMethod& entry : RegressionMethods()) table.Register(entry);
  table.Register(PieceLinearMethod());
  table.Register(ClosedSplineMethod());
  table.Register(SectionsMethod());
  for (const FunctionMethod& entry : LogisticMethods()) table.Register(entry);
  table.Register(FourierMethod());
  for (const FunctionMethod& entry : NeuralMethods()) table.Register(entry);
  table.Register(PluginMethod());
  table.Register(NonLinearMethod());
  table.Register(EllipseMethod());
  table.Register(FormulaCurveMethod());
  return table;
}

// The entry of a valid vector's method; null otherwise.
const FunctionMethod* EntryOf(const FuncParams& p) {
  if (!IsValidParams(p)) return nullptr;
  // Find may also give null, for a method id that has no entry; every caller checks the result
  // before use.
  return FunctionMethods().Find(MethodOf(p));
}

}  // namespace

const MethodTable& FunctionMethods() {
  // A function-local static is initialised once, on the first call, and that initialisation is
  // thread-safe in C++11 and later.
  static const MethodTable table = BuildTable();
  return table;
}

double EvalFunction(const FuncParams& p, double u) {
  const FunctionMethod* m = EntryOf(p);
  return m && m->evaluate ? m->evaluate(p, u) : 0.0;
}

void EvalFunctionMany(const FuncParams& p, std::span<const double> us, std::vector<double>& out) {
  // The output is sized and zeroed before any early return, so an invalid vector still yields one
  // 0 per argument.
  out.assign(us.size(), 0.0);
  const FunctionMethod* m = EntryOf(p);
  if (!m || !m->evaluate) return;
  if (m->evaluateMany) {
    m->evaluateMany(p, us, out);
    return;
  }
  for (std::size_t i = 0; i < us.size(); ++i) out[i] = m->evaluate(p, us[i]);
}

bool IsPointwise(const FuncParams& p) {
  const FunctionMethod* m = EntryOf(p);
  return m && m->pointwise;
}

int DescribeFunction(const FuncParams& p, std::vector<std::string>& rows, int mode) {
  // The rows are emptied even when no method describes the vector.
  rows.clear();
  const FunctionMethod* m = EntryOf(p);
  return m && m->describe ? m->describe(p, rows, mode) : 0;
}

FunctionTexts Describe(const FuncParams& p) {
  std::vector<std::string> rows;
  FunctionTexts texts;
  // A count below 1 leaves `valid` false and both texts empty; otherwise row 1 becomes the
  // deviation only when the method produced it.
  if (DescribeFunction(p, rows, 1) < 1) return texts;
  texts.valid = true;
  texts.formula = rows[0];
  if (rows.size() > 1) texts.deviation = rows[1];
  return texts;
}

std::vector<CoefficientRow> DescribeCoefficients(const FuncParams& p) {
  std::vector<std::string> rows;
  DescribeFunction(p, rows, 0);
  std::vector<CoefficientRow> table;
  // Rows are read as (label, value) pairs; an odd last row is dropped, so 5 rows give 2
  // coefficient rows.
  for (std::size_t i = 0; i + 1 < rows.size(); i += 2) table.push_back({rows[i], rows[i + 1]});
  return table;
}

int SampleCurve(const FuncParams& p, const DotValue& a, const DotValue& c,
                std::vector<DotValue>& curve, int samples, bool straight, int subdivide,
                int centre) {
  curve.clear();
  const FunctionMethod* m = EntryOf(p);
  if (!m) return 0;
  // For direction 1 the argument runs along y, so the y coordinates of the corners bound the
  // sampling.
  const bool alongY = DirectionOf(p) == 1;
  SampleRequest request;
  request.ua = alongY ? a.y : a.x;
  request.ub = alongY ? c.y : c.x;
  request.samples = samples;
  request.straight = straight;
  request.subdivide = subdivide;
  request.centre = centre;
  if (m->sample) return m->sample(p, request, curve);
  return SampleEvenly(p, m->evaluate, request.ua, request.ub, samples, curve);
}

CurvePieceList CurvePieces(const FuncParams& p, std::size_t points) {
  if (points == 0) return {};
  const FunctionMethod* m = EntryOf(p);
  if (m && m->pieces) return m->pieces(p, points);
  // The default is one polyline covering all the points.
  return {{0, points}};
}

void DrawFunctionDecorations(Surface& surface, const FuncParams& p, const DecorationInput& input) {
  const FunctionMethod* m = EntryOf(p);
  if (m && m->decorate) m->decorate(surface, p, input);
}

}  // namespace tracemont
