// The method table: one entry per method id, each saying how a stored
// function of that method is evaluated, described, sampled, cut into
// polylines and decorated. Every dispatcher (EvalFunction, DescribeFunction,
// SampleCurve, CurvePieces, the drawing of a function) reads its entry
// instead of switching on the id, so a method is added in one place: its
// own file provides the entry and approx/functions.cpp registers it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/colours.h"
#include "base/dot_value.h"
#include "base/func_params.h"
#include "base/geometry.h"

namespace tracemont {

class Surface;

// What SampleCurve asks of a sampler. The argument interval [ua, ub] is
// already taken along the function's argument (X of the range corners for
// direction 0, Y for direction 1).
struct SampleRequest {
  double ua = 0.0;
  double ub = 0.0;
  int samples = 0;        // S, the sample count
  bool straight = false;  // a straight line may be drawn with two samples
  int subdivide = 0;      // > 0: intermediate points inside each step (method 20)
  int centre = 0;         // "Lines on centers of steps" (method 20)
};

// Polylines of a sampled curve: (first index, count) pieces.
using CurvePieceList = std::vector<std::pair<std::size_t, std::size_t>>;

// What a method's decorations need from the function object that draws
// them: the mapping of values to plot units, the range corners, the curve
// already in plot units, and the object's options.
struct DecorationInput {
  std::function<Point(double x, double y)> toPlot;
  std::span<const DotValue> rangeCorners;
  std::span<const Point> curve;
  bool axes = false;    // the object's corridor flag
  int centreLines = 0;  // the object's sampler option
  Colour colour = 0;
};

struct FunctionMethod {
  int id = -1;
  // Evaluated point by point (the wizard's fits, the generic sampler and
  // the points of a function rely on `evaluate`).
  bool pointwise = false;
  // Value at argument u of a valid vector; null: 0 everywhere.
  double (*evaluate)(const FuncParams& p, double u) = nullptr;
  // out[i] = evaluate(p, us[i]) for every i, faster; null: `evaluate` point
  // by point. `out` is as long as `us`.
  void (*evaluateMany)(const FuncParams& p, std::span<const double> us,
                       std::span<double> out) = nullptr;
  // Text rows of a valid vector into `rows` (emptied by the dispatcher):
  // mode 1 [formula, deviation, ...], mode 0 the (label, value) pairs.
  // Returns the row count. Null: no rows.
  int (*describe)(const FuncParams& p, std::vector<std::string>& rows, int mode) = nullptr;
  // Curve points of a valid vector appended to the empty `curve`; returns
  // the point count. Null: S evenly spaced samples of `evaluate`.
  int (*sample)(const FuncParams& p, const SampleRequest& request,
                std::vector<DotValue>& curve) = nullptr;
  // How a sampled curve of `points` points is drawn; null: one polyline.
  CurvePieceList (*pieces)(const FuncParams& p, std::size_t points) = nullptr;
  // Drawn after the curve; null: nothing.
  void (*decorate)(Surface& surface, const FuncParams& p, const DecorationInput& input) = nullptr;
};

class MethodTable {
 public:
  // Adds the entry, replacing one of the same id. Ids outside
  // 0..method::kLargestId are ignored.
  void Register(const FunctionMethod& entry);
  // The entry of an id; null when none is registered.
  const FunctionMethod* Find(int id) const;

 private:
  std::array<std::optional<FunctionMethod>, method::kLargestId + 1> entries_;
};

// S samples u_k = ua + (ub - ua) k / (S - 1) of `evaluate` appended to
// `curve` as (X = u, Y = v) for direction 0 and (X = v, Y = u) for
// direction 1; one sample sits at ua. Returns the point count.
int SampleEvenly(const FuncParams& p, double (*evaluate)(const FuncParams&, double), double ua,
                 double ub, int samples, std::vector<DotValue>& curve);

// The numbered rows of a coefficient table (mode 0 of the descriptions):
// for each of `count` values its label, "%d" of firstLabel + i, and the value
// in "%4.4g". Appends to `rows`; returns its length.
int AppendCoefficientRows(std::vector<std::string>& rows, int firstLabel, const double* values,
                          std::size_t count);

}  // namespace tracemont
