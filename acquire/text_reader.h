// Reading a line of printed text off a small grey picture (the labels of an
// axis). The reader behind it is an optical character recognition engine;
// tests and callers that have none give a reader of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tracemont {

// Grey levels row by row from the top-left corner, 0 black to 255 white.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class TextReader {
 public:
  virtual ~TextReader() = default;
  // False when the reader cannot read at all (no engine, no language data).
  virtual bool Available() = 0;
  // The text of one line of number-like text (digits, signs, points,
  // exponents); empty when nothing was read.
  virtual std::string ReadLine(const GreyImage& line) = 0;
};

// The program's reader: Tesseract with its English data, offline. Made on
// first use (loading the data takes a moment) and kept.
std::unique_ptr<TextReader> MakeOcrReader();

}  // namespace tracemont
