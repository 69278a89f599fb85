#include "approx/fit_core.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "approx/functions.h"
#include "approx/regression.h"

namespace tracemont {

int FitTarget::StoreConstant() {
  n_ = 0;
  params_[0] = 0.0;
  params_[2] = 0.0;
  params_[7] = valueDeviation_;
  params_.push_back(valueMean_);
  params_.push_back(valueDeviation_);
  return 1;
}

int FitTarget::StoreBlock(std::span<const double> block) {
  if (block.empty()) return StoreConstant();
  n_ = static_cast<int>(block.size()) - 1;
  params_[2] = n_;
  params_.insert(params_.end(), block.begin(), block.end());
  return 1;
}

FitData PrepareFitData(const std::vector<DotValue>& points, const std::vector<DotValue>& range,
                       bool filterByRange, int direction) {
  FitData data;
  PrepareFitData(points, range, filterByRange, direction, data);
  return data;
}

FitDataCollector::FitDataCollector(const std::vector<DotValue>& range, bool filterByRange,
                                   int direction, std::size_t capacity, FitData& out)
    : out_(out), filter_(filterByRange && range.size() >= 3), reversed_(direction == 1) {
  if (filter_) {
    low_ = range[0];
    high_ = range[2];
  }
  out_.u.resize(capacity);
  out_.v.resize(capacity);
}

void FitDataCollector::Finish() {
  out_.u.resize(kept_);
  out_.v.resize(kept_);
  out_.w.assign(kept_, 1.0);
}

void PrepareFitData(const std::vector<DotValue>& points, const std::vector<DotValue>& range,
                    bool filterByRange, int direction, FitData& out) {
  FitDataCollector collector(range, filterByRange, direction, points.size(), out);
  for (const DotValue& p : points) collector.Add(p.x, p.y);
  collector.Finish();
}

double RmsDeviation(const FitData& data, FuncParams& params) {
  const std::size_t count = data.Size();
  if (count == 0 || params.size() < kFuncHeaderSize) return 0.0;
  const std::size_t d = DirectionOf(params) == 1 ? 1 : 0;
  double& low = params[4 - d];
  double& high = params[6 - d];
  if (high < low) std::swap(low, high);
  // The vector's method is looked up once; the regression forms, the
  // common case on large point sets, evaluate without the dispatch.
  const bool regression = IsValidParams(params) && IsRegressionFamily(MethodOf(params));
  const std::optional<RegressionEvaluator> fast =
      regression ? std::optional<RegressionEvaluator>(params) : std::nullopt;
  // Other methods evaluate all points at once (one evaluator session for
  // the non-linear formula).
  std::vector<double> values;
  if (!fast) EvalFunctionMany(params, data.u, values);
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double value = fast ? (*fast)(data.u[i]) : values[i];
    const double e = value - data.v[i];
    sum += data.w[i] * e * e;
    if (data.v[i] < low) low = data.v[i];
    if (data.v[i] > high) high = data.v[i];
  }
  return std::sqrt(sum / static_cast<double>(count));
}

bool SolveLinear(int m, std::vector<double>& matrix, std::vector<double>& x) {
  if (m < 0) return false;
  const std::size_t rows = static_cast<std::size_t>(m) + 1;
  const std::size_t cols = rows + 1;
  if (matrix.size() != rows * cols) return false;
  x.assign(rows, 0.0);
  const auto at = [&](std::size_t r, std::size_t c) -> double& { return matrix[r * cols + c]; };
  for (std::size_t r = 0; r < rows; ++r) {
    // Normalise from the right-hand side back to the pivot, so the pivot is
    // divided last.
    const double pivot = at(r, r);
    for (std::size_t c = cols; c-- > r;) at(r, c) /= pivot;
    for (std::size_t i = r + 1; i < rows; ++i) {
      const double factor = at(i, r);
      for (std::size_t c = cols; c-- > 0;) at(i, c) -= factor * at(r, c);
    }
  }
  x[rows - 1] = at(rows - 1, rows);
  for (std::size_t i = rows - 1; i-- > 0;) {
    double sum = at(i, rows);
    for (std::size_t j = i + 1; j < rows; ++j) sum -= at(i, j) * x[j];
    x[i] = sum;
  }
  return true;
}

