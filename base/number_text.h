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
#include <optional>
#include <string>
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

// The typographic minus sign U+2212 in UTF-8.
inline constexpr std::string_view kTypographicMinus = "\xE2\x88\x92";

// The text with every typographic minus sign written as "-"; nothing when
// it holds none.
std::optional<std::string> WithAsciiMinus(std::string_view text);

// The value of a field of a data file: AsciiToDouble's, except that the
// typographic minus sign, which text copied from a PDF or a web page holds,
// reads as "-" (AsciiToDouble reads "−2.5" as 0 and "1e−3" as 1). A field
// read whole by AsciiToDouble takes no second look.
inline double FieldToDouble(std::string_view field) {
  const AsciiNumber read = ReadAsciiNumber(field);
  if (read.length == field.size()) return read.value;
  const std::optional<std::string> plain = WithAsciiMinus(field);
  return plain ? AsciiToDouble(*plain) : read.value;
}

// Writes what printf's "%.17g" writes for `v` ("inf", "-nan" and the like
// included) at `out`, which has room for kG17Room characters, and returns
// the end; no terminator. 17 digits read back as the same double.
inline constexpr std::size_t kG17Room = 32;
char* WriteG17(char* out, double v);

}  // namespace tracemont
