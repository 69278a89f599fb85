#include "approx/fit_statistics.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "approx/fourier.h"
#include "approx/functions.h"
#include "approx/nonlinear.h"
#include "approx/regression.h"
#include "base/text.h"

namespace tracemont {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Columns whose part independent of the others is below this fraction of
// the largest (after scaling every column to unit length) are dependent:
// their parameters are not determined by the points.
constexpr double kRankTolerance = 1e-13;

// The covariance s² (JᵀJ)⁻¹ of a least-squares problem with m residuals and
// p parameters: J column by column (jacobian[j * m + i]), rss the residual
// sum of squares, s² = rss / (m - p). MINPACK's QR factorisation with
// column pivoting and its covariance (cminpack's qrfac and covar1), on the
// columns scaled to unit length. The p x p matrix; NaN rows and columns for
// parameters the points do not determine; nothing when m <= p.
std::optional<std::vector<double>> Covariance(std::vector<double> jacobian, std::size_t m,
                                              std::size_t p, double rss) {
  if (p == 0 || m <= p || jacobian.size() != m * p) return std::nullopt;
  std::vector<double> norms(p, 0.0);
  for (std::size_t j = 0; j < p; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < m; ++i) sum += jacobian[j * m + i] * jacobian[j * m + i];
    norms[j] = std::sqrt(sum);
    if (!(norms[j] > 0) || !std::isfinite(norms[j])) return std::vector<double>(p * p, kNaN);
    for (std::size_t i = 0; i < m; ++i) jacobian[j * m + i] /= norms[j];
  }
  const int rows = static_cast<int>(m);
  const int cols = static_cast<int>(p);
  std::vector<int> pivots(p, 0);
  std::vector<double> diagonal(p), norms2(p), work(std::max(p, m));
  qrfac(rows, cols, jacobian.data(), rows, 1, pivots.data(), cols, diagonal.data(), norms2.data(),
        work.data());
  for (std::size_t j = 0; j < p; ++j) jacobian[j * m + j] = diagonal[j];
  const int rank =
      covar1(rows, cols, rss, jacobian.data(), rows, pivots.data(), kRankTolerance, work.data());
  std::vector<double> cov(p * p);
  for (std::size_t r = 0; r < p; ++r)
    for (std::size_t c = 0; c < p; ++c)
      cov[r * p + c] = jacobian[c * m + r] / (norms[r] * norms[c]);
  // covar1 answers 0 for full rank, else the rank: the dependent columns
  // come back as zeros.
  if (rank != 0)
    for (std::size_t j = 0; j < p; ++j)
      if (cov[j * p + j] == 0.0)
        for (std::size_t k = 0; k < p; ++k) cov[j * p + k] = cov[k * p + j] = kNaN;
  return cov;
}

// The standard errors of `cov` (NaN for a missing matrix).
std::vector<double> ErrorsOf(const std::optional<std::vector<double>>& cov, std::size_t p) {
  std::vector<double> errors(p, kNaN);
  if (!cov) return errors;
  for (std::size_t j = 0; j < p; ++j) errors[j] = std::sqrt((*cov)[j * p + j]);
  return errors;
}

// --- the regression forms ---------------------------------------------------------------

