#include "base/number_text.h"

#include <fast_float/fast_float.h>
#include <locale.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tracemont {
namespace {

// The "C" locale's white space, which strtod skips there.
bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The rare forms (hexadecimal, infinities, not-a-number with its payload,
// results out of range) go to strtod itself in the "C" locale, on a
// terminated copy: that is the reference, so nothing can differ there.
AsciiNumber ReadByCLibrary(std::string_view text) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(text);
  char* end = nullptr;
  const double value = cLocale != static_cast<locale_t>(nullptr)
                           ? ::strtod_l(copy.c_str(), &end, cLocale)
                           : std::strtod(copy.c_str(), &end);
  return {value, static_cast<std::size_t>(end - copy.c_str())};
}

}  // namespace

AsciiNumber ReadAsciiNumber(std::string_view text) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  while (p != end && IsCSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end) return {};
  const bool hex = *p == '0' && end - p > 1 && (p[1] == 'x' || p[1] == 'X');
  if ((IsDigit(*p) || *p == '.') && !hex) {
    // fast_float follows strtod's decimal pattern and rounds correctly, as
    // glibc's strtod does, so both give the same bits and length (an
    // overflow its infinity, an underflow its subnormal or zero).
    double value = 0.0;
    const auto [stop, error] = fast_float::from_chars(p, end, value);
    if (error == std::errc()) return {negative ? -value : value, static_cast<std::size_t>(stop - begin)};
    if (error == std::errc::invalid_argument) return {};  // "." and "-." are no number
    return ReadByCLibrary(text);                            // out of range
  }
  const char c = static_cast<char>(*p | 0x20);
  if (hex || c == 'i' || c == 'n') return ReadByCLibrary(text);
  return {};
}

std::optional<std::string> WithAsciiMinus(std::string_view text) {
  std::size_t at = text.find(kTypographicMinus);
  if (at == std::string_view::npos) return std::nullopt;
  std::string plain;
  plain.reserve(text.size());
  std::size_t from = 0;
  for (; at != std::string_view::npos; at = text.find(kTypographicMinus, from)) {
    plain.append(text.substr(from, at - from));
    plain += '-';
    from = at + kTypographicMinus.size();
  }
  plain.append(text.substr(from));
  return plain;
}

char* WriteG17(char* out, double v) {
  // to_chars with a precision is defined as printf's conversion in the "C"
  // locale; it needs no format string and no locale.
  return std::to_chars(out, out + kG17Room, v, std::chars_format::general, 17).ptr;
}

}  // namespace tracemont
