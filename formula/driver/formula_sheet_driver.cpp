/*
 * Fills the sheet's fields from a stored formula function, or for a new function from a colour
 * command and the X axis ends, then on Apply checks the two texts and builds a function in the
 * document. Each build removes the function built or edited before it and takes over its id, so
 * later builds replace the newest one. All builds share one UndoableEdit, created at the first
 * build and committed by the destructor.
 */
#include "formula/driver/formula_sheet_driver.h"

#include <algorithm>

#include "acquire/object_panels.h"
#include "formula/formula_calc.h"
#include "formula/formula_edit.h"
#include "model/plot_objects.h"

namespace tracemont {
namespace {

CPlotFunc* FunctionById(const CMainDoc& doc, std::uint32_t id) {
  // Id 0 stands for no function, so it never matches an object.
  if (id == 0) return nullptr;
  for (const auto& f : doc.Functions())
    if (f->id == id) return f.get();
  return nullptr;
}

}  // namespace

std::pair<double, double> AxisEnds(const CPlaneAxe& axis) {
  // The start is the scale's offset b; the end is the value the scale gives at the axis's full
  // length.
  return {axis.scale.b, axis.scale.ToValue(axis.Length())};
}

FormulaSheetDriver::FormulaSheetDriver(CMainDoc* document, int colourCommand)
    : document_(document) {
  StartNew(colourCommand);
}

FormulaSheetDriver::FormulaSheetDriver(CMainDoc* document, std::uint32_t functionId,
                                       int colourCommand)
    : document_(document) {
  const CPlotFunc* f = document_ ? FunctionById(*document_, functionId) : nullptr;
  // A missing function, or parameters that ReadFormulaParams rejects, falls back to a new function
  // with editedId_ left at 0.
  const std::optional<FormulaCurve> curve = f ? ReadFormulaParams(f->params) : std::nullopt;
  if (!curve) {
    StartNew(colourCommand);
    return;
  }
  // The stored numbers themselves, not their two-decimal texts: a range of
  // 0.001 to 0.004 must survive an OK without edits.
  fields.curve = *curve;
  fields.line.colourCommand = f->ColourCommand();
  fields.line.colour = f->colour;
  // The stored width is converted to tenths of a millimetre and held to 0..100, the range of the
  // Line page.
  fields.line.width = std::clamp(LineWidthToTenthMm(f->lineWidth), 0, 100);
  fields.line.name = f->name;
  fields.line.visible = f->visible != 0;
  editedId_ = functionId;
}

FormulaSheetDriver::~FormulaSheetDriver() {
  if (edit_) edit_->Commit();
}

void FormulaSheetDriver::StartNew(int colourCommand) {
  fields.line.colourCommand = colourCommand;
  fields.line.colour = LineColourOfCommand(colourCommand);
  if (document_) UseAxisRange(0);
}

void FormulaSheetDriver::UseAxisRange(int axis) {
  if (!document_) return;
  const DocumentData& d = document_->Data();
  const auto [start, end] = AxisEnds(axis == 1 ? d.axisY : d.axisX);
  fields.curve.uMin = start;
  fields.curve.uMax = end;
}

void FormulaSheetDriver::NameFromFormulas() {
  fields.line.name = FormulaTitle(fields.curve.xText, fields.curve.yText);
}

std::string FormulaSheetDriver::Validate() const {
  return ValidateFormulaCurve(CFormulaCalc::Instance(), fields.curve.xText, fields.curve.yText,
                              fields.curve.uMin, fields.curve.uMax);
}

bool FormulaSheetDriver::Apply() {
  if (!document_) return false;
  if (const std::string message = Validate(); !message.empty()) {
    showMessage(message);
    return false;
  }
  return Build() != nullptr;
}

CPlotFunc* FormulaSheetDriver::Build() {
  const DocumentData& d = document_->Data();
  const auto [x0, x1] = AxisEnds(d.axisX);
  const auto [y0, y1] = AxisEnds(d.axisY);
  // Either end may be the larger, so min and max order them before the four corners of the plot
  // rectangle are made.
  const double xMin = std::min(x0, x1), xMax = std::max(x0, x1);
  const double yMin = std::min(y0, y1), yMax = std::max(y0, y1);
  const std::vector<DotValue> range{{xMin, yMin}, {xMin, yMax}, {xMax, yMax}, {xMax, yMin}};
  FunctionStyle style;
  style.colourCommand = fields.line.colourCommand;
  style.colour = fields.line.colour;
  style.width = fields.line.width;

  // The sheet's one undo step begins with its first build and ends when
  // the sheet closes.
  if (!edit_) edit_.emplace(*document_);
  edit_->Touch();
  CPlotFunc* made = document_->NewFunction(BuildFormulaParams(fields.curve), range, style);
  if (!made) return nullptr;
  made->name = fields.line.name;
  made->visible = fields.line.visible ? 1 : 0;
  built_ = true;
  // The old function is removed only once the new one exists, so a failed NewFunction leaves it in
  // place; from the second Apply on, editedId_ names the previous build, which is the one
  // replaced.
  if (CPlotFunc* old = FunctionById(*document_, editedId_)) document_->RemoveObject(old);
  editedId_ = made->id;
  // The new object's name and visibility: the object list and the views follow.
  document_->Changed();
  document_->RenameObject(*made, made->name);
  return made;
}

}  // namespace tracemont
