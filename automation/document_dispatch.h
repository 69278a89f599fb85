// DocumentDispatch: the automation interface "Tracemont.Document" over a
// document. A transport (the D-Bus server object, a test) hands it a
// dispatch id, an invoke kind and the arguments in call order; it converts
// them to the declared types, runs the member and returns the result. The
// members that act on the program rather than on the document (the main
// window, a new or opened document, quitting, digitizing the background
// picture) go to an AutomationHost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "automation/dispatch_codes.h"
#include "automation/members.h"
#include "automation/variant.h"

namespace tracemont {

class CMainDoc;
class CPlotDot;
struct DigitizeStyle;

class AutomationHost {
 public:
  virtual ~AutomationHost() = default;
  // Whether the main window is shown (false when there is none).
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // The new-document action; the document's save question is off meanwhile.
  virtual void NewDocument() = 0;
  // Opens the file as the document without any message; false when it
  // could not be opened. The save question is off meanwhile.
  virtual bool OpenDocumentFile(const std::string& path) = 0;
  // Ends the program once the current call has been answered.
  virtual void Quit() = 0;
  // Digitizes the background picture inside the selected areas without the
  // limits dialog; the new series or null.
  virtual CPlotDot* DigitizePicture(const DigitizeStyle& style) = 0;
};

// A host without windows: no main window, the document's own new and open,
// Quit only remembered, and no picture to digitize.
class DocumentOnlyHost : public AutomationHost {
 public:
  explicit DocumentOnlyHost(CMainDoc& doc) : doc_(doc) {}
  bool Visible() const override { return false; }
  void SetVisible(bool) override {}
  void NewDocument() override;
  bool OpenDocumentFile(const std::string& path) override;
  void Quit() override { quitRequested = true; }
  CPlotDot* DigitizePicture(const DigitizeStyle&) override { return nullptr; }

  bool quitRequested = false;

 private:
  CMainDoc& doc_;
};

struct InvokeResult {
  // kOk, or the dispatch's refusal: kMemberNotFound, kBadParamCount,
  // kTypeMismatch, kOverflow, kException (the member raised an error).
  std::uint32_t code = hr::kOk;
  // The method's result or the property's value (empty for none).
  Variant value;
  // The argument at fault (0-based, call order), or -1.
  int argument = -1;
  // What went wrong, for the client's error.
  std::string message;

  bool Ok() const { return code == hr::kOk; }
};

class DocumentDispatch {
 public:
  // The document and the host must outlive the dispatch.
  DocumentDispatch(CMainDoc& doc, AutomationHost& host) : doc_(doc), host_(host) {}

  // Runs member `id` as `kind` (invoke:: flags). `args` are in call order; a
  // property put passes the value as the last one. By-reference arguments
  // (type word with 0x4000) receive the member's output in place, keeping
  // their type word; an empty argument is a missing pointer. By-value
  // arguments may be consumed (a point array is moved, not copied).
  InvokeResult Invoke(int id, std::uint16_t kind, std::vector<Variant>& args);

 private:
  class Arguments;
  Variant Get(const MemberInfo& member);
  void Put(const MemberInfo& member, const Arguments& args);
  Variant Call(const MemberInfo& member, Arguments& args);
  // The series or area with the id among the visible ones, or null.
  CPlotDot* Series(std::int32_t id) const;
  class CPlotClip* Area(std::int32_t id) const;

  Variant ArrayVar() const;
  void SetArrayVar(const Variant& value);
  std::int32_t SelectedGetStart();
  std::uint32_t SelectedGetDot(Variant* x, Variant* y, Variant* z);
  std::uint32_t SelectedGetDots(std::int16_t dims, Variant* points) const;
  std::uint32_t DotsAddPoints(std::int32_t id, std::int16_t dims, const Variant& points);
  std::int32_t ClipNewRgn(std::int16_t colour, const Variant& points);
  std::uint32_t ClipNewRgnDot(std::int32_t id, double x, double y);
  std::uint32_t OpenDocumentFile(const std::string& path);

  CMainDoc& doc_;
  AutomationHost& host_;
};

// The platform's text of a refusal ("Type mismatch.", ...).
std::string ResultText(std::uint32_t code);

}  // namespace tracemont
