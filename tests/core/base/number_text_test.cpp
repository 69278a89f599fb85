// Numbers as text against the C library: the reader must equal strtod in
// the "C" locale bit for bit and character for character, the writer
// printf's "%.17g" character for character.
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <locale.h>
#include <stdlib.h>

#include "base/number_text.h"

namespace tracemont {
namespace {

struct Reference {
  std::uint64_t bits;
  std::size_t length;
};

Reference Strtod(const std::string& text) {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  const double v = ::strtod_l(text.c_str(), &end, c);
  return {std::bit_cast<std::uint64_t>(v), static_cast<std::size_t>(end - text.c_str())};
}

void ExpectSameAsStrtod(const std::string& text) {
  const Reference want = Strtod(text);
  const AsciiNumber got = ReadAsciiNumber(text);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), want.bits)
      << "value of \"" << text << "\": " << got.value;
  EXPECT_EQ(got.length, want.length) << "length of \"" << text << "\"";
}

TEST(AsciiNumber, AwkwardInputsReadAsStrtodReadsThem) {
  const std::string longMantissa = "0." + std::string(800, '3') + "e1";
  const std::string halfway = "9007199254740993";  // 2^53 + 1: ties to even
  const std::string halfwayLong = "9007199254740993" + std::string(700, '0') + "1e-700";
  const std::string manyZeros = "0." + std::string(400, '0') + "1";
  const std::string bigNoExponent = "1" + std::string(400, '0');
  const std::string bigNegativeExponent = "1" + std::string(400, '0') + "e-10";
  const char* const cases[] = {
      // no number, signs, blanks
      "", " ", "\t\n\v\f\r", "abc", ".", "-.", "+", "-", "--5", "+-5", "-+5", "- 5", "e5", ".e5",
      "  \t 12", "\n-3.5x", "+.5", "-0", "+0", "0", "-0.0e-5", "00012", "1,5", "1 5",
      // exponents and their incomplete forms
      "1e", "1e+", "1e-", "1E5", "1e+5", "1e-5", "2e+u", "1.e3", ".5e-2", "5.", "1e0005", "1ee5",
      // out of range and subnormal
      "1e999", "-1e999", "1e-999", "-1e-999", "4.9e-324", "2.4e-324", "2.5e-324", "1e-310",
      "-2.2250738585072011e-308", "2.2250738585072014e-308", "1.7976931348623157e308",
      "1.7976931348623159e308", "1e308", "179769313486231580793728971405301e276",
      // rounding
      "0.1", "0.30000000000000004", "3.14159265358979323846264338327950288", "1.00000000000000011102230246251565404236316680908203125",
      "1.00000000000000011102230246251565404236316680908203124",
      "1.00000000000000011102230246251565404236316680908203126",
      // hexadecimal floats
      "0x1p3", "0X1.8P1", "-0x1.fffffffffffffp1023", "0x1p-1074", "0x1p-1075", "0x1p2000", "0x",
      "0xg", "0x.8", "0x1.", "0x1p", "0x1p+", " 0xABCp-4z", "0x1.00000000000008p0",
      "0x1.000000000000080000000001p0",
      // infinities and not-a-number
      "inf", "-inf", "INF", "Infinity", "-INFINITY", "infinit", "infx", "in", "nan", "-nan", "NaN",
      "nan()", "nan(123)", "nan(0x7)", "nan(abc_1)", "nan(", "nan(1", "nan(-1)", "nanx", "+nan",
  };
  for (const char* text : cases) ExpectSameAsStrtod(text);
  for (const std::string& text :
       {longMantissa, halfway, halfwayLong, manyZeros, bigNoExponent, bigNegativeExponent,
        "-" + manyZeros, std::string(500, '9') + ".5"})
    ExpectSameAsStrtod(text);
}

TEST(AsciiNumber, RandomNumberTextsReadAsStrtodReadsThem) {
  // Texts made of the characters numbers are written with, in random order
  // and length, so that odd combinations are met as well as numbers.
  std::mt19937_64 random(20240613);
  const std::string alphabet = "0123456789012345678901234567890123456789..eE+-  x";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::size_t length = random() % 24;
    for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    ExpectSameAsStrtod(text);
  }
  // Doubles of every magnitude written with 17 digits and fewer, so that
  // the rounding of the last digit is exercised across the range.
  for (int i = 0; i < 20000; ++i) {
    const double v = std::bit_cast<double>(random());
    if (!std::isfinite(v)) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", static_cast<int>(1 + random() % 20), v);
    ExpectSameAsStrtod(text);
  }
}

TEST(AsciiNumber, AValueAloneAndAFieldOfALine) {
  EXPECT_EQ(AsciiToDouble("  2.5e1xyz"), 25.0);
  EXPECT_EQ(AsciiToDouble("X"), 0.0);
  EXPECT_TRUE(std::signbit(AsciiToDouble("-0")));
  // A view that ends inside a longer text reads only what it shows.
  const std::string line = "12345,678";
  EXPECT_EQ(AsciiToDouble(std::string_view(line).substr(0, 3)), 123.0);
  EXPECT_EQ(ReadAsciiNumber(std::string_view(line).substr(0, 3)).length, 3u);
}

// A locale whose decimal mark is a comma: an installed one, else one made
// with localedef (from Debian's locales) in a folder of its own.
const char* CommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_NUMERIC, name)) return name;
  std::string folder = (std::filesystem::temp_directory_path() / "tm-locale-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return nullptr;
  const std::string make = "localedef -i de_DE -f UTF-8 -c '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return nullptr;
  ::setenv("LOCPATH", folder.c_str(), 1);
  const bool loaded = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);  // once loaded, the files may go
  return loaded ? "de_DE.UTF-8" : nullptr;
}

TEST(AsciiNumber, TheProcessLocaleDoesNotChangeTheReading) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = CommaLocale();
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma can be had";
  ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << comma << " reads a decimal comma";
  EXPECT_EQ(AsciiToDouble("1.5"), 1.5);
  EXPECT_EQ(ReadAsciiNumber("1,5").length, 1u);
  EXPECT_EQ(AsciiToDouble("0x1.8p1"), 3.0);
  EXPECT_EQ(AsciiToDouble("-1e999"), -HUGE_VAL);
  EXPECT_EQ(AsciiToDouble("1.5e-400"), 0.0);
  char text[kG17Room];
  EXPECT_EQ(std::string(text, WriteG17(text, 2.5)), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(G17, WritesWhatPrintfWrites) {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.0,  -0.0, 1.0,     0.1,      -2.5,   1e16,   1e17, 123456789012345678.0,
                                1e-5, 1e-4, 5e-324,  1e308,    HUGE_VAL, -HUGE_VAL, std::nan(""),
                                -std::nan(""), 0.30000000000000004, 9.999999999999999e22};
  for (int i = 0; i < 50000; ++i) {
    const double v = std::bit_cast<double>(random());
    values.push_back(v);
    values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 1000.0);
  }
  for (const double v : values) {
    char want[64];
    std::snprintf(want, sizeof want, "%.17g", v);
    char got[kG17Room];
    const char* const end = WriteG17(got, v);
    EXPECT_EQ(std::string(static_cast<const char*>(got), end), want);
  }
}

}  // namespace
}  // namespace tracemont
