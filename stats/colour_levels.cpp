/*
 * Each level keeps its colours cut to 24 bits and, per channel, a table of white followed by each
 * colour's channel value, which At interpolates between; a single colour blends from white.
 * BuildColourLevels puts the palette in level 0 and one command colour in each later level, and
 * MixLevels treats levels 1 onward as inks that each subtract from white.
 */
#include "stats/colour_levels.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"

namespace tracemont {
namespace {

double Position(double p) { return std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0); }

int Channel(Colour c, int channel) {
  switch (channel) {
    case 0: return RedOf(c);
    case 1: return GreenOf(c);
    default: return BlueOf(c);
  }
}

// Truncates before clamping: 254.9 gives 254 and -3.0 gives 0.
int ToChannel(double v) { return std::clamp(static_cast<int>(v), 0, 255); }

}  // namespace

ColourLevel::ColourLevel(std::vector<Colour> colours) : colours_(std::move(colours)) {
  if (colours_.empty()) colours_.push_back(0);
  // Drops any bits above the low 24 of each colour.
  for (Colour& c : colours_) c &= 0xFFFFFFu;
  for (int channel = 0; channel < 3; ++channel) {
    std::vector<int>& table = tables_[static_cast<std::size_t>(channel)];
    // n + 1 entries, white first, so At's table[idx + 1] stays in range because idx is at most n -
    // 1.
    table.reserve(colours_.size() + 1);
    table.push_back(255);
    for (const Colour c : colours_) table.push_back(Channel(c, channel));
  }
}

Colour ColourLevel::At(double p) const {
  p = Position(p);
  std::array<int, 3> rgb{};
  const std::size_t n = colours_.size();
  // One colour with red 200 at p = 0.5 gives 255 - 55 x 0.5 = 227.5, truncated to 227.
  if (n < 2) {
    for (int channel = 0; channel < 3; ++channel)
      rgb[static_cast<std::size_t>(channel)] = ToChannel(255 - (255 - Channel(colours_[0], channel)) * p);
  } else {
    // With n = 4 and p = 0.6, idx = 2 mixes 0.4 x table[2] + 0.6 x table[3]; at p = 1, idx is
    // capped at 3 and the result is the last colour.
    const auto idx = std::min<std::size_t>(static_cast<std::size_t>(n * p), n - 1);
    for (std::size_t channel = 0; channel < 3; ++channel) {
      const std::vector<int>& table = tables_[channel];
      rgb[channel] = ToChannel((1 - p) * table[idx] + p * table[idx + 1]);
    }
  }
  return Rgb(rgb[0], rgb[1], rgb[2]);
}

std::array<ColourLevel, 7> BuildColourLevels(const std::vector<std::int32_t>& palette) {
  std::vector<Colour> colours;
  colours.reserve(palette.size());
  for (const std::int32_t c : palette) colours.push_back(static_cast<Colour>(c));
  std::array<ColourLevel, 7> levels;
  levels[0] = ColourLevel(std::move(colours));
  for (int index = 0; index < kColourCount; ++index)
    levels[static_cast<std::size_t>(index) + 1] = ColourLevel({LineColourOfCommand(ColourCommandOfIndex(index))});
  return levels;
}

Colour MixLevels(const std::array<ColourLevel, 7>& levels, const std::array<double, 7>& positions) {
  std::array<double, 3> absorbed{};
  // Starting at 1 skips level 0, the palette. Each level's last colour is used at full strength,
  // weighted by p: red (255, 0, 0) at 0.5 absorbs 127.5 green and blue, giving (255, 127, 127).
  for (std::size_t k = 1; k < levels.size(); ++k) {
    const double p = Position(positions[k]);
    if (p == 0) continue;
    const Colour c = levels[k].Last();
    for (int channel = 0; channel < 3; ++channel)
      absorbed[static_cast<std::size_t>(channel)] += p * (255 - Channel(c, channel));
  }
  return Rgb(ToChannel(255 - absorbed[0]), ToChannel(255 - absorbed[1]), ToChannel(255 - absorbed[2]));
}

}  // namespace tracemont
