// Windows of other programs, for a plot edited in place inside a container:
// Qt can put a window into a foreign one but does not follow the foreign
// window's size, so it is asked from the X server (X11 only).
#pragma once

#include <QSize>
#include <optional>

namespace tracemont {

// Whether windows of other programs can hold ours here (the X11 platform).
bool CanEmbedInForeignWindows();

// The size of window `id` of any program on the display; nothing when there
// is no such window or the platform is not X11.
std::optional<QSize> ForeignWindowSize(unsigned long long id);

}  // namespace tracemont
