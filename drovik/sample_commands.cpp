#include "drovik/sample_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drovik/variant_values.h"

namespace tracemont::drovik {
namespace {

// Whole-number constants go as 16-bit integers, as a script would pass them.
Variant Short(std::int16_t v) { return Variant::Short(v); }

// Arithmetic of values read back fails as the platform's would: a result
// beyond the range of doubles is an overflow.
double Checked(double v) {
  if (!std::isfinite(v)) throw AutomationFailure("Overflow in a computation of the sample");
  return v;
}

// The corners of the test area (X, Y, Z for each): a diamond around the
// middle of the default plot.
constexpr double kTestArea[] = {1, 5, 0, 5, 8, 1, 7, 5, 2, 5, 1, 3};

bool IsEmptyTriple(const Variant& array, std::int64_t first) {
  for (std::int64_t k = first; k < first + 3; ++k)
    if (!ElementOf(array, k).IsEmpty()) return false;
  return true;
}

}  // namespace

void SampleCommands::SetObject(AutomationObject* object, std::string missingReason) {
  object_ = object;
  missingReason_ = std::move(missingReason);
}

AutomationObject& SampleCommands::Object() {
  if (!object_)
    throw AutomationFailure(missingReason_.empty() ? "no Tracemont document" : missingReason_);
  return *object_;
}

void SampleCommands::LogError(const std::string& description) {
  view_.WriteLine("error " + description);
}

template <class Steps>
bool SampleCommands::Run(Steps steps) {
  try {
    steps();
    return true;
  } catch (const AutomationFailure& failure) {
    LogError(failure.what());
    return false;
  }
}

bool SampleCommands::Open() {
  return Run([&] { Object().Call("AppInit", {Short(1)}); });
}

void SampleCommands::Close() {
  if (!object_) return;
  try {
    object_->Call("AppQuit");
  } catch (const AutomationFailure&) {
    // The window is going: there is nowhere left to write to.
  }
}

bool SampleCommands::SetVisible(bool visible) {
  return Run([&] { Object().Put("Visible", Short(visible ? 1 : 0)); });
}

bool SampleCommands::AddOne() {
  return Run([&] {
    AutomationObject& doc = Object();
    const Variant s = doc.Call(
        "DotsNew", {Short(1), Short(1), Short(50), Short(1), Variant::String("Norl_point")});
    for (int i = 1; i <= 20; ++i) {
      const double x = i * 0.3;
      const double y = i * 0.4;
      doc.Call("DotsAddPoint", {s, Variant::Double(x), Variant::Double(y), Short(0)});
      doc.Call("DotsUpdate", {s});
    }
    doc.Call("DotsUpdate", {s});
  });
}

bool SampleCommands::AddArray() {
  return Run([&] {
    AutomationObject& doc = Object();
    const int n = kArrayPoints;
    const Variant s = doc.Call(
        "DotsNew", {Short(2), Short(2), Short(20), Short(1), Variant::String("Norl_series")});
    doc.Put("ArrayId", s);
    std::vector<Variant> elements(kSeriesArrayElements);
    const double stepX = 8.0 / n;
    const double stepY = 5.0 / n;
    for (int i = 1; i <= n; ++i) {
      const int j = (i - 1) * 3;
      elements[j] = Variant::Double(i * stepX);
      elements[j + 1] = Variant::Double(i * stepY);
      elements[j + 2] = Variant::Double(i);
    }
    doc.Put("ArrayVar", Variant::Items(std::move(elements), 0));
    doc.Call("DotsUpdate", {s});
  });
}

bool SampleCommands::Properties() {
  return Run([&] {
    AutomationObject& doc = Object();
    doc.Put("DocTitle", Variant::String("From Norl title"));
    doc.Put("AxeXscale", Short(2));
    doc.Call("DocUpdate");
  });
}

bool SampleCommands::Digitize(const std::string& picturePath) {
  return Run([&] {
    AutomationObject& doc = Object();
    doc.Put("DocTitle", Variant::String("Digitize Now"));
    doc.Put("DocPictFileName", Variant::String(picturePath));
    doc.Put("DocPictIs", Variant::Bool(true));
    const double x0 = RealOf(doc.Get("AxeXstart"));
    const double kx = RealOf(doc.Get("AxeXscale"));
    const double y0 = RealOf(doc.Get("AxeYstart"));
    const double ky = RealOf(doc.Get("AxeYscale"));
    // From 1 cm to 10 cm along X and from 4 cm to 8 cm along Y.
    const std::int32_t r = LongOf(doc.Call(
        "ClipNewRect",
        {Short(2), Variant::Double(Checked(x0 + 1 * kx)), Variant::Double(Checked(y0 + 4 * ky)),
         Variant::Double(Checked(x0 + 10 * kx)), Variant::Double(Checked(y0 + 8 * ky))}));
    doc.Call("ClipSelect", {Variant::Long(r), Short(1)});
    const std::int32_t d =
        LongOf(doc.Call("DotsFromPict", {Short(1), Short(20), Variant::String("FromPict")}));
    // d is -1 when nothing was digitized; the two calls then change nothing.
    doc.Call("DotsColorNumSet", {Variant::Long(d), Short(2)});
    doc.Call("DotsWidthSet", {Variant::Long(d), Short(10)});
    doc.Call("DocUpdate");
  });
}

void SampleCommands::MakeTestArea() {
  Run([&] {
    AutomationObject& doc = Object();
    const std::int32_t a = LongOf(doc.Call("ClipNewEmptyRgn", {Short(1)}));
    doc.Put("ArrayId", Variant::Long(a));
    std::vector<Variant> elements(kAreaArrayElements);
    for (std::size_t k = 0; k < std::size(kTestArea); ++k)
      elements[k] = Variant::Double(kTestArea[k]);
    doc.Put("ArrayVar", Variant::Items(std::move(elements), 0));
    doc.Call("ClipSelect", {Variant::Long(a), Short(1)});
  });
}

bool SampleCommands::Get() {
  return Run([&] {
    view_.ResetPointList();
    MakeTestArea();
    AutomationObject& doc = Object();
    std::int64_t n = LongOf(doc.Call("SelectedGetStart", {Short(0)}));
    const Variant v = doc.Get("ArrayVar");
    if (!v.IsArray()) throw AutomationFailure("Type mismatch: ArrayVar read " + Describe(v));
    const std::int64_t ub = v.UpperBound();
    // Three elements a point; the array ends with one empty point.
    const auto t = static_cast<std::int64_t>(std::floor(Checked((ub + 1) / 3.0)));
    if (n > t) n = t;
    // When the server buffered more points than it sends, n reaches the
    // empty point at the end, which is no point to list.
    if (n == t && n > 0 && IsEmptyTriple(v, v.LowerBound() + (n - 1) * 3)) --n;
    view_.WriteLine("ub " + std::to_string(ub));
    for (std::int64_t i = 1; i <= n; ++i) {
      const std::int64_t j = v.LowerBound() + (i - 1) * 3;
      view_.AddPointRow(TextOf(ElementOf(v, j)), TextOf(ElementOf(v, j + 1)),
                        NumberText(RealOf(ElementOf(v, j + 2))));
    }
    doc.Call("SelectedGetStop", {Short(0)});
  });
}

}  // namespace tracemont::drovik
