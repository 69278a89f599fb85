// The curve tracer of digitizing: finds the pixels of one colour class in a
// picture and reduces them to a sparse list of points along the curve.
//
// Everything here works on a plain pixel buffer so that pictures from files,
// from the screen and from synthetic tests go through the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/geometry.h"
#include "base/pixel_buffer.h"

namespace tracemont {

class CurvePixelTest;

// A rectangle of pixels by its edges (y grows downwards). Whether the right
// and bottom edges belong to it is said where it is used.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Which colours count as the curve: inclusive bounds per channel and a
// dominance rule (1..3: that channel (red, green, blue) is the largest;
// -1..-3: it is the smallest; 0: no rule).
struct ColourClass {
  int lower[3] = {0, 0, 0};  // red, green, blue
  int upper[3] = {128, 128, 128};
  int rule = 0;

  // Whether a 0x00BBGGRR colour belongs to the class. Rules outside -3..3
  // count as the nearest of them.
  bool Accepts(Colour colour) const;
  friend bool operator==(const ColourClass&, const ColourClass&) = default;
};

// The class of a drawing colour command (32850 red .. 32855 gray); any other
// command gets the black class.
ColourClass ColourClassOf(int colourCommand);
// Exactly one colour, no rule (the colour picked on the screen).
ColourClass ExactColourClass(Colour colour);

// Grid cell size in pixels, each at least 2.
struct CellSize {
  int width = 2;
  int height = 2;
  friend bool operator==(CellSize, CellSize) = default;
};

// Cells for a digitizing step (0.1 mm) on a device with the given pixels per
// inch: half the step's length in pixels in each direction, at least 2.
CellSize StepToCells(int step, int dpiX, int dpiY);

// The grid-based tracer (`DigitTracer`). One object per run; Trace may be
// called again and starts afresh.
class DigitTracer {
 public:
  DigitTracer(const ColourClass& colours, CellSize cells);

  // The points of the curve in pixel coordinates of `picture`, in emitting
  // order: cells of the grid over `search` that collect enough matching
  // pixels, then 2 x 2 blocks of what is left. Pixels count when they lie
  // in the search rectangle (left and top edges included, right and bottom
  // excluded) and in the picture; with skipWhite pure white ones are
  // ignored whatever the class says. Empty when nothing matches.
  std::vector<Point> Trace(const PixelBuffer& picture, const PixelRect& search, bool skipWhite);
  // The same with the pixels `test` accepts instead of the colour class.
  std::vector<Point> Trace(const PixelBuffer& picture, const PixelRect& search, bool skipWhite,
                           CurvePixelTest& test);

  // Hits a cell needs to emit a point in the last run (at least 1).
  int Threshold() const { return threshold_; }
  // Matching pixels per occupied cell in the last run (truncated).
  int MeanHits() const { return meanHits_; }

 private:
  // A cell that holds at least one hit. Cells without hits never emit, so
  // only these are kept: a big picture's grid has millions of cells and a
  // curve crosses few of them.
  struct TraceCell {
    int column = 0;
    int row = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
    int count = 0;      // hits still to account for
    int hits = 0;       // hits counted, for the mean point
    Point mean;
  };
  struct FreeDeleter {
    void operator()(std::uint32_t* p) const;
  };
  // Lays the grid over the part of `search` the picture covers; false when
  // there is nothing to trace.
  bool Prepare(const PixelBuffer& picture, const PixelRect& search);
  template <class Hit>
  void Count(const PixelBuffer& picture, const PixelRect& search, bool skipWhite, Hit&& hit);
  void Count(const PixelBuffer& picture, const PixelRect& search, bool skipWhite);
  void Summarise(std::int64_t matching);
  void Emit(std::vector<Point>& out);

  ColourClass colours_;
  CellSize cells_;
  PixelRect search_;
  int columns_ = 0;
  int rows_ = 0;
  // Per cell of the grid (row by row) its place in hit_ plus one, 0 when
  // it holds no hit; zero pages from the system, touched only where hits are.
  std::unique_ptr<std::uint32_t[], FreeDeleter> slotOf_;
  std::vector<TraceCell> hit_;
  int meanHits_ = 0;
  int threshold_ = 1;
};

// sum / n rounded to the nearest integer (halves away from zero); n > 0.
std::int64_t RoundedMean(std::int64_t sum, std::int64_t n);

}  // namespace tracemont
