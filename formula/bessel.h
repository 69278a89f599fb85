// Bessel functions of the first and second kind of integer order n, at a
// cost that does not grow with n.
//
// The C library's jn and yn run a recurrence through every order up to n:
// half a millisecond a call at order 100000, which made a formula family
// with a few hundred such terms take minutes to draw. Up to order 1000 the
// library is used as it is (a few microseconds); above, the value comes from
// Olver's uniform asymptotic expansion in Airy functions (its first two
// terms), whose error is below 5e-9 of the function's largest value at
// order 1000 and falls as 1/n^2. Where the value lies below the smallest
// double (J) or beyond the largest (Y) that is known at once from a bound.
#pragma once

namespace tracemont {

// J_n(x) and Y_n(x) for any int n (negative orders by symmetry).
double BesselJn(int n, double x);
double BesselYn(int n, double x);

// The Airy functions Ai, Ai', Bi, Bi' at a real argument (exposed for tests).
struct AiryValues {
  double ai = 0.0;
  double aiPrime = 0.0;
  double bi = 0.0;
  double biPrime = 0.0;
};
AiryValues Airy(double t);

}  // namespace tracemont
