/*
 * Formats printf-style arguments into a std::string and looks up English texts by id in a constant
 * table. StrFormat measures the result with a first vsnprintf call on a copy of the argument list,
 * then writes into a string sized to fit. LoadStr binary-searches the table, so every new entry
 * must keep the ids in ascending order, or lookups of it and of its neighbours may miss.
 */
#include "base/text.h"

#include "base/string_ids.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

namespace tracemont {

std::string StrFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A va_list is used up by the call that reads it, so the measuring call gets its own copy and
  // `args` stays fresh for the real write.
  va_list copy;
  va_copy(copy, args);
  // With a null buffer and size 0, vsnprintf writes nothing and returns the length the text would
  // have, without the terminating null, or a negative value on an encoding error.
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // An empty result (0) or an error (negative) leaves `out` empty.
  if (needed > 0) {
    // One extra byte for the null that vsnprintf always writes: "%d" with 42 needs 2, so the
    // buffer has 3 and is cut back to 2 afterwards.
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  return out;
}

// Four significant digits, at least four characters wide: 3.14159 gives "3.142", and 1.0 gives "
// 1" because %g drops trailing zeros and pads on the left.
std::string FormatG(double v) { return StrFormat("%4.4g", v); }

namespace {

// One row of the string table; `text` points at a string literal that lives for the whole program,
// and LoadStr copies it into the returned string.
struct StringEntry {
  int id;
  const char* text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {str::kCoordinates, " X: %5.2f     Y: %5.2f"},
    {str::kNoPointsToCalculate, "There are no points to calculate."},
    {str::kCheckStrings, "Check strings, please. Possible errors are:"},
    {str::kPaintLegend, "Paint 'Legend'"},
    {str::kRemoveCommentary, "Remove commentary"},
    {str::kEditCommentary, "Edit commentary"},
    {str::kBuildFormulaFunction, "Build function on formula"},
    {str::kTransformCaption, "Transform selected points to new series"},
    {str::kUnitCm, "cm."},
    {str::kUnitInch, "inch"},
    {str::kFormatInteger, "%d"},
    {str::kFormatFixed2, "%6.2f"},
    {str::kFormatFixed1, "%6.1f"},
    {str::kFormatGeneral, "%4.4g"},
    {str::kFormatFixed3, "%6.3f"},
    {str::kFormatFixed4, "%6.4f"},
    {str::kFormatFixed5, "%7.5f"},
    {str::kFormatFixed0, "%6.0f"},
    {str::kPointsMin, "Points min"},
    {str::kPointsMax, "Points max"},
    {str::kMinMaxMiddle, "(Min+Max)/2"},
    {str::kDeviation, "Deviation"},
    {str::kComputedArea, "Computed area"},
    {str::kMean, "Mean"},
    {str::kCorrelation, "Correlation"},
    {str::kParameter, "Parameter"},
    {str::kRangeFrom, "%s from"},
    {str::kRangeTo, "%s to"},
    {str::kSeriesSpray, "Spray"},
    {str::kSeriesLine, "Line"},
    {str::kSeriesRead, "Read"},
    {str::kSeriesDigit, "Digit"},
    {str::kAreaClip, "Clip"},
    {str::kAreaRect, "Rect"},
    {str::kAreaRange, "Range"},
    {str::kDefaultTitle, "Points (X,Y) distribution"},
    {str::kDefaultComment, "Commentaries: "},
    {str::kRemoveSelectedObjects, "All objects selecteded will be removed."},
    {str::kRemovePointsInArea, "All points in area will be removed."},
    {str::kCopySelectedColour, "Copy selected %s points"},
    {str::kCopyAllSelected, "Copy all selected points"},
    {str::kRemoveSelectedColour, "Remove selected %s points"},
    {str::kRemoveAllSelected, "Remove all selected points"},
    {str::kNetworkPoor,
     "The number of iterations had appeared poor\nfor neural network training.\n\nChange the step "
     "or the number of neurons\nand repeat the calculation."},
    {str::kPluginAbsent,
     "User defined function is absent.\n\nChange the plug-in DLL in subdirectory [Appr]\nand "
     "repeat the calculation."},
    {str::kNonLinearPoor,
     "The iterations did not converge\nfor the non-linear function.\n\nChange the start values, "
     "the step or the number of iterations\nand repeat the calculation."},
    {str::kColourBlack, "Black"},
    {str::kColourBlue, "Blue"},
    {str::kColourGreen, "Green"},
    {str::kColourRed, "Red"},
    {str::kColourBrown, "Brown"},
    {str::kColourGray, "Gray"},
    {str::kFunctionThroughColour, "Function through %s selected point"},
    {str::kFunctionThroughAll, "Function through all selected points"},
    {str::kCorrelationInArea, "Correlation of points in area"},
    {str::kNoPointsInAreas, "There are no points in areas selected"},
    {str::kEllipseTip, "Draw Confidence ellipse on selected points"},
    {str::kChooseFunction, "Choose function "},
    {str::kCorrelationTip, "X,Y points correlation coefficient"},
    {str::kInterfacingTip, "X,Y points interfacing coefficient in (N x N) intervals"},
    {str::kTransformThroughColour, "Transformation through %s selected point"},
    {str::kTransformThroughAll, "Transformation through all selected points"},
    {str::kPieceLinearTitle, "Lines with step %4.4g"},
    {str::kClosedSplineTitle, "Closed spline curve on %d points"},
    {str::kClosedSplineError, "Spline error: it is not enough points"},
    {str::kSectionsTitle, "Sections %d"},
    {str::kNeuralTitle, "Neural network on %d neurons"},
    {str::kLogistic1Title, "Logistic V = %f + %f/(1 + exp(%f+%f*U))"},
    {str::kLogistic2Title, "Logistic ln(V-%f) = %f - %f*exp(-U)"},
    {str::kFourierTitle, "Fourier approximation on %d harmonics"},
    {str::kEllipseTitle, "Ellipse: %4.4g *dX2 %s %4.4g*dX*dY + %4.4g *dY2 = 1"},
    {str::kEllipsePoint, "Ellipse: point"},
};

}  // namespace

// lower_bound needs the table sorted by id; it returns the first entry whose id is not below `id`.
// If two entries share an id, the first one wins.
std::string LoadStr(int id) {
  const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                   [](const StringEntry& e, int key) { return e.id < key; });
  // Past the end, or landing on a larger id, both mean the id is absent.
  if (it == std::end(kStrings) || it->id != id) return {};
  return it->text;
}

}  // namespace tracemont
