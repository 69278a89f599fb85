// The correlation table of the selected points, colour by colour, and the
// confidence ellipse built from it: what the correlation dialog and the
// ellipse dialog do, without the windows, so that the batch tool answers
// the same numbers.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "approx/correlation.h"
#include "base/dot_value.h"
#include "base/geometry.h"

namespace tracemont {

class CMainDoc;
class CPlotFunc;
struct DocumentData;

// The interval counts of the "Interfacing" list: 2 x 2 .. 10 x 10.
constexpr int kMinIntervals = 2;
constexpr int kMaxIntervals = 10;

// For each colour index 0..5 the points of the visible series of that
// colour, in series order: their selected points in selection order, or
// every point with `allPoints`. Records are X, Y, Z with flag 0; points
// whose X or Y is not finite are left out.
std::array<std::vector<DotValue>, 6> GatherColourPoints(const DocumentData& document, bool allPoints);

class CorrelationTable {
 public:
  // Takes the points of the six colours and computes every row on an
  // N x N interfacing grid (N clamped to 2..10). Every colour with points
  // is used, every other one is not.
  void Fill(std::array<std::vector<DotValue>, 6> points, int intervals);
  // Another grid: the rows again, and every colour with points used again.
  void SetIntervals(int intervals);
  int Intervals() const { return intervals_; }

  // A colour's check box: the Sum row follows; the colour's own row stays.
  void SetUsed(int colour, bool used);
  bool Used(int colour) const;
  const CorrelationRow& Row(int colour) const;
  const CorrelationRow& Sum() const { return sum_; }
  const std::vector<DotValue>& Points(int colour) const;

  // The points of the used colours joined in colour order 0..5.
  std::vector<DotValue> JoinedPoints() const;
  // The colour command of the one used colour; 0 when several are used.
  int UsedColourCommand() const;

 private:
  void ComputeSum();
  std::array<std::vector<DotValue>, 6> points_;
  std::array<bool, 6> used_{};
  std::array<CorrelationRow, 6> rows_;
  CorrelationRow sum_;
  int intervals_ = kMinIntervals;
};

// What "Ellipse..." hands to the ellipse dialog: the joined points, their
// bounding box as four corners (min X, min Y), (min X, max Y), (max X, max Y),
// (max X, min Y), and the colour command (0 for several colours).
struct EllipseRequest {
  std::vector<DotValue> points;
  std::vector<DotValue> range;
  int colourCommand = 0;
};
// Nothing when no used colour has points.
std::optional<EllipseRequest> EllipseRequestOf(const CorrelationTable& table);

// The choices of the ellipse dialog.
struct EllipseStyle {
  Colour colour = 0;
  int width = 10;  // 0.1 mm
  bool axis = false;
  bool centreLines = false;
};
// The line colour the ellipse dialog starts with: that of the colour
// command, black for none.
Colour EllipseStartColour(int colourCommand);

// Fits the ellipse and makes it a function of the document (one undo step):
// the request's colour command, or `currentColourCommand` when it is 0; the
// dialog's colour and width; the axes as the corridor flag, the centre
// lines as the sampler option. Nothing (no object, nothing reported) when
// the points have no two-dimensional spread.
CPlotFunc* BuildEllipse(CMainDoc& doc, const EllipseRequest& request, int currentColourCommand,
                        const EllipseStyle& style);

}  // namespace tracemont
