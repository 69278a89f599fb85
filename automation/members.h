// The members of the automation interface "Tracemont.Document": their
// dispatch ids (the positions in the table, 1 to 56), names, kinds and
// declared types.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/dispatch_codes.h"
#include "automation/variant.h"

namespace tracemont {

struct MemberInfo {
  static constexpr std::size_t kMaxParams = 5;

  int id = 0;
  std::string_view name;
  // The invoke kinds it answers: method, or property get (and put unless
  // the property is read-only).
  std::uint16_t kinds = 0;
  // Methods: the result's type word (empty for none); properties: the
  // value's.
  std::uint16_t type = vt::kEmpty;
  // The result is a status code (0, 1, 0x80004003, 0x80070057) in a long.
  bool status = false;
  // Declared parameter type words; pointers carry the by-reference flag.
  std::array<std::uint16_t, kMaxParams> params{};
  std::size_t paramCount = 0;

  bool IsMethod() const { return (kinds & invoke::kMethod) != 0; }
  bool IsReadOnly() const { return !IsMethod() && (kinds & invoke::kPropertyPut) == 0; }
  std::span<const std::uint16_t> Params() const { return {params.data(), paramCount}; }
};

// Every member in dispatch-id order.
std::span<const MemberInfo> Members();
// The member with the dispatch id, or null.
const MemberInfo* FindMember(int id);
// The dispatch id of a name, letters matched without regard to case.
std::optional<int> MemberId(std::string_view name);
// A declared type word as the interface's documentation names it: "short",
// "long", "double", "BOOL", "string", "variant", with "*" for pointers.
std::string TypeName(std::uint16_t type);
// The member's signature, e.g. "long DotsNew(short, short, short, double, string)".
std::string Signature(const MemberInfo& member);

}  // namespace tracemont