namespace {

// Sums of w t^k (k = 0..2n) and of w v t^k (k = 0..n) in one pass. The
// sizes are template arguments for the degrees the fitters use, so the
// loops unroll and stay in registers.
// Two doubles side by side (the compiler's vector extension): each lane is
// computed exactly as a scalar would be.
typedef double Pair __attribute__((vector_size(16)));

Pair LoadPair(const double* p) {
  Pair out;
  std::memcpy(&out, p, sizeof out);
  return out;
}

template <std::size_t kPowers, std::size_t kUnknowns>
void AccumulateFixed(double s, std::span<const double> u, std::span<const double> v,
                     std::span<const double> w, std::vector<double>& powerSums,
                     std::vector<double>& rhsSums) {
  // Four interleaved points, each lane with its own partial sums, keep the
  // multiplication chains of neighbouring points independent.
  Pair sumsA[kPowers] = {}, sumsB[kPowers] = {};
  Pair rhsA[kUnknowns] = {}, rhsB[kUnknowns] = {};
  const Pair scale = {s, s};
  const std::size_t count = u.size();
  const std::size_t whole = count - count % 4;
  for (std::size_t i = 0; i < whole; i += 4) {
    const Pair tA = LoadPair(&u[i]) / scale;
    const Pair tB = LoadPair(&u[i + 2]) / scale;
    const Pair vA = LoadPair(&v[i]);
    const Pair vB = LoadPair(&v[i + 2]);
    Pair weightedA = LoadPair(&w[i]);  // w t^k, by repeated multiplication
    Pair weightedB = LoadPair(&w[i + 2]);
    for (std::size_t k = 0; k < kPowers; ++k) {
      sumsA[k] += weightedA;
      sumsB[k] += weightedB;
      if (k < kUnknowns) {
        rhsA[k] += vA * weightedA;
        rhsB[k] += vB * weightedB;
      }
      weightedA *= tA;
      weightedB *= tB;
    }
  }
  powerSums.assign(kPowers, 0.0);
  rhsSums.assign(kUnknowns, 0.0);
  for (std::size_t k = 0; k < kPowers; ++k)
    powerSums[k] = sumsA[k][0] + sumsA[k][1] + sumsB[k][0] + sumsB[k][1];
  for (std::size_t k = 0; k < kUnknowns; ++k)
    rhsSums[k] = rhsA[k][0] + rhsA[k][1] + rhsB[k][0] + rhsB[k][1];
  for (std::size_t i = whole; i < count; ++i) {
    const double t = u[i] / s;
    const double vi = v[i];
    double weighted = w[i];
    for (std::size_t k = 0; k < kPowers; ++k) {
      powerSums[k] += weighted;
      if (k < kUnknowns) rhsSums[k] += vi * weighted;
      weighted *= t;
    }
  }
}

void AccumulateAny(double s, std::span<const double> u, std::span<const double> v,
                   std::span<const double> w, std::size_t unknowns,
                   std::vector<double>& powerSums, std::vector<double>& rhsSums) {
  powerSums.assign(2 * unknowns - 1, 0.0);
  rhsSums.assign(unknowns, 0.0);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const double t = u[i] / s;
    const double vi = v[i];
    double weighted = w[i];
    for (std::size_t k = 0; k < powerSums.size(); ++k) {
      powerSums[k] += weighted;
      if (k < unknowns) rhsSums[k] += vi * weighted;
      weighted *= t;
    }
  }
}

}  // namespace

