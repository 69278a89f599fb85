// The markers of a scatter plot: where a curve's tracing gives many points
// per marker (every cell its pixels cross), a scatter plot wants one point
// per marker, at its centre.
//
// Each blob of matching pixels (runs of the run table, gaps of a pixel
// bridged) is a marker candidate, each pixel weighed by how much of it the
// marker covers (its colour between the background's and the blob's
// strongest ink). A marker's centre is the mean of its pixels (hollow
// markers, rings, have the same one), or the middle of its box where the
// two differ (a triangle). The typical marker is the median blob of a few
// pixels or more; blobs under 0.3 of it are specks (noise, bits of text)
// and left out. A blob covering k >= 2 typical ones, or spreading much
// further than a typical one (two that overlap by more than half), is
// several markers: how many, by k-means parts that still spread too far;
// where, by matching the typical marker's own shape against the blob (and
// against what the others leave), which places hollow markers that overlap
// as well as filled ones. Blobs larger than kMostTouching markers (a line
// through the markers, a filled area) are no markers and are left out too.
// Specks and those are counted, so that a caller can say so.
#pragma once

#include <vector>

#include "acquire/curve_follower.h"
#include "base/geometry.h"
#include "base/pixel_buffer.h"

namespace tracemont {

// A point in pixel coordinates: pixel (i, j) covers [i, i+1) x [j, j+1).
struct PixelCentre {
  double x = 0.0;
  double y = 0.0;
};

struct MarkerSearch {
  std::vector<PixelCentre> centres;  // ordered by x, then y
  int specks = 0;                    // blobs far smaller than a marker
  int oversized = 0;                 // blobs larger than kMostTouching markers
};

inline constexpr int kMostTouching = 6;

// The markers of the runs of `picture` (the run table's picture), drawn on
// `background`.
MarkerSearch FindMarkers(const RunTable& runs, const PixelBuffer& picture, Colour background);

}  // namespace tracemont
