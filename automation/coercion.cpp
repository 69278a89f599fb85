/*
 * Converts automation arguments to the scalar type a member declares. ChangeType first reads
 * through nested and by-reference variants with Unwrapped, refuses arrays, and then picks a route
 * by target type: integer targets go through ToInteger, which range-checks integer sources and
 * rounds doubles with RoundHalfEven; double and BOOL go through NumberOf; text is formatted from
 * numbers or re-encoded from strings. Each result carries a status code and holds a value only on
 * kOk.
 */
#include "automation/coercion.h"

#include <cmath>
#include <limits>

#include "base/cp1251.h"
#include "base/text.h"

namespace tracemont {
namespace {

// Both refusals carry an empty value; callers read the code before the value.
Coerced Mismatch() { return {hr::kTypeMismatch, {}}; }
Coerced Overflow() { return {hr::kOverflow, {}}; }

// A number (any numeric or boolean type word) as a double; nothing for
// anything else.
std::optional<double> NumberOf(const Variant& v) {
  switch (v.BaseType()) {
    case vt::kEmpty:
      // An empty value counts as 0, so it becomes 0.0 for a double and false for a BOOL.
      return 0.0;
    case vt::kShort:
    case vt::kLong:
    case vt::kBool:
    case vt::kByte:
      return static_cast<double>(v.Int());
    case vt::kDouble:
      return v.Real();
    default:
      return std::nullopt;
  }
}

// The sources that are read through Int() without rounding; doubles are handled apart in
// ToInteger.
bool IsInteger(const Variant& v) {
  switch (v.BaseType()) {
    case vt::kEmpty:
    case vt::kShort:
    case vt::kLong:
    case vt::kBool:
    case vt::kByte:
      return true;
    default:
      return false;
  }
}

// lo and hi are the limits of `to`. E.g. 300 to byte is an overflow; the double 2.5 to short gives
// 2, and 3.5 gives 4.
Coerced ToInteger(const Variant& v, std::uint16_t to, std::int64_t lo, std::int64_t hi) {
  std::optional<std::int64_t> n;
  if (IsInteger(v)) {
    n = v.Int();
    if (*n < lo || *n > hi) n.reset();
  } else if (v.BaseType() == vt::kDouble) {
    // RoundHalfEven returns nothing both for a non-finite double and for an out-of-range result,
    // so both end as an overflow.
    n = RoundHalfEven(v.Real(), lo, hi);
  } else {
    return Mismatch();
  }
  if (!n) return Overflow();
  // ChangeType passes the limits that belong to `to`, so the narrowing casts below never change
  // the value.
  switch (to) {
    case vt::kShort:
      return {hr::kOk, Variant::Short(static_cast<std::int16_t>(*n))};
    case vt::kByte:
      return {hr::kOk, Variant::Byte(static_cast<std::uint8_t>(*n))};
    default:
      return {hr::kOk, Variant::Long(static_cast<std::int32_t>(*n))};
  }
}

std::string ValidUtf8(const std::string& text) { return Utf16ToUtf8(Utf8ToUtf16(text)); }

}  // namespace

// The range is compared on the rounded double before the cast to an integer. E.g. 2.5 gives 2,
// -0.5 gives 0, and 1e300 checked against the long range gives nothing.
std::optional<std::int64_t> RoundHalfEven(double v, std::int64_t lo, std::int64_t hi) {
  if (!std::isfinite(v)) return std::nullopt;
  // nearbyint rounds half to even in the default rounding mode.
  const double r = std::nearbyint(v);
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

Variant Unwrapped(const Variant& v) {
  const Variant* at = &v;
  while (at->IsNested() && !at->Items().empty()) at = &at->Inner();
  return at->ByValue();
}

Coerced ChangeType(const Variant& from, std::uint16_t to) {
  const Variant v = Unwrapped(from);
  // Arrays and nested variants that hold nothing are refused for every target type.
  if (v.IsArray() || v.IsNested()) return Mismatch();
  switch (to) {
    case vt::kShort:
      return ToInteger(v, to, std::numeric_limits<std::int16_t>::min(),
                       std::numeric_limits<std::int16_t>::max());
    case vt::kLong:
      return ToInteger(v, to, std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max());
    case vt::kByte:
      return ToInteger(v, to, 0, 255);
    case vt::kDouble: {
      const std::optional<double> d = NumberOf(v);
      if (!d) return Mismatch();
      return {hr::kOk, Variant::Double(*d)};
    }
    case vt::kBool: {
      const std::optional<double> d = NumberOf(v);
      if (!d) return Mismatch();
      // Any nonzero number is true, e.g. 0.5.
      return {hr::kOk, Variant::Bool(*d != 0.0)};
    }
    case vt::kString:
      switch (v.BaseType()) {
        case vt::kString:
          return {hr::kOk, Variant::String(ValidUtf8(v.Text()))};
        case vt::kEmpty:
          return {hr::kOk, Variant::String({})};
        case vt::kDouble:
          // 15 significant digits: 0.1 prints as "0.1" and 1e20 as "1e+20".
          return {hr::kOk, Variant::String(StrFormat("%.15g", v.Real()))};
        case vt::kShort:
        case vt::kLong:
        case vt::kBool:
        case vt::kByte:
          // A BOOL prints as its integer value, the same digits Int() yields.
          return {hr::kOk, Variant::String(std::to_string(v.Int()))};
        default:
          return Mismatch();
      }
    // Any target outside the six scalar types, a variant among them, is a mismatch.
    default:
      return Mismatch();
  }
}

}  // namespace tracemont
