#include "formula/bessel.h"

#include <array>
#include <cmath>
#include <limits>

namespace tracemont {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kAiryAi0 = 0.355028053887817239260;       // Ai(0)
constexpr double kAiryAiPrime0 = 0.258819403792806798405;  // -Ai'(0)

// Orders up to this go to the C library; above, the expansion is accurate
// to a few parts in a billion and far cheaper.
constexpr int kLibraryOrders = 1000;

// Coefficients of the asymptotic Airy series: u_k, and v_k = -(6k+1)/(6k-1) u_k.
constexpr int kTerms = 40;
struct AsymptoticCoefficients {
  std::array<double, kTerms> u{};
  std::array<double, kTerms> v{};
  AsymptoticCoefficients() {
    u[0] = v[0] = 1.0;
    for (int k = 1; k < kTerms; ++k) {
      u[k] = u[k - 1] * (6.0 * k - 5) * (6.0 * k - 3) * (6.0 * k - 1) / ((2.0 * k - 1) * 216.0 * k);
      v[k] = -(6.0 * k + 1) / (6.0 * k - 1) * u[k];
    }
  }
};
const AsymptoticCoefficients& Coefficients() {
  static const AsymptoticCoefficients c;
  return c;
}

// The Maclaurin series: Ai = c1 f - c2 g, Bi = sqrt(3) (c1 f + c2 g).
AiryValues AirySeries(double t) {
  const double t3 = t * t * t;
  double a = 1.0, f = 1.0, fSum3k = 0.0;  // f = sum a_k, f' = sum 3k a_k / t
  double q = 1.0, g = 1.0, gPrime = 1.0;  // g = t sum q_k, g' = sum (3k+1) q_k
  for (int k = 0; k < 200; ++k) {
    a *= t3 / ((3.0 * k + 2) * (3.0 * k + 3));
    q *= t3 / ((3.0 * k + 3) * (3.0 * k + 4));
    f += a;
    fSum3k += 3.0 * (k + 1) * a;
    g += q;
    gPrime += (3.0 * (k + 1) + 1) * q;
    if (std::fabs(a) < 1e-18 * std::fabs(f) && std::fabs(q) < 1e-18 * std::fabs(g)) break;
  }
  const double fPrime = t == 0.0 ? 0.0 : fSum3k / t;
  g *= t;
  return {kAiryAi0 * f - kAiryAiPrime0 * g, kAiryAi0 * fPrime - kAiryAiPrime0 * gPrime,
          kSqrt3 * (kAiryAi0 * f + kAiryAiPrime0 * g),
          kSqrt3 * (kAiryAi0 * fPrime + kAiryAiPrime0 * gPrime)};
}

// Large positive t: exponentially small Ai, large Bi; the values without
// their exponential (Ai times e^z, Bi times e^-z, z = 2/3 t^3/2), so that
// callers may combine the exponent with their own factors.
AiryValues AiryPositiveScaled(double t, double& z) {
  const AsymptoticCoefficients& c = Coefficients();
  z = 2.0 / 3.0 * t * std::sqrt(t);
  double su = 0, sv = 0, bu = 0, bv = 0, power = 1.0,
         smallest = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kTerms; ++k) {
    const double tu = c.u[k] / power;
    if (std::fabs(tu) > smallest) break;  // the series has started to diverge
    smallest = std::fabs(tu);
    const double tv = c.v[k] / power;
    const double sign = k % 2 ? -1.0 : 1.0;
    su += sign * tu;
    sv += sign * tv;
    bu += tu;
    bv += tv;
    if (smallest < 1e-17) break;
    power *= z;
  }
  const double root = std::sqrt(std::sqrt(t));
  const double sqrtPi = std::sqrt(kPi);
  return {su / (2 * sqrtPi * root), -root / (2 * sqrtPi) * sv, bu / (sqrtPi * root),
          root / sqrtPi * bv};
}

