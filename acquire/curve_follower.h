// Curve following: of the pixels that match the curve's colour, keeps in
// each column the run that continues the curve traced so far, so that
// legend samples, text, markers and error bars of the same colour are left
// out and curves of one colour that do not touch come out separately.
//
// The matching pixels are cut into vertical runs, column by column. Tracks
// go from left to right: each column's runs are given to the tracks they
// continue (touching the track's last run, or near the position the track's
// last points predict), the rest start new tracks, and a track without a
// run for more columns than the gap limit ends. Tracks that end and start
// again where the first one's course leads are joined; short ones (text,
// legend samples) are dropped. Where a run reaches beyond the track's band
// on both sides (an error bar, a marker on the line), only the part that
// joins its neighbours is kept.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "acquire/curve_colour.h"
#include "acquire/digit_tracer.h"
#include "base/geometry.h"
#include "base/pixel_buffer.h"

namespace tracemont {

// Rows y0..y1 (inclusive) of one column.
struct RowSpan {
  int y0 = 0;
  int y1 = 0;
  int Length() const { return y1 - y0 + 1; }
  friend bool operator==(RowSpan, RowSpan) = default;
};

// The matching runs of a rectangle of a picture, column by column, each
// column's runs from the top down.
class RunTable {
 public:
  // Columns left..right-1 of the clipped search rectangle (left and top
  // included, right and bottom excluded); with skipWhite pure white pixels
  // never match.
  RunTable(const PixelBuffer& picture, const PixelRect& search, CurvePixelTest& test, bool skipWhite);
  int Left() const { return left_; }
  int Right() const { return right_; }
  std::span<const RowSpan> Column(int x) const;
  std::int64_t MatchingPixels() const { return matching_; }

 private:
  int left_ = 0;
  int right_ = 0;
  std::vector<std::uint32_t> first_;  // per column (and one past the last): index into runs_
  std::vector<RowSpan> runs_;
  std::int64_t matching_ = 0;
};

// One column of a followed curve: the rows kept there.
struct CurveColumn {
  int x = 0;
  RowSpan rows;
  double Centre() const { return 0.5 * (rows.y0 + rows.y1); }
};

struct FollowSettings {
  // Columns without a run that a track bridges; 0: automatic (a fortieth of
  // the search width, at least 12).
  int gapLimit = 0;
  // Tracks shorter than this share of the longest one are left out.
  double minShare = 0.15;
};

// The curves found in the runs, each as its columns from left to right
// (with holes where it was bridged), ordered by where they start (left to
// right, then top to bottom).
std::vector<std::vector<CurveColumn>> FollowCurves(const RunTable& runs, const FollowSettings& settings = {});

// Points along a followed curve about `spacing` pixels apart, following its
// centre line from its first column to its last; bridged holes get no point.
std::vector<Point> CurvePoints(const std::vector<CurveColumn>& curve, int spacing);

}  // namespace tracemont