// The polynomial is solved in t = (U - centre) / half, where its columns are
// far from dependent; its covariance there is carried to the coefficients
// of the powers of U by the (exact, linear) change of basis
// a_k = sum_j b_j C(j, k) (-centre)^(k - j) / half^j, in extended precision.
std::vector<double> RegressionErrors(const FuncParams& p, const FitData& data) {
  const int id = MethodOf(p);
  const std::size_t unknowns = static_cast<std::size_t>(std::max(StoredInt(p[2]), 0)) + 1;
  const std::size_t m = data.Size();
  std::vector<double> us(m), vs(m);
  double lo = 0.0, hi = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    us[i] = TransformArgument(id, data.u[i]);
    vs[i] = TransformValue(id, data.v[i]);
    if (i == 0 || us[i] < lo) lo = us[i];
    if (i == 0 || us[i] > hi) hi = us[i];
  }
  const long double centre = 0.5L * lo + 0.5L * hi;
  long double half = 0.5L * hi - 0.5L * lo;
  if (!(half > 0) || !std::isfinite(half)) half = 1.0L;
  const double* a = p.data() + kFuncHeaderSize;
  std::vector<double> jacobian(m * unknowns);
  double rss = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const double w = std::sqrt(data.w[i]);
    const long double t = (us[i] - centre) / half;
    long double power = 1.0L, tPower = 1.0L, fitted = 0.0L;
    for (std::size_t k = 0; k < unknowns; ++k) {
      fitted += a[k] * power;
      jacobian[k * m + i] = static_cast<double>(w * tPower);
      power *= us[i];
      tPower *= t;
    }
    const double r = static_cast<double>(vs[i] - fitted) * w;
    rss += r * r;
  }
  const auto covB = Covariance(std::move(jacobian), m, unknowns, rss);
  if (!covB) return std::vector<double>(unknowns, kNaN);
  // T[k][j] = C(j, k) (-centre)^(j - k) / half^j for j >= k.
  std::vector<long double> transform(unknowns * unknowns, 0.0L);
  for (std::size_t j = 0; j < unknowns; ++j) {
    long double binomial = 1.0L;  // C(j, k), k from j down
    long double shift = 1.0L;     // (-centre)^(j - k)
    const long double scale = std::pow(half, static_cast<long double>(j));
    for (std::size_t k = j + 1; k-- > 0;) {
      transform[k * unknowns + j] = binomial * shift / scale;
      binomial = binomial * static_cast<long double>(k) / static_cast<long double>(j - k + 1);
      shift *= -centre;
    }
  }
  std::vector<double> errors(unknowns);
  for (std::size_t k = 0; k < unknowns; ++k) {
    long double variance = 0.0L;
    for (std::size_t r = 0; r < unknowns; ++r)
      for (std::size_t c = 0; c < unknowns; ++c)
        variance +=
            transform[k * unknowns + r] * (*covB)[r * unknowns + c] * transform[k * unknowns + c];
    errors[k] = std::sqrt(static_cast<double>(variance));
  }
  return errors;
}

// --- the other linear problems --------------------------------------------------------------

// The line z = a0 + a1 t that the logistic forms fit to their linearised
// values (logistic.cpp), over the points it used.
std::vector<double> LogisticErrors(const FuncParams& p, const FitData& data) {
  const double* c = p.data() + kFuncHeaderSize;
  const double vmin = c[3], vmax = c[4];
  const bool second = c[5] == 1.0;
  std::vector<double> ts, zs;
  for (std::size_t i = 0; i < data.Size(); ++i) {
    const double u = data.u[i], v = data.v[i];
    if (second) {
      if (v > vmin) ts.push_back(std::exp(-u)), zs.push_back(std::log(v - vmin));
    } else if (vmin < v && v < vmax) {
      ts.push_back(u), zs.push_back(std::log((vmax - vmin) / (v - vmin) - 1.0));
    }
  }
  const std::size_t m = ts.size();
  std::vector<double> jacobian(2 * m);
  double rss = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    jacobian[i] = 1.0;
    jacobian[m + i] = ts[i];
    const double r = zs[i] - c[6] - c[7] * ts[i];
    rss += r * r;
  }
  return ErrorsOf(Covariance(std::move(jacobian), m, 2, rss), 2);
}

// The cosines and sines of the Fourier fit (fourier.cpp), basis 1, cos(j w u),
// sin(j w u).
std::vector<double> FourierErrors(const FuncParams& p, const FitData& data,
                                  const std::vector<double>& fitted) {
  const double* c = p.data() + kFuncHeaderSize;
  const std::size_t unknowns = 2 * static_cast<std::size_t>(StoredInt(c[5])) + 1;
  const double omega = 2 * kFivePlacePi / (c[2] - c[1]);
  const std::size_t m = data.Size();
  std::vector<double> jacobian(m * unknowns);
  double rss = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    for (std::size_t r = 0; r < unknowns; ++r) {
      const double j = static_cast<double>((r + 1) / 2);
      jacobian[r * m + i] = r == 0       ? 1.0
                            : r % 2 == 1 ? std::cos(j * omega * data.u[i])
                                         : std::sin(j * omega * data.u[i]);
    }
    const double e = data.v[i] - fitted[i];
    rss += e * e;
  }
  return ErrorsOf(Covariance(std::move(jacobian), m, unknowns, rss), unknowns);
}

