// The fixed sequences of automation calls behind the sample's controls.
// Every command stops at the first call or computation that fails, writes
// "error " and the failure's description on the window (LogError) and
// leaves in effect what the calls before it did; the window stays usable.
#pragma once

#include <cstdint>
#include <string>

#include "drovik/automation_object.h"

namespace tracemont::drovik {

// What the commands show: lines written on the window, each below the
// previous one, and the list of points read back.
class SampleView {
 public:
  virtual ~SampleView() = default;
  virtual void WriteLine(const std::string& text) = 0;
  // Removes every row and sets the columns "X", "Y", "Z".
  virtual void ResetPointList() = 0;
  // A row: X in the first column, Y in the second, Z in the third.
  virtual void AddPointRow(const std::string& x, const std::string& y, const std::string& z) = 0;
};

// The sizes of the arrays the sample sends: three elements per point and
// one more, which stays empty (the server reads upper bound / 3 points).
inline constexpr int kArrayPoints = 500;
inline constexpr int kSeriesArrayElements = 3 * kArrayPoints + 1;  // 0 .. 1500
inline constexpr int kAreaArrayElements = 13;                      // 0 .. 12

class SampleCommands {
 public:
  explicit SampleCommands(SampleView& view) : view_(view) {}

  // The object the commands drive, or none with the reason why there is
  // none (which every command then reports). Not owned.
  void SetObject(AutomationObject* object, std::string missingReason = {});
  bool HasObject() const { return object_ != nullptr; }

  // Each returns whether it ran to its end.
  bool Open();                                    // after creating the object: AppInit(1)
  void Close();                                   // AppQuit(); a failure is not reported
  bool SetVisible(bool visible);                  // the tick box
  bool AddOne();                                  // 20 points, each drawn as it comes
  bool AddArray();                                // 500 points in one transfer
  bool Properties();                              // title and X scale
  bool Digitize(const std::string& picturePath);  // the picture behind the plot, traced
  bool Get();                                     // a new area; the selected points listed

  // Writes "error " and the description.
  void LogError(const std::string& description);

 private:
  template <class Steps>
  bool Run(Steps steps);
  AutomationObject& Object();
  // Builds and selects the diamond area that Get reads inside; its own
  // failure is written and Get goes on.
  void MakeTestArea();

  SampleView& view_;
  AutomationObject* object_ = nullptr;
  std::string missingReason_;
};

}  // namespace tracemont::drovik
