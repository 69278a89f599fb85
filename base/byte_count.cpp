#include "base/byte_count.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracemont {

std::size_t CountByte(std::string_view text, char byte) {
  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step: each match subtracts 1 (all bits set) from its
  // lane; the lanes are added up before any can pass 255.
  const __m128i wanted = _mm_set1_epi8(byte);
  while (end - p >= 16) {
    const std::size_t steps = std::min<std::size_t>(static_cast<std::size_t>(end - p) / 16, 255);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t i = 0; i < steps; ++i, p += 16)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted));
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#else
  // Eight bytes a step: a byte that matches becomes zero after the XOR,
  // and the test below marks exactly the zero bytes with their top bit.
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const std::uint64_t pattern = 0x0101010101010101ULL * static_cast<unsigned char>(byte);
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    word ^= pattern;
    const std::uint64_t nonZero = (((word & ~kHigh) + ~kHigh) | word) & kHigh;
    std::uint64_t zero = ~nonZero & kHigh;
    for (; zero != 0; zero &= zero - 1) ++count;
  }
#endif
  for (; p != end; ++p) count += *p == byte ? 1 : 0;
  return count;
}

}  // namespace tracemont
