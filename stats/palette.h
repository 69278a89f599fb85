// The palettes of the density tones, read from "StrRes/bgcolors.txt" beside
// the program: one palette a line, colours as decimal 0x00BBGGRR numbers
// separated by any of space, tab, comma, semicolon or "|".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tracemont {

// A palette as the colour scale stores it (32-bit colours, at least one).
using Palette = std::vector<std::int32_t>;

// The palettes of a text. Blank lines are skipped, and so is a malformed
// line (a field that is not a whole decimal number from 0 to 4294967295);
// colours keep their low 24 bits. Very long texts are read up to 1 MB.
std::vector<Palette> ParsePalettes(std::string_view text);

// The palettes of a file; empty when it is missing or unreadable.
std::vector<Palette> LoadPalettes(const std::string& path);

// The palette `step` places from `current` in the list (wrapping round):
// `current` found in the list moves from its place, otherwise the walk
// starts before the first (step 1 gives the first) or after the last
// (step -1 gives the last). An empty list gives `current` back.
Palette StepPalette(const std::vector<Palette>& list, const Palette& current, int step);

}  // namespace tracemont
