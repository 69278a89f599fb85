// The requests of the batch commands that answer line by line: each line of
// the input is one JSON request.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "cli/json.h"

namespace tracemont::cli {

// Lines up to this length are read whole and parsed at once; longer ones
// (requests of many thousands of points) are parsed while they are read,
// so that their text is never held: a request of a million points then
// costs little more than its points.
constexpr std::size_t kLargeRequest = std::size_t{1} << 20;

// One line of the input.
struct RequestLine {
  bool end = false;    // no line is left
  bool blank = false;  // only white space: no request
  JsonValue value;     // the request, when `error` is empty
  std::string error;   // why the line is no JSON, in the reader's words
};

// Reads the lines of `in` one after the other. A reply can be written
// between two lines: nothing is read beyond the line asked for while that
// would wait for more input.
class RequestReader {
 public:
  explicit RequestReader(std::istream& in) : in_(in) {}

  RequestLine Next();

 private:
  // More bytes in buffer_ (at least one unless the input ended); false at
  // the end of the input.
  bool Fill();
  RequestLine ParseLarge(std::string head);
  // Drops the rest of the line (up to and with its line feed).
  void SkipLine();

  friend class LineStream;
  std::istream& in_;
  std::vector<char> buffer_ = std::vector<char>(std::size_t{1} << 16);
  std::size_t at_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  JsonReader small_;
};

}  // namespace tracemont::cli