// The formula's parameters: J = d f / d (a..d) at the solution.
void NonLinearEstimates(const FuncParams& p, const FitData& data, FitStatistics& out) {
  const auto record = ReadNonLinear(p);
  const auto jacobian = NonLinearJacobian(p, data.u);
  if (!record || !jacobian) return;
  const std::size_t m = data.Size();
  const std::size_t used = jacobian->parameters.size();
  double rss = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    const double e = data.v[i] - jacobian->values[i];
    rss += e * e;
  }
  const std::vector<double> errors = ErrorsOf(Covariance(jacobian->jacobian, m, used, rss), used);
  // The record follows the two packed texts.
  const std::size_t record0 =
      kFuncHeaderSize + 2 + record->argument.size() + record->formula.size();
  const char* names[] = {"a", "b", "c", "d"};
  for (std::size_t j = 0; j < used; ++j) {
    const std::size_t k = jacobian->parameters[j];
    out.estimates.push_back({names[k], record0 + 11 + k, record->params[k], errors[j]});
  }
  out.parameters = static_cast<int>(used);
  out.standardErrors = used > 0;
}

std::string ValueLetter(const FuncParams& p) { return DirectionOf(p) == 1 ? "X" : "Y"; }
std::string ArgumentLetter(const FuncParams& p) { return DirectionOf(p) == 1 ? "Y" : "X"; }

}  // namespace

