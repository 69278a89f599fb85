// The numbers a client and the dispatch agree on: how a member is invoked
// and the result codes. Header only (the client library uses it too).
#pragma once

#include <cstdint>

namespace tracemont {

// How a member is invoked; a client may combine method and property get.
namespace invoke {
constexpr std::uint16_t kMethod = 1;
constexpr std::uint16_t kPropertyGet = 2;
constexpr std::uint16_t kPropertyPut = 4;
constexpr std::uint16_t kPropertyPutRef = 8;  // taken as a put
}  // namespace invoke

// Result codes. The first four are what members declared with a status
// result return; the others are the dispatch's own refusals.
namespace hr {
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kFalse = 1;                // no object with that id, or nothing to return
constexpr std::uint32_t kPointer = 0x80004003;     // a required pointer argument is missing
constexpr std::uint32_t kInvalidArg = 0x80070057;  // an argument has the wrong form
constexpr std::uint32_t kMemberNotFound = 0x80020003;
constexpr std::uint32_t kTypeMismatch = 0x80020005;
constexpr std::uint32_t kUnknownName = 0x80020006;
constexpr std::uint32_t kException =
    0x80020009;  // the member raised an error (its text says which)
constexpr std::uint32_t kOverflow = 0x8002000A;
constexpr std::uint32_t kBadParamCount = 0x8002000E;

// A status as the 32-bit signed value it travels in.
constexpr std::int32_t AsLong(std::uint32_t code) { return static_cast<std::int32_t>(code); }
}  // namespace hr

}  // namespace tracemont
