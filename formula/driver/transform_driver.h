// The transformation of points, without any window: the points handed in,
// the fields of the sheet's three pages, the parameters a..d (constants, the
// means of the points, or functions of the document evaluated at each
// point), the limits on u, v, x and y, the check of the formulas and the
// build of the new series (source 5).
//
// The sheet is one undoable edit: each Apply replaces the series of the
// previous one, and closing the sheet leaves one undo step, so Undo brings
// back the document as it was before the sheet opened.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/dot_value.h"
#include "base/func_params.h"
#include "model/main_doc.h"

namespace tracemont {

// Where a parameter takes its value from.
namespace param_source {
constexpr int kConst = 0;
constexpr int kMeanX = 1;  // "Medium X"
constexpr int kMeanY = 2;  // "Medium Y"
constexpr int kFunction = 3;
}  // namespace param_source

struct ParameterSource {
  int kind = param_source::kConst;
  std::uint32_t functionId = 0;   // kFunction: the function object
  std::string caption = "Const";  // what the source lists show

  friend bool operator==(const ParameterSource&, const ParameterSource&) = default;
};

// The entries of a parameter's source list: "Const", "Medium X", "Medium
// Y", then every complete function of the document that is evaluated point
// by point, in list order, shown by its name.
std::vector<ParameterSource> ParameterSources(const CMainDoc& document);
// The source of the n-th function object of the document (counted from 1),
// or the reason it cannot be one.
std::optional<ParameterSource> FunctionSource(const CMainDoc& document, int n, std::string& error);

// A pair of limits and whether it applies. A value passes when the check is
// off or min <= value <= max (a value that is not a number fails).
struct LimitCheck {
  bool on = false;
  double min = 0.0;
  double max = 1.0;
  bool Passes(double value) const { return !on || (min <= value && value <= max); }
};

struct TransformFields {
  // "Formula" page.
  std::string xText = "u";
  std::string yText = "v";
  std::array<ParameterSource, 4> sources{};
  // "Parameters" page: the texts of a..d (read as their leading number) and
  // the limits of the results (x, y) and of the source points (u, v).
  std::array<std::string, 4> constants{"0", "0", "0", "0"};
  LimitCheck x, y, u, v;
  // "Series" page.
  int colourCommand = cmd::kBlackPoints;
  int shapeCommand = cmd::kRoundPoints;
  int radius = 10;  // 0.1 mm, 0..100
  std::string aspectText = "1";
  std::string title = "Transform";
  bool visible = true;
};

// What the Parameters page shows for a "Const" parameter: the text as
// typed, or "0" when it reads as the number 0 or as no number.
std::string ConstantText(const std::string& text);
// The aspect of the new series: the text's leading number within 0.1..10.
double TransformAspect(const std::string& text);

// The points of commands 32796 (every colour, after selecting the points
// inside the selected areas) and 32797 (the selected points of the
// `editorColour`), as records X, Y, Z.
std::vector<DotValue> GatherTransformPoints(CMainDoc& document, int command, int editorColour);
// Every point of every visible series, in list order.
std::vector<DotValue> AllVisiblePoints(const CMainDoc& document);

// Said when no point is left to make a series of.
inline constexpr const char* kMsgNothingTransformed =
    "No point could be transformed: every point failed in a formula or fell outside the x or y "
    "limits.";

class TransformDriver {
 public:
  using MessageSink = std::function<void(const std::string& text)>;

  // `document` is borrowed for the driver's lifetime (null: nothing is
  // computed or built).
  explicit TransformDriver(CMainDoc* document);
  // The series built stays, as one undo step.
  ~TransformDriver();
  TransformDriver(const TransformDriver&) = delete;
  TransformDriver& operator=(const TransformDriver&) = delete;

  TransformFields fields;
  MessageSink showMessage = [](const std::string&) {};

  // Takes the points; u and v limits become their X and Y ranges, x and y
  // limits the ends of the plot's axes; checks off, parameter texts "0".
  void InitPoints(std::vector<DotValue> points);
  const std::vector<DotValue>& Points() const { return points_; }

  // The means of the points inside the u and v limits, the constants and
  // the functions of the parameters. Returns how many points are inside.
  int GatherParameters();
  double MeanX() const { return meanX_; }
  double MeanY() const { return meanY_; }
  // Parameter i (0..3 for a..d) at the point (u, v), after GatherParameters.
  // A function of direction 1 (X = f(Y)) is evaluated at v, others at u.
  double ParameterValue(int i, double u, double v) const;

  // Whether a series may be built; on refusal the message is shown: 2601
  // without points inside the limits, the missing function of a parameter,
  // or "Check strings, please. ..." for a text that is too long or fails at
  // the first point (and at every other point inside the u and v limits).
  bool CheckTransform();
  // The new points, in order: X(u, v), Y(u, v) and the source point's Z for
  // every point inside the u and v limits whose formulas compute to finite
  // numbers inside the x and y limits. Returns how many.
  int TransformPoints(std::vector<DotValue>& out);
  // A new series of the transformed points with the Series page's look,
  // title and visibility; it replaces the series of the previous build.
  // False, the document unchanged and kMsgNothingTransformed shown, when no
  // point is left.
  bool BuildTransformSeries();
  // OK and Apply: CheckTransform, then BuildTransformSeries.
  bool Apply();

  // The series of the last build (0: none).
  std::uint32_t LastSeriesId() const { return lastSeriesId_; }

 private:
  CMainDoc* document_;
  std::vector<DotValue> points_;
  double meanX_ = 0.0;
  double meanY_ = 0.0;
  std::array<double, 4> constants_{};
  // The vectors of the function parameters; nothing for a function that
  // is gone.
  std::array<std::optional<FuncParams>, 4> functions_{};
  std::uint32_t lastSeriesId_ = 0;
  std::optional<UndoableEdit> edit_;
};

}  // namespace tracemont
