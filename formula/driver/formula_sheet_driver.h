// What the sheet "Build function on formula" does, without any window: its
// fields (the two texts, the u range, the family of v, the line), the ends
// of the plot's axes, the check of the texts, and the build that puts a
// method-100 function in the document in place of the one being edited.
//
// The sheet is one undoable edit: however often Apply builds, closing it
// leaves one undo step, and Undo then brings back the document as it was
// before the sheet opened (the edited function included).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/colours.h"
#include "formula/formula_function.h"
#include "model/main_doc.h"

namespace tracemont {

class CPlotFunc;

// The "Line" page: how the function is drawn and named.
struct FormulaLine {
  int colourCommand = cmd::kBlackPoints;
  Colour colour = 0;
  int width = 2;  // 0.1 mm, 0..100
  std::string name = "Formula";
  bool visible = true;
};

struct FormulaSheetFields {
  FormulaCurve curve;  // texts "u" and "u", u range, family of v
  FormulaLine line;
};

// The values at the start and at the end of a plot axis.
std::pair<double, double> AxisEnds(const CPlaneAxe& axis);

class FormulaSheetDriver {
 public:
  using MessageSink = std::function<void(const std::string& text)>;

  // A new function drawn in `colourCommand`, its u range the ends of the
  // plot's X axis. `document` is borrowed for the driver's lifetime (null:
  // nothing is built).
  FormulaSheetDriver(CMainDoc* document, int colourCommand);
  // Editing the function with `functionId`: the fields are read from it
  // (its texts, exact range and family, visibility, colour, name and line
  // width). Without such a method-100 function the driver builds a new one.
  FormulaSheetDriver(CMainDoc* document, std::uint32_t functionId, int colourCommand);
  // Whatever was built stays, as one undo step.
  ~FormulaSheetDriver();
  FormulaSheetDriver(const FormulaSheetDriver&) = delete;
  FormulaSheetDriver& operator=(const FormulaSheetDriver&) = delete;

  FormulaSheetFields fields;
  MessageSink showMessage = [](const std::string&) {};

  // The function the sheet edits (0: a new one is built); after a build,
  // the function built.
  std::uint32_t EditedId() const { return editedId_; }
  // Whether a function was built.
  bool Built() const { return built_; }
  // "Range of X" (axis 0) and "Range of Y" (axis 1): the u range becomes
  // the ends of that axis.
  void UseAxisRange(int axis);
  // The "Formula" button: the name becomes "x=" X "; y=" Y ";".
  void NameFromFormulas();
  // The check before a build: empty when both texts pass, else the message
  // (ValidateFormulaCurve).
  std::string Validate() const;
  // OK and Apply: validates (the message shown on failure), then builds the
  // function in place of the edited one, which the new one replaces in the
  // sheet. False when a text was refused or nothing could be built.
  bool Apply();

 private:
  void StartNew(int colourCommand);
  CPlotFunc* Build();

  CMainDoc* document_;
  std::uint32_t editedId_ = 0;
  std::optional<UndoableEdit> edit_;
  bool built_ = false;
};

}  // namespace tracemont
