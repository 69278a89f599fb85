/*
 * Converts window placements to and from a comma-separated text of ten integers, and formats scale
 * values for text fields. FormatPlacement writes flags and show command as unsigned and the eight
 * coordinates as signed; ParsePlacement reads exactly that shape back and refuses anything else;
 * PlacementToRestore picks the show state a restored window uses.
 */
#include "app/window_placement.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/text.h"

namespace tracemont {

std::string FormatPlacement(const WindowPlacement& p) {
  return StrFormat("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCommand, p.minX, p.minY, p.maxX,
                   p.maxY, p.left, p.top, p.right, p.bottom);
}

std::optional<WindowPlacement> ParsePlacement(const std::string& text) {
  std::vector<long long> numbers;
  const char* at = text.c_str();
  while (*at != '\0') {
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading whitespace itself; errno is cleared before each call so that a number
    // out of range, reported as ERANGE, refuses the text rather than being clamped.
    const long long n = std::strtoll(at, &end, 10);
    if (end == at || errno != 0) return std::nullopt;
    numbers.push_back(n);
    at = end;
    while (*at == ' ') ++at;
    // Spaces may follow a number, then a comma or the end. A trailing comma ends the loop cleanly,
    // so "1,...,10," is accepted and only the count decides.
    if (*at == ',') ++at;
    else if (*at != '\0') return std::nullopt;
  }
  // Exactly ten numbers. The first two must fit uint32_t and the other eight must fit int, or
  // nothing is returned.
  if (numbers.size() != 10) return std::nullopt;
  for (int i = 0; i < 2; ++i)
    if (numbers[static_cast<std::size_t>(i)] < 0 || numbers[static_cast<std::size_t>(i)] > std::numeric_limits<std::uint32_t>::max())
      return std::nullopt;
  for (std::size_t i = 2; i < 10; ++i)
    if (numbers[i] < std::numeric_limits<int>::min() || numbers[i] > std::numeric_limits<int>::max())
      return std::nullopt;
  WindowPlacement p;
  p.flags = static_cast<std::uint32_t>(numbers[0]);
  p.showCommand = static_cast<std::uint32_t>(numbers[1]);
  int* fields[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
  for (std::size_t i = 0; i < 8; ++i) *fields[i] = static_cast<int>(numbers[i + 2]);
  return p;
}

WindowPlacement PlacementToRestore(WindowPlacement stored, std::uint32_t requestedShow) {
  // Only a non-normal request overrides the stored show command. Asking for a normal show keeps
  // whatever state was saved.
  if (requestedShow != WindowPlacement::kShowNormal) stored.showCommand = requestedShow;
  return stored;
}

std::string ScaleFieldText(double value) {
  const double whole = std::fabs(std::trunc(value));
  // Fewer decimals as the whole part grows. For example, 12.345 gives " 12.35", 2500.0 gives
  // "2500.0", and 123456.0 gives "1.235e+05".
  if (whole <= 1000) return StrFormat("%6.2f", value);
  if (whole <= 10000) return StrFormat("%6.1f", value);
  return StrFormat("%4.4g", value);
}

}  // namespace tracemont
