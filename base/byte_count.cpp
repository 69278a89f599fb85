#include "base/byte_count.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracemont {
namespace {

// How many positions i of `text` hold `first`, and `second` at i + 1 when
// `pair` (the text's last byte then starts no pair).
std::size_t Count(std::string_view text, char first, bool pair, char second) {
  const char* p = text.data();
  const char* const end = p + text.size() - (pair && !text.empty() ? 1 : 0);
  std::size_t count = 0;
#if defined(__SSE2__)
  // Sixteen positions a step: each match subtracts 1 (all bits set) from
  // its lane; the lanes are added up before any can pass 255.
  const __m128i a = _mm_set1_epi8(first);
  const __m128i b = _mm_set1_epi8(second);
  while (end - p >= 16) {
    const std::size_t steps = std::min<std::size_t>(static_cast<std::size_t>(end - p) / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t i = 0; i < steps; ++i, p += 16) {
      __m128i match = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), a);
      if (pair)
        match = _mm_and_si128(match, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), b));
      lanes = _mm_sub_epi8(lanes, match);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; p < end; ++p) count += *p == first && (!pair || p[1] == second) ? 1 : 0;
  return count;
}

}  // namespace

std::size_t CountByte(std::string_view text, char byte) { return Count(text, byte, false, 0); }

std::size_t CountLineEnds(std::string_view text) {
  const std::size_t feeds = Count(text, '\n', false, 0);
  if (std::memchr(text.data(), '\r', text.size()) == nullptr) return feeds;
  return feeds + Count(text, '\r', false, 0) - Count(text, '\r', true, '\n');
}

}  // namespace tracemont
