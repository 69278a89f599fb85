// Arguments converted to the types a member declares, as the platform's
// dispatch machinery converts them before the member runs: numbers become
// other numbers (a double rounds half to even, a value out of range is an
// overflow), numbers and booleans become text, a string is never read as a
// number, and an array is never a scalar.
#pragma once

#include <cstdint>
#include <optional>

#include "automation/dispatch_codes.h"
#include "automation/variant.h"

namespace tracemont {

struct Coerced {
  std::uint32_t code = hr::kOk;  // kOk, kTypeMismatch or kOverflow
  Variant value;                 // of the requested type when the code is kOk
};

// `from` (its by-reference flag ignored, a nested variant read through) as
// a value of the scalar type `to`: short, long, double, string, BOOL or
// byte. An empty value is 0, false or the empty string. Text is kept as
// valid UTF-8 (invalid bytes become U+FFFD).
Coerced ChangeType(const Variant& from, std::uint16_t to);

// v rounded half to even; nothing when v is not finite or the result lies
// outside [lo, hi].
std::optional<std::int64_t> RoundHalfEven(double v, std::int64_t lo, std::int64_t hi);

// The value a nested variant finally holds (the value itself otherwise),
// without the by-reference flag.
Variant Unwrapped(const Variant& v);

}  // namespace tracemont