bool FitPolynomial(double s, std::span<const double> u, std::span<const double> v,
                   std::span<const double> w, int n, std::vector<double>& coef) {
  coef.clear();
  if (n < 0 || u.size() != v.size() || u.size() != w.size()) return false;
  const std::size_t unknowns = static_cast<std::size_t>(n) + 1;
  // The matrix entry (r, c) is the sum of w t^(r + c): 2n + 1 power sums
  // and n + 1 right-hand sums, all from one pass over the points.
  std::vector<double> powerSums;
  std::vector<double> rhsSums;
  switch (n) {
    case 0: AccumulateFixed<1, 1>(s, u, v, w, powerSums, rhsSums); break;
    case 1: AccumulateFixed<3, 2>(s, u, v, w, powerSums, rhsSums); break;
    case 2: AccumulateFixed<5, 3>(s, u, v, w, powerSums, rhsSums); break;
    case 3: AccumulateFixed<7, 4>(s, u, v, w, powerSums, rhsSums); break;
    case 4: AccumulateFixed<9, 5>(s, u, v, w, powerSums, rhsSums); break;
    case 5: AccumulateFixed<11, 6>(s, u, v, w, powerSums, rhsSums); break;
    default: AccumulateAny(s, u, v, w, unknowns, powerSums, rhsSums); break;
  }
  std::vector<double> matrix(unknowns * (unknowns + 1));
  for (std::size_t r = 0; r < unknowns; ++r) {
    for (std::size_t c = 0; c < unknowns; ++c) matrix[r * (unknowns + 1) + c] = powerSums[r + c];
    matrix[r * (unknowns + 1) + unknowns] = rhsSums[r];
  }
  std::vector<double> x;
  SolveLinear(n, matrix, x);
  coef.resize(unknowns);
  double scale = 1.0;
  for (std::size_t k = 0; k < unknowns; ++k) {
    coef[k] = x[k] / scale;
    scale *= s;
  }
  return true;
}

namespace {

// The sums of the normal equations in t, in extended precision: sums of
// w t^k (k = 0 .. 2n) and of w v t^k (k = 0 .. n). The sizes are template
// arguments for the degrees the fitters use, so the loops unroll.
template <std::size_t kUnknowns>
void ExtendedSumsFixed(std::span<const double> u, std::span<const double> v,
                       std::span<const double> w, long double centre, long double half,
                       std::vector<long double>& powerSums, std::vector<long double>& rhsSums) {
  constexpr std::size_t kPowers = 2 * kUnknowns - 1;
  long double p[kPowers] = {};
  long double r[kUnknowns] = {};
  const long double inverse = 1.0L / half;
  for (std::size_t i = 0; i < u.size(); ++i) {
    const long double t = (u[i] - centre) * inverse;
    const long double vi = v[i];
    long double a = w[i];
    for (std::size_t k = 0; k < kPowers; ++k) {
      p[k] += a;
      if (k < kUnknowns) r[k] += vi * a;
      a *= t;
    }
  }
  powerSums.assign(p, p + kPowers);
  rhsSums.assign(r, r + kUnknowns);
}

void ExtendedSums(std::span<const double> u, std::span<const double> v, std::span<const double> w,
                  long double centre, long double half, std::size_t unknowns,
                  std::vector<long double>& powerSums, std::vector<long double>& rhsSums) {
  switch (unknowns) {
    case 1: return ExtendedSumsFixed<1>(u, v, w, centre, half, powerSums, rhsSums);
    case 2: return ExtendedSumsFixed<2>(u, v, w, centre, half, powerSums, rhsSums);
    case 3: return ExtendedSumsFixed<3>(u, v, w, centre, half, powerSums, rhsSums);
    case 4: return ExtendedSumsFixed<4>(u, v, w, centre, half, powerSums, rhsSums);
    case 5: return ExtendedSumsFixed<5>(u, v, w, centre, half, powerSums, rhsSums);
    case 6: return ExtendedSumsFixed<6>(u, v, w, centre, half, powerSums, rhsSums);
    default: break;
  }
  powerSums.assign(2 * unknowns - 1, 0.0L);
  rhsSums.assign(unknowns, 0.0L);
  for (std::size_t i = 0; i < u.size(); ++i) {
    const long double t = (u[i] - centre) / half;
    long double a = w[i];
    for (std::size_t k = 0; k < powerSums.size(); ++k) {
      powerSums[k] += a;
      if (k < unknowns) rhsSums[k] += static_cast<long double>(v[i]) * a;
      a *= t;
    }
  }
}

}  // namespace

