// Numbers as text, the C library's way without its costs.
//
// Decimal text to double exactly as the C library's strtod reads it in the
// "C" locale, whatever locale the process runs in: leading white space
// skipped, an optional sign, then the longest prefix that forms a number
// (decimal with optional exponent, hexadecimal "0x" forms, "inf",
// "infinity", "nan", "nan(...)", any case); 0 when no number starts there.
// Overflow gives an infinity of the number's sign and underflow a
// subnormal or a zero, as strtod does. Plain decimal numbers, nearly every
// number a data file holds, are read without strtod's locale look-ups and
// without a terminated copy of the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace tracemont {

struct AsciiNumber {
  double value = 0.0;
  // Characters read, as strtod's end pointer tells: 0 when no number
  // starts the text (leading blanks then count as not read either).
  std::size_t length = 0;
};

AsciiNumber ReadAsciiNumber(std::string_view text);

// The value alone (atof's answer): 0 when no number starts the text.
inline double AsciiToDouble(std::string_view text) { return ReadAsciiNumber(text).value; }

// Writes what printf's "%.17g" writes for `v` ("inf", "-nan" and the like
// included) at `out`, which has room for kG17Room characters, and returns
// the end; no terminator. 17 digits read back as the same double.
inline constexpr std::size_t kG17Room = 32;
char* WriteG17(char* out, double v);

}  // namespace tracemont
