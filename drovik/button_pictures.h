// The pictures of the sample's buttons: 16 x 15 pixels of 24-bit colour,
// drawn on a background colour that the buttons show as transparent.
#pragma once

#include <QColor>
#include <QImage>

namespace tracemont::drovik {

enum class ButtonPicture { kAddOne, kAddArray, kProperties, kDigitize, kGet };

inline constexpr int kPictureWidth = 16;
inline constexpr int kPictureHeight = 15;

// The classic button face; no picture uses it otherwise.
inline const QColor kPictureBackground{192, 192, 192};

QImage DrawButtonPicture(ButtonPicture which);

}  // namespace tracemont::drovik