bool FitPolynomialStable(std::span<const double> u, std::span<const double> v,
                         std::span<const double> w, int n, std::vector<double>& coef) {
  coef.clear();
  if (n < 0 || u.size() != v.size() || u.size() != w.size()) return false;
  const std::size_t unknowns = static_cast<std::size_t>(n) + 1;
  double lo = 0.0;
  double hi = 0.0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (i == 0 || u[i] < lo) lo = u[i];
    if (i == 0 || u[i] > hi) hi = u[i];
  }
  const long double centre = 0.5L * lo + 0.5L * hi;
  long double half = 0.5L * hi - 0.5L * lo;
  if (!(half > 0) || !std::isfinite(half)) half = 1.0L;

  std::vector<long double> powerSums, rhsSums;
  ExtendedSums(u, v, w, centre, half, unknowns, powerSums, rhsSums);
  // Cholesky factor L of the matrix M[r][c] = powerSums[r + c]; a pivot
  // that is rounding noise against its diagonal entry means dependent
  // columns (fewer distinct arguments than coefficients).
  std::vector<long double> chol(unknowns * unknowns, 0.0L);
  const auto at = [&](std::size_t r, std::size_t c) -> long double& { return chol[r * unknowns + c]; };
  bool singular = false;
  for (std::size_t c = 0; c < unknowns && !singular; ++c) {
    long double diagonal = powerSums[2 * c];
    for (std::size_t k = 0; k < c; ++k) diagonal -= at(c, k) * at(c, k);
    if (!(diagonal > 1e-15L * powerSums[2 * c])) {
      singular = true;
      break;
    }
    at(c, c) = std::sqrt(diagonal);
    for (std::size_t r = c + 1; r < unknowns; ++r) {
      long double sum = powerSums[r + c];
      for (std::size_t k = 0; k < c; ++k) sum -= at(r, k) * at(c, k);
      at(r, c) = sum / at(c, c);
    }
  }
  if (singular) {
    coef.assign(unknowns, std::numeric_limits<double>::quiet_NaN());
    return true;
  }
  // L y = rhs, then L' b = y.
  std::vector<long double> b(unknowns, 0.0L);
  for (std::size_t r = 0; r < unknowns; ++r) {
    long double sum = rhsSums[r];
    for (std::size_t k = 0; k < r; ++k) sum -= at(r, k) * b[k];
    b[r] = sum / at(r, r);
  }
  for (std::size_t r = unknowns; r-- > 0;) {
    long double sum = b[r];
    for (std::size_t k = r + 1; k < unknowns; ++k) sum -= at(k, r) * b[k];
    b[r] = sum / at(r, r);
  }
  // sum b_k ((u - centre) / half)^k: first the powers of (u - centre), then
  // the shift to powers of u (a Taylor shift by -centre).
  long double scale = 1.0L;
  for (std::size_t k = 0; k < unknowns; ++k) {
    b[k] /= scale;
    scale *= half;
  }
  for (std::size_t i = 0; i + 1 < unknowns; ++i)
    for (std::size_t j = unknowns - 1; j-- > i;) b[j] -= centre * b[j + 1];
  coef.resize(unknowns);
  for (std::size_t k = 0; k < unknowns; ++k) coef[k] = static_cast<double>(b[k]);
  return true;
}

LineFit RegressLine(const LineSums& sums) {
  const double s3 = sums.s1;
  const double det = sums.s4 * sums.s0 - s3 * sums.s1;
  if (det != 0.0)
    return {(sums.s4 * sums.s2 - sums.s1 * sums.s5) / det, (sums.s0 * sums.s5 - s3 * sums.s2) / det};
  return {sums.s0 != 0.0 ? sums.s2 / sums.s0 : 0.0, 0.0};
}

}  // namespace tracemont
