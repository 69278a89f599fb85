// Ids of the program's string table (base/text.cpp holds the English
// texts). Code names a text by its constant, never by its number.
#pragma once

namespace tracemont::str {

constexpr int kCoordinates = 110;           // " X: %5.2f     Y: %5.2f"
constexpr int kNoPointsToCalculate = 2601;  // "There are no points to calculate."
constexpr int kCheckStrings = 2602;         // "Check strings, please. Possible errors are:"
constexpr int kPaintLegend = 32702;         // "Paint 'Legend'"
constexpr int kRemoveCommentary = 32712;    // "Remove commentary"
constexpr int kBuildFormulaFunction = 33302;  // "Build function on formula"
constexpr int kTransformCaption = 33304;     // "Transform selected points to new series"
constexpr int kUnitCm = 41510;              // "cm."
constexpr int kUnitInch = 41514;            // "inch"
constexpr int kFormatInteger = 41522;       // "%d"
constexpr int kFormatFixed2 = 41523;        // "%6.2f"
constexpr int kFormatFixed1 = 41524;        // "%6.1f"
constexpr int kFormatGeneral = 41525;       // "%4.4g"
constexpr int kFormatFixed3 = 41526;        // "%6.3f"
constexpr int kFormatFixed4 = 41527;        // "%6.4f"
constexpr int kFormatFixed5 = 41528;        // "%7.5f"
constexpr int kFormatFixed0 = 41529;        // "%6.0f"
constexpr int kPointsMin = 41547;           // "Points min"
constexpr int kPointsMax = 41550;           // "Points max"
constexpr int kMinMaxMiddle = 41551;        // "(Min+Max)/2"
constexpr int kDeviation = 41552;           // "Deviation"
constexpr int kComputedArea = 41553;        // "Computed area"
constexpr int kMean = 41554;                // "Mean"
constexpr int kCorrelation = 41555;         // "Correlation"
constexpr int kParameter = 41560;           // "Parameter"
constexpr int kRangeFrom = 41561;           // "%s from"
constexpr int kRangeTo = 41562;             // "%s to"
constexpr int kSeriesSpray = 41570;         // "Spray"
constexpr int kSeriesLine = 41571;          // "Line"
constexpr int kSeriesRead = 41572;          // "Read"
constexpr int kSeriesDigit = 41573;         // "Digit"
constexpr int kAreaClip = 41575;            // "Clip"
constexpr int kAreaRect = 41576;            // "Rect"
constexpr int kAreaRange = 41577;           // "Range"
constexpr int kDefaultTitle = 41590;        // "Points (X,Y) distribution"
constexpr int kDefaultComment = 41591;      // "Commentaries: "
constexpr int kRemoveSelectedObjects = 41634;  // "All objects selecteded will be removed."
constexpr int kRemovePointsInArea = 41639;  // "All points in area will be removed."
constexpr int kCopySelectedColour = 41641;  // "Copy selected %s points"
constexpr int kCopyAllSelected = 41642;     // "Copy all selected points"
constexpr int kRemoveSelectedColour = 41643;  // "Remove selected %s points"
constexpr int kRemoveAllSelected = 41644;   // "Remove all selected points"
constexpr int kNetworkPoor = 41645;         // "The number of iterations had appeared poor ..."
constexpr int kPluginAbsent = 41646;
constexpr int kNonLinearPoor = 41647;       // "The iterations did not converge ..."        // "User defined function is absent. ..."
constexpr int kColourBlack = 41650;         // "Black" .. "Gray": 41650 + colour index
constexpr int kColourBlue = 41651;
constexpr int kColourGreen = 41652;
constexpr int kColourRed = 41653;
constexpr int kColourBrown = 41654;
constexpr int kColourGray = 41655;
constexpr int kFunctionThroughColour = 41670;  // "Function through %s selected point"
constexpr int kFunctionThroughAll = 41671;  // "Function through all selected points"
constexpr int kCorrelationInArea = 41673;   // "Correlation of points in area"
constexpr int kNoPointsInAreas = 41675;     // "There are no points in areas selected"
constexpr int kEllipseTip = 41676;          // "Draw Confidence ellipse on selected points"
constexpr int kChooseFunction = 41679;      // "Choose function "
constexpr int kCorrelationTip = 41680;      // "X,Y points correlation coefficient"
constexpr int kInterfacingTip = 41681;      // "X,Y points interfacing coefficient in (N x N) intervals"
constexpr int kTransformThroughColour = 41682;  // "Transformation through %s selected point"
constexpr int kTransformThroughAll = 41683;  // "Transformation through all selected points"
constexpr int kPieceLinearTitle = 41691;    // "Lines with step %4.4g"
constexpr int kClosedSplineTitle = 41692;   // "Closed spline curve on %d points"
constexpr int kClosedSplineError = 41693;   // "Spline error: it is not enough points"
constexpr int kSectionsTitle = 41694;       // "Sections %d"
constexpr int kNeuralTitle = 41695;         // "Neural network on %d neurons"
constexpr int kLogistic1Title = 41696;      // "Logistic V = %f + %f/(1 + exp(%f+%f*U))"
constexpr int kLogistic2Title = 41697;      // "Logistic ln(V-%f) = %f - %f*exp(-U)"
constexpr int kFourierTitle = 41698;        // "Fourier approximation on %d harmonics"
constexpr int kEllipseTitle = 41700;        // "Ellipse: %4.4g *dX2 %s %4.4g*dX*dY + ..."
constexpr int kEllipsePoint = 41701;        // "Ellipse: point"

}  // namespace tracemont::str
