// Variant: one value of the automation interface, tagged with the platform's
// type word so that a client's labels survive the trip (a point array
// labelled 0x2011 stays 0x2011). Arrays are one-dimensional and carry their
// lower bound.
//
// Header only, with nothing but the standard library: the client library
// (platform/client), Vesk and Drovik use it without linking the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tracemont {

// Type words.
namespace vt {
constexpr std::uint16_t kEmpty = 0;  // also "argument missing"
constexpr std::uint16_t kShort = 2;  // 16-bit signed
constexpr std::uint16_t kLong = 3;   // 32-bit signed
constexpr std::uint16_t kDouble = 5;
constexpr std::uint16_t kString = 8;
constexpr std::uint16_t kBool = 11;  // true is all bits set (-1)
constexpr std::uint16_t kVariant = 12;
constexpr std::uint16_t kByte = 17;
constexpr std::uint16_t kArray = 0x2000;
constexpr std::uint16_t kByRef = 0x4000;
// How clients label an array of doubles: the array tag with the one-byte
// element type.
constexpr std::uint16_t kPointArray = kArray | kByte;       // 0x2011
constexpr std::uint16_t kDoubleArray = kArray | kDouble;    // 0x2005
constexpr std::uint16_t kVariantArray = kArray | kVariant;  // 0x200C

constexpr std::uint16_t WithoutRef(std::uint16_t type) { return type & ~kByRef; }
constexpr bool IsByRef(std::uint16_t type) { return (type & kByRef) != 0; }
constexpr bool IsArray(std::uint16_t type) { return (type & kArray) != 0; }
}  // namespace vt

class Variant {
 public:
  // The empty value.
  Variant() = default;

  static Variant Short(std::int16_t v) { return Integer(vt::kShort, v); }
  static Variant Long(std::int32_t v) { return Integer(vt::kLong, v); }
  static Variant Bool(bool v) { return Integer(vt::kBool, v ? -1 : 0); }
  static Variant Byte(std::uint8_t v) { return Integer(vt::kByte, v); }
  static Variant Double(double v) {
    Variant r;
    r.type_ = vt::kDouble;
    r.real_ = v;
    return r;
  }
  static Variant String(std::string v) {
    Variant r;
    r.type_ = vt::kString;
    r.text_ = std::move(v);
    return r;
  }
  // An array of numbers kept as doubles under `type` (an array type word
  // whose element type is numeric; 0x2011 unless said otherwise).
  static Variant Numbers(std::vector<double> values, std::int32_t lowerBound = 0,
                         std::uint16_t type = vt::kPointArray) {
    Variant r;
    r.type_ = type;
    r.numbers_ = std::move(values);
    r.lowerBound_ = lowerBound;
    return r;
  }
  // An array of variants (0x200C).
  static Variant Items(std::vector<Variant> items, std::int32_t lowerBound = 0) {
    Variant r;
    r.type_ = vt::kVariantArray;
    r.items_ = std::move(items);
    r.lowerBound_ = lowerBound;
    return r;
  }
  // A variant holding another (type word 12), as a by-reference variant
  // argument arrives from some clients.
  static Variant Nested(Variant inner) {
    Variant r;
    r.type_ = vt::kVariant;
    r.items_.push_back(std::move(inner));
    return r;
  }

  // The same value passed by reference (its type word gains 0x4000).
  Variant ByRef() const& {
    Variant r = *this;
    r.type_ |= vt::kByRef;
    return r;
  }
  Variant ByRef() && {
    type_ |= vt::kByRef;
    return std::move(*this);
  }
  // The value without the by-reference flag.
  Variant ByValue() const& {
    Variant r = *this;
    r.type_ = vt::WithoutRef(r.type_);
    return r;
  }
  Variant ByValue() && {
    type_ = vt::WithoutRef(type_);
    return std::move(*this);
  }

  std::uint16_t Type() const { return type_; }
  std::uint16_t BaseType() const { return vt::WithoutRef(type_); }
  bool IsByRef() const { return vt::IsByRef(type_); }
  bool IsEmpty() const { return BaseType() == vt::kEmpty; }
  bool IsArray() const { return vt::IsArray(type_); }
  bool IsVariantArray() const { return BaseType() == vt::kVariantArray; }
  bool IsNested() const { return BaseType() == vt::kVariant; }

  // Short, long, boolean (-1 or 0) and byte values.
  std::int32_t Int() const { return int_; }
  // Double values.
  double Real() const { return real_; }
  // String values.
  const std::string& Text() const { return text_; }
  // Arrays of numbers.
  const std::vector<double>& Numbers() const { return numbers_; }
  std::vector<double>& Numbers() { return numbers_; }
  // Arrays of variants.
  const std::vector<Variant>& Items() const { return items_; }
  std::vector<Variant>& Items() { return items_; }
  // The value a nested variant holds.
  const Variant& Inner() const { return items_.front(); }
  Variant& Inner() { return items_.front(); }

  std::int32_t LowerBound() const { return lowerBound_; }
  // Elements an array holds (0 for other values).
  std::size_t ElementCount() const {
    if (!IsArray()) return 0;
    return IsVariantArray() ? items_.size() : numbers_.size();
  }
  // Lower bound + element count - 1, in 64 bits so that no bound overflows.
  std::int64_t UpperBound() const {
    return static_cast<std::int64_t>(lowerBound_) + static_cast<std::int64_t>(ElementCount()) - 1;
  }

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  static Variant Integer(std::uint16_t type, std::int32_t v) {
    Variant r;
    r.type_ = type;
    r.int_ = v;
    return r;
  }

  std::uint16_t type_ = vt::kEmpty;
  std::int32_t int_ = 0;
  double real_ = 0.0;
  std::string text_;
  std::vector<double> numbers_;
  std::vector<Variant> items_;
  std::int32_t lowerBound_ = 0;
};

}  // namespace tracemont
