// The picture filters of the density tones, applied to the working copy of
// the painted pixels: plain arithmetic on a pixel buffer.
#pragma once

#include "base/surface.h"

namespace tracemont {

enum class PictureFilter { kNone = 0, kBlur = 1, kSharpen = 2, kContrast = 3, kGrey = 4, kInvert = 5 };

// The filter of a number (anything outside 0..5 is kNone).
PictureFilter PictureFilterOf(int value);

// Filters every pixel: blur (the mean of the 3 x 3 neighbourhood, interior
// pixels only, from a copy), sharpen (2 centre - mean of the 8 neighbours,
// per channel, limited to 0..255, interior pixels only), contrast (a channel
// of 128 or more becomes min(255, trunc(1.2 c)), a smaller one
// trunc(c 0.8333333333333334)), grey (trunc(0.33 r + 0.56 g + 0.11 b) in all
// three channels), invert (255 - c).
void ApplyPictureFilter(PixelBuffer& buffer, PictureFilter filter);

}  // namespace tracemont
