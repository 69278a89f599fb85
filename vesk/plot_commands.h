// Vesk's three commands on a Tracemont plot, "Add Points", "Get Points" and
// "Change Properties", as calls of the plot's automation interface by
// dispatch id. They take the call as a function so that they run on any
// transport (the client library's DispatchProxy::Invoke in the program).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "automation/variant.h"
#include "platform/client/dispatch_proxy.h"

namespace vesk {

using tracemont::CallResult;
using tracemont::Variant;

using Invoker =
    std::function<CallResult(int dispid, std::uint16_t kind, const std::vector<Variant>& args)>;

// The dispatch ids Vesk calls.
namespace dispid {
constexpr int kAxeXname = 2;
constexpr int kAxeXunit = 3;
constexpr int kAxeXstart = 4;
constexpr int kAxeXscale = 5;
constexpr int kAxeYname = 6;
constexpr int kAxeYunit = 7;
constexpr int kAxeYstart = 8;
constexpr int kAxeYscale = 9;
constexpr int kDocTitle = 10;
constexpr int kDocComment = 11;
constexpr int kDocWidth = 12;
constexpr int kDocHeight = 13;
constexpr int kVisible = 14;
constexpr int kDotsNew = 21;
constexpr int kDocUpdate = 22;
constexpr int kDotsAddPoint = 24;
constexpr int kDotsColorNumGet = 25;
constexpr int kDotsColorNumSet = 26;
constexpr int kDotsShapeGet = 27;
constexpr int kDotsShapeSet = 28;
constexpr int kDotsWidthGet = 29;
constexpr int kDotsWidthSet = 30;
constexpr int kDotsAspectGet = 31;
constexpr int kDotsAspectSet = 32;
constexpr int kDotsNameGet = 33;
constexpr int kDotsNameSet = 34;
constexpr int kDotsShowLine = 35;
constexpr int kSelectedGetStart = 36;
constexpr int kSelectedGetStop = 37;
constexpr int kSelectedGetDot = 38;
constexpr int kDotsUpdate = 40;
constexpr int kDotsAddPoints = 41;
constexpr int kSelectedGetDots = 42;
}  // namespace dispid

// Add Points: the series "By one" (20 points added one at a time) and "At
// once" (1000 points on an ellipse in one array). The ids DotsNew returned
// (-1 when it failed); the caller remembers the last one.
struct AddPointsResult {
  std::int32_t byOne = -1;
  std::int32_t atOnce = -1;
};
AddPointsResult AddPoints(const Invoker& call);

// Get Points: the points selected in the plot's areas, one at a time below
// 10 (they come last first), else in one array of X, Y, Z.
struct GetPointsResult {
  std::int32_t count = 0;  // SelectedGetStart's answer
  bool oneArray = false;
  std::vector<double> values;  // X, Y, Z of each point read
};
GetPointsResult GetPoints(const Invoker& call);

// Change Properties after the item has taken its new size: the page takes
// `pageWidth` x `pageHeight` (0.1 mm), the texts and scales of the plot are
// set, and the series `series` (the last Add Points made; 0 before any)
// takes the next colour and shape, a doubled marker size (5 above 50), a
// doubled aspect (0.25 above 10), a new name and connecting lines.
void ChangeProperties(const Invoker& call, std::int32_t series, std::int32_t pageWidth,
                      std::int32_t pageHeight);

// The size Change Properties gives the item: 12000 x 8000 (0.01 mm).
inline constexpr int kChangedExtentWidth = 12000;
inline constexpr int kChangedExtentHeight = 8000;

}  // namespace vesk
