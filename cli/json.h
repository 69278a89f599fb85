// The JSON of the batch commands. Requests are read by simdjson (fast on
// requests of millions of points, exact number reading, and a clear message
// for a text that is not JSON); answers are written by the commands, their
// strings quoted here.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "approx/point_stats.h"

namespace tracemont::cli {

// A text that is not JSON: what is wrong, in the reader's words.
struct JsonError {
  std::string what;
};

// Reads one JSON text after another, reusing its memory. The elements of a
// parsed text live until the next Parse.
class JsonReader {
 public:
  // The one value of `text`; throws JsonError.
  // `text` is padded in place for the reader.
  simdjson::dom::element Parse(std::string& text);
  // Gives back the memory of the last text (its elements become invalid):
  // after a request of millions of numbers it is several times their size.
  void Release() { parser_ = simdjson::dom::parser(); }

 private:
  simdjson::dom::parser parser_;
};

// A JSON value as the commands read it.
struct JsonValue {
  // kRows is an array whose items are all arrays of two or three numbers
  // (points), kept as plain numbers: a request of millions of points is
  // read into this form, many times smaller than a value per number.
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject, kRows };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;
  std::vector<XyPoint> rows;  // kRows: x and y
  // kRows: z (0 for a row of two) and the width of each row, both empty
  // while every row has two numbers.
  std::vector<double> rowZ;
  std::vector<std::uint8_t> rowWidths;

  // The member of an object that comes first; nullptr if none.
  const JsonValue* First(std::string_view name) const {
    for (const auto& [key, value] : members)
      if (key == name) return &value;
    return nullptr;
  }
  JsonValue* First(std::string_view name) {
    return const_cast<JsonValue*>(std::as_const(*this).First(name));
  }

  // The member of an object (the last one when repeated); nullptr if none.
  const JsonValue* Find(std::string_view name) const {
    const JsonValue* found = nullptr;
    for (const auto& [key, value] : members)
      if (key == name) found = &value;
    return found;
  }
};

// The one value of `text` as a JsonValue; throws JsonError.
JsonValue ParseJson(std::string text);
// The value of a parsed text as a JsonValue (no kRows).
JsonValue ToJsonValue(simdjson::dom::element element);

// A JSON string: valid UTF-8 passes through, any other byte is written as the
// character of the same code, control characters escaped.
std::string JsonQuote(std::string_view s);

// A JSON number: the shortest text that reads back as `v`; null for NaN and
// the infinities, which JSON lacks.
std::string JsonNumber(double v);

}  // namespace tracemont::cli
