// Counting bytes of a large text (line ends, before the lines are read) at
// the speed of memory rather than a byte at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace tracemont {

// How many bytes of `text` equal `byte`.
std::size_t CountByte(std::string_view text, char byte);

// How many line ends the text holds: LF, CR LF and a CR alone each end one
// line.
std::size_t CountLineEnds(std::string_view text);

}  // namespace tracemont
