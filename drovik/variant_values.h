// The conversions the sample makes of the values it reads back, as the
// platform's variants convert: a number as text with up to 15 significant
// digits, an empty value as "" or 0, text read as a number. A value that
// cannot take the type throws AutomationFailure ("Type mismatch ...").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/variant.h"

namespace tracemont::drovik {

std::string TextOf(const Variant& v);
double RealOf(const Variant& v);
// A whole number of 32 bits; doubles are rounded half to even.
std::int32_t LongOf(const Variant& v);
// A number as text with up to 15 significant digits ("0.3", "2.7", "1e+20").
std::string NumberText(double v);

// Element `index` of an array by its own indexing (from its lower bound);
// "Subscript out of range" when outside.
Variant ElementOf(const Variant& array, std::int64_t index);

// A value as a trace shows it, with its type: "short 1", "double 0.3",
// "string \"Norl_point\"", "array of 1501 variants (0 to 1500)".
std::string Describe(const Variant& v);
// A call as a trace shows it: "call DotsNew(short 1, ...)", "get AxeXstart",
// "put DocTitle = string \"x\"" (`kind` an invoke:: kind).
std::string DescribeCall(std::uint16_t kind, const std::string& member,
                         const std::vector<Variant>& args);

}  // namespace tracemont::drovik
