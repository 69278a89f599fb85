/*
 * Reads JSON requests with simdjson and writes the strings and numbers of JSON answers. Parse pads
 * the caller's text in place, parses it and cuts the padding off again. FromElement then copies
 * the parsed elements recursively into JsonValue trees, which outlive the parser. JsonQuote uses
 * Utf8Length so that well-formed multi-byte sequences pass through unchanged and every other byte
 * is escaped.
 */
#include "cli/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>

namespace tracemont::cli {

simdjson::dom::element JsonReader::Parse(std::string& text) {
  const std::size_t length = text.size();
  // simdjson reads up to SIMDJSON_PADDING bytes past the end of the text. Padding the string
  // itself, and passing false so the parser makes no padded copy of its own, avoids copying a
  // request of megabytes; the text is cut back before any error is thrown.
  text.resize(length + simdjson::SIMDJSON_PADDING, ' ');
  simdjson::dom::element value;
  const simdjson::error_code error =
      parser_.parse(reinterpret_cast<const std::uint8_t*>(text.data()), length, false).get(value);
  text.resize(length);
  if (error) throw JsonError{simdjson::error_message(error)};
  return value;
}

namespace {

JsonValue FromElement(simdjson::dom::element e) {
  JsonValue v;
  simdjson::dom::array array;
  simdjson::dom::object object;
  std::string_view text;
  // Each get_* returns an error code that is zero on a match, so the first kind that matches wins.
  // A JSON null matches none of them and stays kNull.
  if (!e.get_array().get(array)) {
    v.kind = JsonValue::Kind::kArray;
    for (const simdjson::dom::element item : array) v.items.push_back(FromElement(item));
  } else if (!e.get_object().get(object)) {
    v.kind = JsonValue::Kind::kObject;
    for (const simdjson::dom::key_value_pair member : object)
      v.members.emplace_back(std::string(member.key), FromElement(member.value));
  } else if (!e.get_double().get(v.number)) {
    v.kind = JsonValue::Kind::kNumber;
  } else if (!e.get_string().get(text)) {
    v.kind = JsonValue::Kind::kString;
    v.text = std::string(text);
  } else if (!e.get_bool().get(v.boolean)) {
    v.kind = JsonValue::Kind::kBool;
  }
  return v;
}

}  // namespace

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, 0 if none.
std::size_t Utf8Length(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  unsigned min = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  // The lead byte keeps its low 7 - n bits. For C3 A9, 0xC3 & 0x1F is 0x03, and the loop makes
  // (0x03 << 6) | 0x29 = 0xE9, which is at least min 0x80, so 2 is returned.
  unsigned code = c & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b(i) & 0x3F);
  }
  // Rejects overlong forms (below min), values past U+10FFFF and UTF-16 surrogates, so only
  // shortest, valid code points pass.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

JsonValue ParseJson(std::string text) {
  JsonReader reader;
  return FromElement(reader.Parse(text));
}

JsonValue ToJsonValue(simdjson::dom::element element) { return FromElement(element); }

// A JSON string. Formula texts are byte strings: valid UTF-8 passes through,
// any other byte is written as the character of the same code.
std::string JsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  // std::to_chars without a format writes the shortest text that reads back to the same double.
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, result.ptr);
}

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      if (const std::size_t n = Utf8Length(s.substr(i)); n > 0) {
        out.append(s.substr(i, n));
        i += n;
        continue;
      }
    }
    // A byte of 0x80 or more that starts no valid sequence falls through to here along with the
    // ASCII bytes.
    ++i;
    switch (c) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace tracemont::cli