AiryValues AiryPositive(double t) {
  double z = 0.0;
  AiryValues a = AiryPositiveScaled(t, z);
  const double decay = std::exp(-z);
  const double growth = std::exp(z);
  return {a.ai * decay, a.aiPrime * decay, a.bi * growth, a.biPrime * growth};
}

// Large negative t = -x: both oscillate.
AiryValues AiryNegative(double x) {
  const AsymptoticCoefficients& c = Coefficients();
  const double z = 2.0 / 3.0 * x * std::sqrt(x);
  double evenU = 0, oddU = 0, evenV = 0, oddV = 0, power = 1.0,
         smallest = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kTerms; ++k) {
    const double tu = c.u[k] / power;
    if (std::fabs(tu) > smallest) break;
    smallest = std::fabs(tu);
    const double tv = c.v[k] / power;
    const double sign = (k / 2) % 2 ? -1.0 : 1.0;
    (k % 2 == 0 ? evenU : oddU) += sign * tu;
    (k % 2 == 0 ? evenV : oddV) += sign * tv;
    if (smallest < 1e-17) break;
    power *= z;
  }
  const double root = std::sqrt(std::sqrt(x));
  const double sqrtPi = std::sqrt(kPi);
  const double cosine = std::cos(z - kPi / 4);
  const double sine = std::sin(z - kPi / 4);
  return {(cosine * evenU + sine * oddU) / (sqrtPi * root),
          root / sqrtPi * (sine * evenV - cosine * oddV),
          (-sine * evenU + cosine * oddU) / (sqrtPi * root),
          root / sqrtPi * (cosine * evenV + sine * oddV)};
}

// The variable zeta of the expansion at z = x / n: positive below the
// turning point z = 1, negative above. The forms near z = 1 are series,
// since there atanh(s) - s and w - atan(w) cancel.
double Zeta(double z) {
  const auto series = [](double s, double sign) {
    const double s2 = s * s;
    double term = s * s2, sum = 0.0, alternate = 1.0;
    for (int k = 3; k < 80; k += 2) {
      sum += alternate * term / k;
      alternate *= sign;
      term *= s2;
      if (term < 1e-20 * std::fabs(sum)) break;
    }
    return sum;
  };
  if (z == 1.0) return 0.0;
  if (z < 1.0) {
    const double s = std::sqrt((1 - z) * (1 + z));
    const double h = s < 0.1 ? series(s, 1.0) : std::atanh(s) - s;
    return std::pow(1.5 * h, 2.0 / 3.0);
  }
  const double w = std::sqrt((z - 1) * (z + 1));
  const double h = w < 0.1 ? series(w, -1.0) : w - std::atan(w);
  return -std::pow(1.5 * h, 2.0 / 3.0);
}

// The coefficient B0 of the expansion's second term.
double B0Direct(double z, double zeta) {
  if (zeta > 0) {
    const double s = std::sqrt((1 - z) * (1 + z));
    return -5 / (48 * zeta * zeta) + (5 / (24 * s * s * s) - 1 / (8 * s)) / std::sqrt(zeta);
  }
  const double w = std::sqrt((z - 1) * (z + 1));
  return -5 / (48 * zeta * zeta) + (5 / (24 * w * w * w) + 1 / (8 * w)) / std::sqrt(-zeta);
}

double B0(double z) {
  // Its two parts cancel at z = 1, where it is smooth: a line across.
  constexpr double kNear = 0.01;
  if (std::fabs(z - 1) > kNear) return B0Direct(z, Zeta(z));
  const double below = B0Direct(1 - kNear, Zeta(1 - kNear));
  const double above = B0Direct(1 + kNear, Zeta(1 + kNear));
  return below + (above - below) * (z - (1 - kNear)) / (2 * kNear);
}

// phi = (4 zeta / (1 - z^2))^(1/4), 2^(1/3) at z = 1.
double Phi(double z, double zeta) {
  if (std::fabs(z - 1) < 1e-9) return std::cbrt(2.0);
  return std::sqrt(std::sqrt(4 * zeta / ((1 - z) * (1 + z))));
}

