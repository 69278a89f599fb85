/*
 * Builds the interface's 56-member table at compile time and answers lookups on it: by dispatch
 * id, by name, and as readable type and signature text. The builders Property, Method and Status
 * each fill one MemberInfo. A static_assert proves that every entry's id is its position plus one,
 * which lets FindMember index the array instead of searching it. MemberId scans the table
 * comparing names without regard to case, and TypeName and Signature turn type words into the
 * names the documentation uses.
 */
#include "automation/members.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tracemont {
namespace {

// Short aliases keep each table row on one line; Ptr only adds the by-reference flag, so
// Ptr(kShort) is 2 | 0x4000 = 0x4002.
constexpr std::uint16_t kShort = vt::kShort;
constexpr std::uint16_t kLong = vt::kLong;
constexpr std::uint16_t kDouble = vt::kDouble;
constexpr std::uint16_t kString = vt::kString;
constexpr std::uint16_t kBool = vt::kBool;
constexpr std::uint16_t kAny = vt::kVariant;
constexpr std::uint16_t kNone = vt::kEmpty;
constexpr std::uint16_t Ptr(std::uint16_t type) { return type | vt::kByRef; }

constexpr MemberInfo Property(int id, std::string_view name, std::uint16_t type,
                              bool readOnly = false) {
  MemberInfo m;
  m.id = id;
  m.name = name;
  // A read-only property answers property get alone; any other answers both get and put, so
  // "AxeXname" can be read and written.
  m.kinds = readOnly ? invoke::kPropertyGet : invoke::kPropertyGet | invoke::kPropertyPut;
  m.type = type;
  return m;
}

constexpr MemberInfo Method(int id, std::string_view name, std::uint16_t result,
                            std::initializer_list<std::uint16_t> params, bool status = false) {
  MemberInfo m;
  m.id = id;
  m.name = name;
  m.kinds = invoke::kMethod;
  m.type = result;
  m.status = status;
  // Parameters are copied in call order; at most kMaxParams (5) fit, and DotsNew and ClipNewRect
  // use all five.
  for (const std::uint16_t p : params) m.params[m.paramCount++] = p;
  return m;
}

// Methods with a status result.
constexpr MemberInfo Status(int id, std::string_view name,
                            std::initializer_list<std::uint16_t> params) {
  // The declared result stays long; the status flag only makes Signature print "status" in its
  // place.
  return Method(id, name, kLong, params, true);
}

// The element count must equal the number of rows: a missing row would be value-initialized with
// id 0 and break the static_assert below.
constexpr std::array<MemberInfo, 56> kMembers{{
    Property(1, "CurrentDotsId", kLong, true),
    Property(2, "AxeXname", kString),
    Property(3, "AxeXunit", kString),
    Property(4, "AxeXstart", kDouble),
    Property(5, "AxeXscale", kDouble),
    Property(6, "AxeYname", kString),
    Property(7, "AxeYunit", kString),
    Property(8, "AxeYstart", kDouble),
    Property(9, "AxeYscale", kDouble),
    Property(10, "DocTitle", kString),
    Property(11, "DocComment", kString),
    Property(12, "DocWidth", kLong),
    Property(13, "DocHeight", kLong),
    Property(14, "Visible", kBool),
    Property(15, "DocPictIs", kBool),
    Property(16, "DocPictCentered", kBool),
    Property(17, "DocPictFileName", kString),
    Property(18, "DocPictStretch", kBool),
    Property(19, "ArrayId", kLong),
    Property(20, "ArrayVar", kAny),
    Method(21, "DotsNew", kLong, {kShort, kShort, kShort, kDouble, kString}),
    Method(22, "DocUpdate", kNone, {}),
    Method(23, "AppInit", kNone, {kShort}),
    Status(24, "DotsAddPoint", {kLong, kDouble, kDouble, kDouble}),
    Status(25, "DotsColorNumGet", {kLong, Ptr(kShort)}),
    Status(26, "DotsColorNumSet", {kLong, kShort}),
    Status(27, "DotsShapeGet", {kLong, Ptr(kShort)}),
    Status(28, "DotsShapeSet", {kLong, kShort}),
    Status(29, "DotsWidthGet", {kLong, Ptr(kShort)}),
    Status(30, "DotsWidthSet", {kLong, kShort}),
    Status(31, "DotsAspectGet", {kLong, Ptr(kDouble)}),
    Status(32, "DotsAspectSet", {kLong, kDouble}),
    Status(33, "DotsNameGet", {kLong, Ptr(kString)}),
    Status(34, "DotsNameSet", {kLong, kString}),
    Status(35, "DotsShowLine", {kLong, kShort}),
    Method(36, "SelectedGetStart", kLong, {kShort}),
    Method(37, "SelectedGetStop", kLong, {kShort}),
    Status(38, "SelectedGetDot", {Ptr(kDouble), Ptr(kDouble), Ptr(kDouble)}),
    Method(39, "DotsColor", kLong, {kShort}),
    Status(40, "DotsUpdate", {kLong}),
    Status(41, "DotsAddPoints", {kLong, kShort, kAny}),
    Status(42, "SelectedGetDots", {kShort, Ptr(kAny)}),
    Method(43, "SelectedGetX", kDouble, {kLong}),
    Method(44, "SelectedGetY", kDouble, {kLong}),
    Method(45, "SelectedGetZ", kDouble, {kLong}),
    Method(46, "AppQuit", kNone, {}),
    Status(47, "OpenDocumentFile", {kString}),
    Status(48, "DotsRemove", {kLong}),
    Method(49, "ClipNewRect", kLong, {kShort, kDouble, kDouble, kDouble, kDouble}),
    Status(50, "ClipRemove", {kLong}),
    Method(51, "ClipNewRgn", kLong, {kShort, kAny}),
    Status(52, "ClipNameSet", {kLong, kString}),
    Status(53, "ClipSelect", {kLong, kShort}),
    Method(54, "DotsFromPict", kLong, {kShort, kShort, kString}),
    Method(55, "ClipNewEmptyRgn", kLong, {kShort}),
    Status(56, "ClipNewRgnDot", {kLong, kDouble, kDouble}),
}};

constexpr bool IdsArePositions() {
  for (std::size_t i = 0; i < kMembers.size(); ++i)
    if (kMembers[i].id != static_cast<int>(i) + 1) return false;
  return true;
}
// FindMember relies on this; inserting or reordering a row without renumbering stops compilation
// rather than mapping ids to the wrong members.
static_assert(IdsArePositions(), "dispatch ids are the positions in the table");

bool SameLetters(std::string_view a, std::string_view b) {
  // Unequal lengths compare false; converting to unsigned char keeps tolower defined for bytes
  // above 127. "dotsnew" matches "DotsNew".
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::span<const MemberInfo> Members() { return kMembers; }

const MemberInfo* FindMember(int id) {
  // Ids 0, negatives and anything above 56 give null; id 21 reads index 20, "DotsNew".
  if (id < 1 || id > static_cast<int>(kMembers.size())) return nullptr;
  return &kMembers[static_cast<std::size_t>(id - 1)];
}

std::optional<int> MemberId(std::string_view name) {
  // First match wins, in id order; the scan visits all 56 rows when nothing matches.
  for (const MemberInfo& m : kMembers)
    if (SameLetters(m.name, name)) return m.id;
  return std::nullopt;
}

std::string TypeName(std::uint16_t type) {
  static constexpr std::pair<std::uint16_t, const char*> kNames[] = {
      {vt::kEmpty, "void"},      {vt::kShort, "short"},   {vt::kLong, "long"},
      {vt::kDouble, "double"},   {vt::kString, "string"}, {vt::kBool, "BOOL"},
      {vt::kVariant, "variant"}, {vt::kByte, "byte"}};
  // Only the by-reference flag is removed, so array words keep their tag: 0x4003 gives "long*",
  // while 0x2011 is not in the list and gives "type 8209".
  const std::uint16_t base = vt::WithoutRef(type);
  std::string name = "type " + std::to_string(base);
  for (const auto& [t, n] : kNames)
    if (t == base) name = n;
  return vt::IsByRef(type) ? name + "*" : name;
}

std::string Signature(const MemberInfo& member) {
  // A property prints as, for example, "double AxeXstart (property)" or "long CurrentDotsId
  // (read-only property)".
  if (!member.IsMethod())
    return TypeName(member.type) + " " + std::string(member.name) +
           (member.IsReadOnly() ? " (read-only property)" : " (property)");
  // Status(25) prints as "status DotsColorNumGet(long, short*)".
  std::string text = (member.status ? std::string("status") : TypeName(member.type)) + " " +
                     std::string(member.name) + "(";
  for (std::size_t i = 0; i < member.paramCount; ++i) {
    if (i > 0) text += ", ";
    text += TypeName(member.params[i]);
  }
  return text + ")";
}

}  // namespace tracemont
