/*
 * Fits and evaluates five regression forms, each as a polynomial in a transformed argument,
 * optionally fitting the logarithm of the value. Hyperbolic uses 1/u, logarithmic and power use ln
 * u, and power and exponential fit ln v. FilterRegressionPoints drops points near where these
 * transforms break down. FitRegression caps the degree and stores the coefficients.
 * RegressionEvaluator undoes the transforms, clamping u near zero with a margin derived from the
 * stored range. DescribeRegression writes the formula, BestRegressionForm picks the form with the
 * least deviation, and RegressionMethods puts them into the method table.
 */
#include "approx/regression.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace tracemont {
namespace {

bool LogArgument(int id) { return id == method::kLogarithmic || id == method::kPower; }
bool LogValue(int id) { return id == method::kPower || id == method::kExponential; }

}  // namespace

bool FitsLogOfValue(int id) { return LogValue(id); }

double TransformArgument(int id, double u) {
  // A zero argument maps to 0 instead of dividing or taking ln 0; a negative u gives NaN from
  // std::log.
  if (id == method::kHyperbolic) return u == 0.0 ? 0.0 : 1.0 / u;
  if (LogArgument(id)) return u == 0.0 ? 0.0 : std::log(u);
  return u;
}

double TransformValue(int id, double v) {
  if (LogValue(id)) return v == 0.0 ? 0.0 : std::log(v);
  return v;
}

bool IsRegressionFamily(int id) {
  return id == method::kPolynomial || id == method::kHyperbolic || id == method::kLogarithmic ||
         id == method::kPower || id == method::kExponential;
}

// The margins are 20% of each range width. For a range 0..10, du = 2: hyperbolic drops -2 < u < 2,
// logarithmic drops u < 2, power also drops v < dv, and exponential drops only v < dv.
void FilterRegressionPoints(int id, const FitRange& range, FitData& data) {
  const double du = 0.2 * (range.umax - range.umin);
  const double dv = 0.2 * (range.vmax - range.vmin);
  switch (id) {
    case method::kHyperbolic:
      data.Filter([&](std::size_t i) {
        const double u = data.u[i];
        return !((-du < u && u <= 0) || (0 <= u && u < du));
      });
      break;
    case method::kLogarithmic:
      data.Filter([&](std::size_t i) { return !(data.u[i] < du); });
      break;
    case method::kPower:
      data.Filter([&](std::size_t i) { return !(data.u[i] < du || data.v[i] < dv); });
      break;
    case method::kExponential:
      data.Filter([&](std::size_t i) { return !(data.v[i] < dv); });
      break;
    default:
      break;
  }
}

int FitRegression(int id, FitTarget& target, const FitRange& range, const FitData& data) {
  const std::size_t count = data.Size();
  const double s = std::fabs(range.umax - range.umin);
  if (!(s > 0) || count == 0) return target.StoreConstant();
  // The degree is capped at count - 1 and at CoefficientLimit - 1, then written back. For example,
  // N = 5 with 3 points gives n = 2, and a single point gives n = 0, which is the constant. The
  // comparison uses long long so that count - 1 cannot wrap.
  int n = target.N();
  if (static_cast<long long>(n) > static_cast<long long>(count) - 1)
    n = static_cast<int>(count) - 1;
  if (n > target.CoefficientLimit() - 1) n = target.CoefficientLimit() - 1;
  target.SetN(n);
  if (n <= 0) return target.StoreConstant();

  std::vector<double> coef;
  if (id == method::kPolynomial) {
    FitPolynomialStable(data.u, data.v, data.w, n, coef);
  } else {
    std::vector<double> u(count);
    std::vector<double> v(count);
    double lo = 0.0;
    double hi = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      u[i] = TransformArgument(id, data.u[i]);
      v[i] = TransformValue(id, data.v[i]);
      if (i == 0 || u[i] < lo) lo = u[i];
      if (i == 0 || u[i] > hi) hi = u[i];
    }
    // If every transformed argument is equal, for instance all u are 0 and map to 0, no curve can
    // be fitted and the constant is stored.
    const double width = hi - lo;
    if (!(width > 0)) return target.StoreConstant();
    FitPolynomialStable(u, v, data.w, n, coef);
  }
  return target.StoreBlock(coef);
}

// du_ is 2% of the span between the stored bounds p[3 + d] and p[5 + d], where d = 1 for direction
// 1. This margin is narrower than the 20% used for filtering.
RegressionEvaluator::RegressionEvaluator(const FuncParams& p)
    : id_(MethodOf(p)), n_(StoredInt(p[2])), coefficients_(p.data() + kFuncHeaderSize) {
  const std::size_t d = DirectionOf(p) == 1 ? 1 : 0;
  du_ = 0.02 * (p[5 + d] - p[3 + d]);
}