FitStatistics ComputeFitStatistics(const FuncParams& params, const FitData& data) {
  FitStatistics out;
  if (!IsValidParams(params)) return out;
  const int id = MethodOf(params);
  if (!IsPointwise(params)) {
    out.note = "No residuals: the curve is not a function of " + ArgumentLetter(params) + ".";
    return out;
  }
  const std::size_t m = data.Size();
  if (m == 0) {
    out.note = "No points were fitted.";
    return out;
  }
  out.available = true;
  out.points = m;
  std::vector<double> fitted;
  EvalFunctionMany(params, data.u, fitted);
  double sumW = 0.0, mean = 0.0;
  for (std::size_t i = 0; i < m; ++i) {
    sumW += data.w[i];
    mean += data.w[i] * data.v[i];
  }
  mean /= sumW;
  double rss = 0.0, tss = 0.0;
  out.residuals.reserve(m);
  for (std::size_t i = 0; i < m; ++i) {
    const double e = data.v[i] - fitted[i];
    rss += data.w[i] * e * e;
    tss += data.w[i] * (data.v[i] - mean) * (data.v[i] - mean);
    out.residuals.push_back({data.u[i], data.v[i], fitted[i]});
  }
  out.residualSumOfSquares = rss;
  out.rSquared = tss > 0 ? 1.0 - rss / tss : kNaN;

  const double* block = params.data() + kFuncHeaderSize;
  const auto estimates = [&](std::vector<std::string> names, std::vector<std::size_t> at,
                             const std::vector<double>& errors) {
    for (std::size_t k = 0; k < names.size(); ++k)
      out.estimates.push_back({names[k], kFuncHeaderSize + at[k], block[at[k]], errors[k]});
    out.parameters = static_cast<int>(names.size());
    out.standardErrors = true;
  };
  const int n = StoredInt(params[2]);
  // Blocks too short for their method (vectors not made by a fit) give R²
  // and nothing more, as their evaluators give 0.
  const bool logistic = id == method::kLogistic1 || id == method::kLogistic2;
  const bool neural = id == method::kNeural1 || id == method::kNeural2;
  const int harmonics = id == method::kFourier && n >= 6 ? StoredInt(block[5]) : -1;
  const bool shortBlock = (logistic && n < 7) || (neural && n < 16) ||
                          (id == method::kFourier && (harmonics < 0 || 6 + 2LL * harmonics > n));
  if (shortBlock) {
    out.note = "The function's block is too short for its method.";
  } else if (IsRegressionFamily(id)) {
    std::vector<std::string> names;
    std::vector<std::size_t> at;
    for (int k = 0; k <= std::max(n, 0); ++k) {
      names.push_back("a" + std::to_string(k));
      at.push_back(static_cast<std::size_t>(k));
    }
    estimates(names, at, RegressionErrors(params, data));
    if (FitsLogOfValue(id))
      out.note = "Standard errors from the fit of ln(" + ValueLetter(params) + ").";
  } else if (logistic) {
    estimates({"a0", "a1"}, {6, 7}, LogisticErrors(params, data));
    out.note = "Standard errors of a0 and a1 from the line fitted to the linearised values.";
  } else if (id == method::kFourier) {
    const int k = harmonics;
    std::vector<std::string> names{"a0"};
    std::vector<std::size_t> at{6};
    for (int j = 1; j <= k; ++j) {
      names.push_back("cos" + std::to_string(j));
      at.push_back(static_cast<std::size_t>(5 + 2 * j));
      names.push_back("sin" + std::to_string(j));
      at.push_back(static_cast<std::size_t>(6 + 2 * j));
    }
    estimates(names, at, FourierErrors(params, data, fitted));
  } else if (id == method::kNonLinear) {
    out.parameters = 0;
    NonLinearEstimates(params, data, out);
  } else if (id == method::kPieceLinear) {
    out.parameters = std::max(n, 0);
    out.note = "No standard errors: the step levels are local means of the points.";
  } else if (neural) {
    out.parameters = 3 * StoredInt(block[15]);
    out.note = "No standard errors: the network's weights are not determined one by one.";
  } else if (id == method::kPlugin) {
    out.note =
        "No standard errors or degrees of freedom: the plug-in does not say how many "
        "parameters it fits.";
  }
  if (out.parameters >= 0) {
    out.degreesOfFreedom = static_cast<int>(m) - out.parameters;
    const double dof = out.degreesOfFreedom;
    out.residualStandardError = dof > 0 ? std::sqrt(rss / dof) : kNaN;
    out.adjustedRSquared =
        dof > 0 ? 1.0 - (1.0 - out.rSquared) * (static_cast<double>(m) - 1.0) / dof : kNaN;
  } else {
    out.residualStandardError = kNaN;
    out.adjustedRSquared = kNaN;
  }
  return out;
}

double StandardErrorAt(const FitStatistics& stats, std::size_t index) {
  if (!stats.standardErrors) return kNaN;
  for (const ParameterEstimate& e : stats.estimates)
    if (e.index == index) return e.standardError;
  return kNaN;
}

std::vector<std::string> StatisticsLines(const FitStatistics& stats) {
  std::vector<std::string> lines;
  if (stats.available) {
    const auto number = [](double v) {
      return std::isfinite(v) ? StrFormat("%.6g", v) : std::string("-");
    };
    std::string r2 = "R\xC2\xB2 = " + number(stats.rSquared);
    if (std::isfinite(stats.adjustedRSquared))
      r2 += " (adjusted " + number(stats.adjustedRSquared) + ")";
    lines.push_back(r2);
    if (stats.degreesOfFreedom > 0)
      lines.push_back("Residual standard error " + number(stats.residualStandardError) + " on " +
                      std::to_string(stats.degreesOfFreedom) + " degrees of freedom");
    else if (stats.degreesOfFreedom >= 0)
      lines.push_back("No residual standard error: " + std::to_string(stats.points) +
                      " points for " + std::to_string(stats.parameters) + " parameters");
  }
  if (!stats.note.empty()) lines.push_back(stats.note);
  return lines;
}

}  // namespace tracemont
