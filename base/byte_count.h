// Counting one byte value in a large text (line ends, before the lines are
// read) at the speed of memory rather than a byte at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace tracemont {

// How many bytes of `text` equal `byte`.
std::size_t CountByte(std::string_view text, char byte);

}  // namespace tracemont