// The expansion at order n >= 1 and x > 0: (J, Y).
std::array<double, 2> Uniform(int n, double x) {
  const double nu = n;
  const double z = x / nu;
  const double zeta = Zeta(z);
  const double phi = Phi(z, zeta);
  const double n13 = std::cbrt(nu);
  const double t = n13 * n13 * zeta;
  const double b0 = B0(z) / (nu * n13 * n13);
  if (t > 8.0) {
    // Far below the turning point: J tiny, Y huge; their exponentials are
    // applied last so that neither overflows nor underflows on the way.
    double exponent = 0.0;
    const AiryValues a = AiryPositiveScaled(t, exponent);
    const double j = phi * (a.ai / n13 + a.aiPrime * b0);
    const double y = phi * (a.bi / n13 + a.biPrime * b0);
    return {std::copysign(std::exp(std::log(std::fabs(j)) - exponent), j),
            -std::copysign(std::exp(std::log(std::fabs(y)) + exponent), y)};
  }
  const AiryValues a = Airy(t);
  return {phi * (a.ai / n13 + a.aiPrime * b0), -phi * (a.bi / n13 + a.biPrime * b0)};
}

// ln of the bound (x/2)^n / n! of |J_n(x)|, n >= 1, x > 0.
double LogJBound(int n, double x) { return n * std::log(x / 2) - std::lgamma(n + 1.0); }

}  // namespace

AiryValues Airy(double t) {
  if (std::isnan(t)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan, nan};
  }
  if (t > 8.0) return AiryPositive(t);
  if (t < -7.0) return AiryNegative(-t);
  AiryValues r = AirySeries(t);
  if (t > 3.0) {
    // The series loses Ai to cancellation here; the modified Bessel
    // function K of order 1/3 gives it whole.
    const double z = 2.0 / 3.0 * t * std::sqrt(t);
    r.ai = std::sqrt(t / 3) / kPi * std::cyl_bessel_k(1.0 / 3, z);
    r.aiPrime = -t / (kPi * kSqrt3) * std::cyl_bessel_k(2.0 / 3, z);
  }
  return r;
}

double BesselJn(int n, double x) {
  if (n >= -kLibraryOrders && n <= kLibraryOrders) return ::jn(n, x);
  if (std::isnan(x)) return x;
  // J_-n = (-1)^n J_n and J_n(-x) = (-1)^n J_n(x).
  const double sign = n % 2 != 0 && ((n < 0) != (x < 0)) ? -1.0 : 1.0;
  const int order = n < 0 ? -n : n;  // |n| > 1000, so -n does not overflow
  x = std::fabs(x);
  if (x == 0.0 || std::isinf(x)) return 0.0;
  // Below the smallest double: the library's recurrence would reach 0 too.
  if (x < order && LogJBound(order, x) < -746.0) return 0.0;
  return sign * Uniform(order, x)[0];
}

double BesselYn(int n, double x) {
  // Zero, negative and infinite arguments are the library's business.
  if ((n >= -kLibraryOrders && n <= kLibraryOrders) || !(x > 0.0) || std::isinf(x))
    return ::yn(n, x);
  // Y_-n = (-1)^n Y_n.
  const double sign = n < 0 && n % 2 != 0 ? -1.0 : 1.0;
  const int order = n < 0 ? -n : n;
  // Far below the turning point |Y_n(x)| grows like (n-1)! (2/x)^n / pi;
  // well beyond the largest double it is no number to compute.
  if (x < order &&
      std::lgamma(static_cast<double>(order)) + order * std::log(2 / x) - std::log(kPi) > 800.0)
    return -sign * HUGE_VAL;
  const double y = Uniform(order, x)[1];
  return sign * (std::isfinite(y) ? y : -HUGE_VAL);
}

}  // namespace tracemont
