// Whether a point record is as DotValue(x, y, z) makes it, so that code
// that stores records fresh can leave those that are unwritten (a hundred
// megabytes for a million points).
#pragma once

#include <bit>
#include <cstdint>

#include "base/dot_value.h"

namespace tracemont {

// Every field but the coordinates at its default, bit for bit.
inline bool IsFreshRecord(const DotValue& v) {
  if (v.count != 3 || v.reserved0 != 0 || v.flag != 0 || v.reserved1 != 0) return false;
  for (const double r : v.reserved)
    if (std::bit_cast<std::uint64_t>(r) != 0) return false;
  return true;
}
// Coordinates alone always make a fresh record.
inline bool IsFreshRecord(const XyzValue& /*v*/) { return true; }

}  // namespace tracemont