double RegressionEvaluator::operator()(double u) const {
  // For a span of 0..10, du_ = 0.2. Hyperbolic moves 0.05 to 0.2 and -0.1 to -0.2, while the log
  // forms move any u below 0.2, including negatives, up to 0.2.
  if (id_ == method::kHyperbolic) {
    if (-du_ < u && u <= 0)
      u = -du_;
    else if (0 <= u && u < du_)
      u = du_;
  } else if (LogArgument(id_)) {
    if (u < du_) u = du_;
  }
  const double t = TransformArgument(id_, u);
  double sum = 0.0;
  double power = 1.0;
  // Sums c_k t^k with a running power; log-value forms then return exp of that sum.
  for (int k = 0; k <= n_; ++k) {
    sum += coefficients_[k] * power;
    power *= t;
  }
  return LogValue(id_) ? std::exp(sum) : sum;
}

double EvalRegression(const FuncParams& p, double u) { return RegressionEvaluator(p)(u); }

int DescribeRegression(const FuncParams& p, std::vector<std::string>& rows, int mode) {
  const int id = MethodOf(p);
  const int n = StoredInt(p[2]);
  if (mode == 0) {
    return AppendCoefficientRows(rows, 0, p.data() + kFuncHeaderSize, static_cast<std::size_t>(std::max(0, n + 1)));
  }
  // Direction 1 swaps the axis names. Zero coefficients are skipped, and powers attach after the
  // name. For example, power with c = (0.5, 2) gives "ln(Y) = 0.5 + 2*ln(X)", and a squared term
  // reads "*ln(X)^2".
  const bool reversed = DirectionOf(p) == 1;
  std::string uName = reversed ? "Y" : "X";
  std::string vName = reversed ? "X" : "Y";
  if (id == method::kHyperbolic) uName = "1/" + uName;
  if (LogArgument(id)) uName = "ln(" + uName + ")";
  if (LogValue(id)) vName = "ln(" + vName + ")";
  std::string text = vName + " = ";
  for (int k = 0; k <= n; ++k) {
    const double a = p[kFuncHeaderSize + static_cast<std::size_t>(k)];
    if (a == 0.0) continue;
    if (a < 0)
      text += " - ";
    else if (k > 0)
      text += " + ";
    text += FormatG(std::fabs(a));
    if (k >= 1) text += "*" + uName;
    if (k >= 2) text += StrFormat("^%d", k);
  }
  rows.push_back(text);
  rows.push_back(FormatG(p[7]));
  return 2;
}

// The first form sets the baseline even if its deviation is NaN. A later form wins only with a
// strictly smaller deviation, or a number when the best so far is NaN, so ties keep the earlier
// form.
int BestRegressionForm(const std::function<double(int form)>& deviationOf) {
  int best = kRegressionForms.front();
  double bestDeviation = 0.0;
  bool first = true;
  for (const int form : kRegressionForms) {
    const double deviation = deviationOf(form);
    const bool better = deviation < bestDeviation ||
                        (std::isnan(bestDeviation) && !std::isnan(deviation));
    if (first || better) {
      best = form;
      bestDeviation = deviation;
      first = false;
    }
  }
  return best;
}

namespace {

// A straight line (the polynomial below degree 2) needs only its two ends.
int SampleRegression(const FuncParams& p, const SampleRequest& r, std::vector<DotValue>& curve) {
  int count = r.samples;
  // A polynomial below degree 2 is a straight line, so when straight drawing is asked and there is
  // no subdivision, its two end points are enough.
  if (MethodOf(p) == method::kPolynomial && StoredInt(p[2]) < 2 && r.straight && r.subdivide <= 0)
    count = 2;
  return SampleEvenly(p, EvalRegression, r.ua, r.ub, count, curve);
}

}  // namespace

// The entries differ only in id, which is taken in kRegressionForms order; the shared functions
// tell the forms apart by that id.
std::array<FunctionMethod, 5> RegressionMethods() {
  std::array<FunctionMethod, 5> entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FunctionMethod& m = entries[i];
    m.id = kRegressionForms[i];
    m.pointwise = true;
    m.evaluate = EvalRegression;
    m.describe = DescribeRegression;
    m.sample = SampleRegression;
  }
  return entries;
}

}  // namespace tracemont
