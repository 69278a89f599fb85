// Where the controls of the sample's window stand: one row of buttons of
// the same fixed size and the tick box at its end, above the list and the
// written lines. Fixed, so that the buttons do not move with the window's
// size (and the end-to-end test presses them where they are).
#pragma once

namespace tracemont::drovik::layout {

inline constexpr int kMargin = 8;  // around the window's contents
inline constexpr int kGap = 6;     // between neighbours
inline constexpr int kButtonWidth = 108;
inline constexpr int kButtonHeight = 30;
inline constexpr int kCheckWidth = 150;

// The row, left to right.
enum Slot { kAddOne, kAddArray, kProperties, kDigitize, kGet, kVisible, kSlotCount };

// The centre of a control of the row in window coordinates.
inline constexpr int SlotCentreX(int slot) {
  return kMargin + slot * (kButtonWidth + kGap) +
         (slot == kVisible ? kCheckWidth : kButtonWidth) / 2;
}
inline constexpr int kRowCentreY = kMargin + kButtonHeight / 2;

}  // namespace tracemont::drovik::layout
