/*
 * Reads colour palettes from text. ParsePalettes splits the text into lines and keeps each line
 * that ParseLine turns into at least one colour. LoadPalettes reads at most kMaxText bytes of a
 * file and passes them on. StepPalette picks a neighbouring palette from such a list.
 */
#include "stats/palette.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace tracemont {
namespace {

constexpr std::size_t kMaxText = 1 << 20;

// Counting '\r' as a separator lets lines ending in CR LF parse.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|' || c == '\r'; }

// The colours of one line, or nothing when a field is not a colour.
std::optional<Palette> ParseLine(std::string_view line) {
  Palette palette;
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsSeparator(line[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    std::uint32_t value = 0;
    const char* first = line.data() + i;
    const char* last = line.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // A field such as "12a" leaves ptr short of its end, and a value above the 32-bit range fails
    // with an error; either one rejects the whole line.
    if (ec != std::errc() || ptr != last) return std::nullopt;
    palette.push_back(static_cast<std::int32_t>(value & 0xFFFFFFu));
    i = end;
  }
  return palette;
}

}  // namespace

std::vector<Palette> ParsePalettes(std::string_view text) {
  if (text.size() > kMaxText) text = text.substr(0, kMaxText);
  std::vector<Palette> palettes;
  std::size_t start = 0;
  // The <= also parses a last line without a newline: find then gives npos, end becomes the size,
  // and start moves past it.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (const auto palette = ParseLine(text.substr(start, end - start)); palette && !palette->empty())
      palettes.push_back(*palette);
    start = end + 1;
  }
  return palettes;
}

std::vector<Palette> LoadPalettes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text;
  text.resize(kMaxText);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParsePalettes(text);
}

Palette StepPalette(const std::vector<Palette>& list, const Palette& current, int step) {
  if (list.empty()) return current;
  const auto n = static_cast<long long>(list.size());
  const auto found = std::find(list.begin(), list.end(), current);
  // Example with three palettes and current not in the list: step 1 starts at -1 and gives index
  // 0, and step -1 starts at 3 and gives index 2. Adding n before the second % keeps a negative
  // sum in range.
  long long at = found != list.end() ? std::distance(list.begin(), found) : (step >= 0 ? -1 : n);
  at = ((at + step) % n + n) % n;
  return list[static_cast<std::size_t>(at)];
}

}  // namespace tracemont
