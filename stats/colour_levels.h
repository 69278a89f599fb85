// The colour levels of the density tones. Level 0 holds the palette of the
// colour scale; levels 1..6 each hold the line colour of one point colour
// (file index 0..5), so that a density of red points shows red.
#pragma once

#include <array>
#include <vector>

#include "base/geometry.h"

namespace tracemont {

class ColourLevel {
 public:
  // An empty list counts as one black colour.
  explicit ColourLevel(std::vector<Colour> colours = {});

  // The colour at position p (clamped to 0..1; NaN is 0). One colour C goes
  // from white at 0 to C at 1, each channel 255 - (255 - C) p. Of n colours
  // the one at idx = trunc(n p) (at most n - 1) is mixed with the next as
  // (1 - p) table[idx] + p table[idx + 1] per channel, each table beginning
  // with white; so the colours change in bands at multiples of 1 / n.
  Colour At(double p) const;
  // The last colour of the level.
  Colour Last() const { return colours_.back(); }
  std::size_t Size() const { return colours_.size(); }

 private:
  std::vector<Colour> colours_;
  std::array<std::vector<int>, 3> tables_;  // red, green, blue; each 255 first
};

// The seven levels: the palette, then the six point colours.
std::array<ColourLevel, 7> BuildColourLevels(const std::vector<std::int32_t>& palette);

// Colours of several levels mixed as inks on white: every channel is 255
// less the sum over the levels of p (255 - channel of the level's colour),
// clamped to 0..255. No level gives white; one level at p gives the level's
// own colour at p; red and green at full density give black.
Colour MixLevels(const std::array<ColourLevel, 7>& levels, const std::array<double, 7>& positions);

}  // namespace tracemont
