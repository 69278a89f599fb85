// The classic minimiser's objective exactly as it ran before the formula was
// evaluated in one session for all points: one evaluator call per point.
// The yardstick of the batch evaluation, for the tests (same iterates) and
// the benchmarks (cost per iteration).
#pragma once

#include <span>
#include <string>
#include <utility>

#include "approx/minimizer.h"
#include "formula/formula_calc.h"

namespace tracemont::testdata {

class PointByPointFit : public CMinimizer {
 public:
  explicit PointByPointFit(std::string text) : formula(std::move(text)) {}

  double Objective(std::span<const double> p) override {
    const CFormulaCalc::Params params{p[0], p[1], p[2], p[3]};
    double sum = 0.0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      double f = 0.0;
      if (!CFormulaCalc::Instance().CalcWithParams(formula, &params, arguments[i], f)) f = 0.0;
      const double e = values[i] - f;
      sum += e * e;
    }
    return sum;
  }

  std::string formula;
};

}  // namespace tracemont::testdata
