/*
 * Maps point-colour and marker-shape commands to the indices stored in files and back, and gives
 * each colour's line and fill values and its display name. Every colour lookup scans the single
 * table kColours, whose row position is the file index, so reordering its rows changes how stored
 * files read. Unknown inputs never fail: they fall back to gray, black or an empty name.
 */
#include "base/colours.h"

#include "base/string_ids.h"
#include "base/text.h"

namespace tracemont {
namespace {

struct ColourEntry {
  int command;
  int nameId;
  Colour line;
  Colour fill;
};

// Indexed by the file index.
constexpr ColourEntry kColours[kColourCount] = {
    {cmd::kBlackPoints, str::kColourBlack, Rgb(0, 0, 0), Rgb(192, 192, 192)},
    {cmd::kBluePoints, str::kColourBlue, Rgb(0, 0, 128), Rgb(173, 216, 230)},
    {cmd::kGreenPoints, str::kColourGreen, Rgb(0, 128, 0), Rgb(144, 238, 144)},
    {cmd::kRedPoints, str::kColourRed, Rgb(255, 0, 0), Rgb(255, 182, 193)},
    {cmd::kBrownPoints, str::kColourBrown, Rgb(165, 42, 42), Rgb(255, 250, 205)},
    {cmd::kGrayPoints, str::kColourGray, Rgb(128, 128, 128), Rgb(211, 211, 211)},
};

const ColourEntry* FindColour(int command) {
  for (const ColourEntry& e : kColours)
    if (e.command == command) return &e;
  return nullptr;
}

}  // namespace

int ColourIndexOfCommand(int command) {
  for (int i = 0; i < kColourCount; ++i)
    if (kColours[i].command == command) return i;
  // 5 is the row of kGrayPoints in kColours, so an unknown command reads back as gray through
  // ColourCommandOfIndex.
  return 5;
}

int ColourCommandOfIndex(int index) {
  if (index < 0 || index >= kColourCount) return cmd::kGrayPoints;
  return kColours[index].command;
}

Colour LineColourOfCommand(int command) {
  const ColourEntry* e = FindColour(command);
  return e ? e->line : Rgb(0, 0, 0);
}

Colour FillColourOfCommand(int command) {
  const ColourEntry* e = FindColour(command);
  return e ? e->fill : Rgb(192, 192, 192);
}

std::string ColourNameOfCommand(int command) {
  const ColourEntry* e = FindColour(command);
  return e ? LoadStr(e->nameId) : std::string();
}

// Shape indices equal the MarkerShape values: Cross 0, Triangle 1, Round 2. Round is the fallback
// in both directions.
int ShapeIndexOfCommand(int command) {
  if (command == cmd::kCrossPoints) return 0;
  if (command == cmd::kTrianglePoints) return 1;
  return 2;
}

int ShapeCommandOfIndex(int index) {
  if (index == 0) return cmd::kCrossPoints;
  if (index == 1) return cmd::kTrianglePoints;
  return cmd::kRoundPoints;
}

}  // namespace tracemont
