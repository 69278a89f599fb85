/*
 * Converts variants read back from the server to text, doubles and 32-bit integers, picks array
 * elements and words values and calls for the trace. Each conversion first strips nested variant
 * wrappers, then branches on the base type. A type it cannot take goes to Mismatch, which throws
 * AutomationFailure with the value described. The trace lines and the failure texts share the
 * wording of Describe.
 */
#include "drovik/variant_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "automation/dispatch_codes.h"
#include "drovik/automation_object.h"

namespace tracemont::drovik {
namespace {

const Variant& Unwrapped(const Variant& v) {
  const Variant* at = &v;
  while (at->IsNested() && !at->Items().empty()) at = &at->Inner();
  return *at;
}

[[noreturn]] void Mismatch(const Variant& v, const char* wanted) {
  throw AutomationFailure("Type mismatch: " + Describe(v) + " is not " + wanted);
}

bool IsWhole(std::uint16_t type) {
  // A bool counts as a whole number, so RealOf and LongOf take its Int() value; TextOf tests for
  // bool before this, so it writes "True" or "False" instead.
  return type == vt::kShort || type == vt::kLong || type == vt::kBool || type == vt::kByte;
}

}  // namespace

std::string NumberText(double v) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
  if (error != std::errc()) return "?";
  return std::string(buffer, end);
}

std::string TextOf(const Variant& value) {
  const Variant& v = Unwrapped(value);
  const std::uint16_t type = v.BaseType();
  if (type == vt::kEmpty) return {};
  if (type == vt::kString) return v.Text();
  if (type == vt::kDouble) return NumberText(v.Real());
  if (type == vt::kBool) return v.Int() ? "True" : "False";
  if (IsWhole(type)) return std::to_string(v.Int());
  Mismatch(v, "text");
}

double RealOf(const Variant& value) {
  const Variant& v = Unwrapped(value);
  const std::uint16_t type = v.BaseType();
  if (type == vt::kEmpty) return 0.0;
  if (type == vt::kDouble) return v.Real();
  if (IsWhole(type)) return v.Int();
  // Spaces and tabs are trimmed and from_chars must consume the rest: " 2.5 " gives 2.5, while
  // "2.5x" and an all-blank string end in Mismatch.
  if (type == vt::kString) {
    const std::string& text = v.Text();
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    double result = 0.0;
    if (first != std::string::npos) {
      const char* begin = text.data() + first;
      const char* end = text.data() + last + 1;
      const auto [stop, error] = std::from_chars(begin, end, result);
      if (error == std::errc() && stop == end) return result;
    }
  }
  Mismatch(v, "a number");
}

std::int32_t LongOf(const Variant& value) {
  const Variant& v = Unwrapped(value);
  if (IsWhole(v.BaseType())) return v.Int();
  const double real = std::nearbyint(RealOf(v));  // the default rounding is half to even
  // The range test is written negated so that a NaN, which from_chars accepts as "nan", fails it
  // too and is reported as overflow.
  if (!(real >= std::numeric_limits<std::int32_t>::min() &&
        real <= std::numeric_limits<std::int32_t>::max()))
    throw AutomationFailure("Overflow: " + Describe(v) + " is not a 32-bit whole number");
  return static_cast<std::int32_t>(real);
}

Variant ElementOf(const Variant& value, std::int64_t index) {
  const Variant& array = Unwrapped(value);
  if (!array.IsArray()) Mismatch(array, "an array");
  // The index is made relative to the lower bound: for an array from 0 to 1500, index 1501 gives
  // at = 1501 = ElementCount and fails.
  const std::int64_t at = index - array.LowerBound();
  if (at < 0 || at >= static_cast<std::int64_t>(array.ElementCount()))
    throw AutomationFailure("Subscript out of range: element " + std::to_string(index) +
                            " of an array from " + std::to_string(array.LowerBound()) + " to " +
                            std::to_string(array.UpperBound()));
  const auto i = static_cast<std::size_t>(at);
  if (array.IsVariantArray()) return array.Items()[i];
  // A number array holds plain doubles, so each element is wrapped in a double variant.
  return Variant::Double(array.Numbers()[i]);
}

std::string Describe(const Variant& v) {
  std::string text;
  switch (v.BaseType()) {
    case vt::kEmpty:
      text = "empty";
      break;
    case vt::kShort:
      text = "short " + std::to_string(v.Int());
      break;
    case vt::kLong:
      text = "long " + std::to_string(v.Int());
      break;
    case vt::kByte:
      text = "byte " + std::to_string(v.Int());
      break;
    case vt::kBool:
      text = v.Int() ? "bool true" : "bool false";
      break;
    case vt::kDouble:
      text = "double " + NumberText(v.Real());
      break;
    case vt::kString:
      text = "string \"" + v.Text() + "\"";
      break;
    case vt::kVariant:
      // A wrapper shows its inner value in brackets, recursively, for example "variant (short 1)".
      text = v.Items().empty() ? "variant" : "variant (" + Describe(v.Inner()) + ")";
      break;
    default:
      if (v.IsArray()) {
        text = "array of " + std::to_string(v.ElementCount()) +
               (v.IsVariantArray() ? " variants" : " numbers") + " (" +
               std::to_string(v.LowerBound()) + " to " + std::to_string(v.UpperBound()) + ")";
      } else {
        text = "type " + std::to_string(v.BaseType());
      }
  }
  // The by-reference prefix goes in front of whichever description was chosen.
  return v.IsByRef() ? "by reference " + text : text;
}

std::string DescribeCall(std::uint16_t kind, const std::string& member,
                         const std::vector<Variant>& args) {
  std::string list;
  // Arguments are joined with ", ", for example "short 1, double 0.3"; a get shows none of them.
  for (const Variant& a : args) list += (list.empty() ? "" : ", ") + Describe(a);
  switch (kind) {
    case invoke::kPropertyGet:
      return "get " + member;
    case invoke::kPropertyPut:
      return "put " + member + " = " + list;
    default:
      return "call " + member + "(" + list + ")";
  }
}

}  // namespace tracemont::drovik
