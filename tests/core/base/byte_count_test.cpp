/*
 * Checks CountByte and CountLineEnds against plain loops over random text and fixed cases.
 * CountByte must equal std::count for any byte. CountLineEnds must count each \n and each \r not
 * followed by \n, so \r\n counts once.
 */
#include "base/byte_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tracemont {
namespace {

TEST(CountByte, EqualsAPlainCountAtEveryLengthAndAlignment) {
  // Lengths around the sixteen-byte steps and past the 255 steps after
  // which the lanes are added up; every start offset; bytes with the top
  // bit set too.
  std::mt19937 random(7);
  std::string bytes(16 * 300 + 40, '\0');
  // The modulus 7 also reaches the literal's terminating NUL, so zero bytes appear in the text
  // too.
  for (char& c : bytes) c = "\n\r a\xff\x80"[random() % 7];
  // The longest length, 16 * 300 + 23, plus offset 15 ends at 4838, inside the 4840-byte text.
  for (const std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 255u * 16u, 255u * 16u + 1u, 16u * 300u + 23u})
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string_view text = std::string_view(bytes).substr(offset, length);
      for (const char c : {'\n', '\r', '\xff', '\0'})
        EXPECT_EQ(CountByte(text, c), static_cast<std::size_t>(std::count(text.begin(), text.end(), c)))
            << length << " " << offset << " " << static_cast<int>(c);
      std::size_t ends = 0;
      for (std::size_t i = 0; i < text.size(); ++i)
        ends += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ? 1 : 0;
      EXPECT_EQ(CountLineEnds(text), ends) << length << " " << offset;
    }
}

TEST(CountLineEnds, CountsWhatTheLineReaderEnds) {
  const struct {
    std::string text;
    std::size_t ends;
  } cases[] = {{"", 0},           {"a", 0},         {"a\n", 1},  {"a\r\nb\r\n", 2}, {"a\rb\r", 2},
               {"\r\r\n\n\r", 4}, {"\n\r", 2},       {"\r", 1},   {std::string(40, '\r') + "\n", 40},
               {std::string(15, 'x') + "\r\n", 1},
               {std::string(33, 'x') + "\r\n" + std::string(30, 'y') + "\r", 2}};
  // "\r\r\n\n\r" gives 4: the first \r, the \r\n pair, the lone \n and the last \r.
  for (const auto& c : cases) EXPECT_EQ(CountLineEnds(c.text), c.ends) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace tracemont
