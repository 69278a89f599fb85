/*
 * Runs Vesk's three plot commands as sequences of automation calls through an Invoker, so they
 * know only dispatch ids, typed argument Variants and the CallResult that comes back. Small
 * helpers build arguments, issue method calls or property puts, and read a call's status and its
 * by-reference outputs. Most results are ignored, and a failed get falls back to a default value.
 */
#include "vesk/plot_commands.h"

#include <cmath>
#include <optional>

#include "automation/dispatch_codes.h"

namespace vesk {
namespace {

namespace invoke = tracemont::invoke;
namespace hr = tracemont::hr;

// Each helper wraps a value as the named Variant kind, so the argument lists below state each
// parameter's type.
Variant S(std::int16_t v) { return Variant::Short(v); }
Variant L(std::int32_t v) { return Variant::Long(v); }
Variant D(double v) { return Variant::Double(v); }
Variant Str(const char* v) { return Variant::String(v); }

CallResult Method(const Invoker& call, int id, const std::vector<Variant>& args = {}) {
  return call(id, invoke::kMethod, args);
}
// The put's result is discarded, so a failed put goes unnoticed.
void Put(const Invoker& call, int id, const Variant& value) {
  call(id, invoke::kPropertyPut, {value});
}

// A method's status, or a failure code when the call itself failed.
std::int32_t Status(const CallResult& r) {
  return r.ok ? r.value.Int() : hr::AsLong(hr::kException);
}

// The output at `index` when the call succeeded and wrote it.
const Variant* Out(const CallResult& r, std::size_t index) {
  // Null for a failed call, an index past the outputs, or an output left empty; the pointer points
  // into r and dies with it.
  if (!r.ok || index >= r.outs.size() || r.outs[index].IsEmpty()) return nullptr;
  return &r.outs[index];
}

// The output at `index` of a call made in the same expression, copied out so
// that it outlives the call's result.
std::optional<Variant> OutOf(const CallResult& r, std::size_t index) {
  const Variant* v = Out(r, index);
  return v ? std::optional<Variant>(*v) : std::nullopt;
}

std::int32_t NewSeries(const Invoker& call, std::int16_t colour, std::int16_t shape,
                       std::int16_t width, const char* name) {
  // Colour, shape and width go as shorts, then 1.0 as a double and the series name; the method's
  // return value is the new series id, and -1 marks a failed call.
  const CallResult made =
      Method(call, dispid::kDotsNew, {S(colour), S(shape), S(width), D(1.0), Str(name)});
  return made.ok ? made.value.Int() : -1;
}

}  // namespace

AddPointsResult AddPoints(const Invoker& call) {
  AddPointsResult result;
  result.byOne = NewSeries(call, 1, 2, 25, "By one");
  // A failed NewSeries skips only this series; the "At once" series is still tried.
  if (result.byOne >= 0) {
    for (int i = 0; i < 20; ++i) {
      // Point i is X = 1 + 0.25 i, Y = 7 - 0.35 i, Z = i: i = 0 gives (1, 7, 0) and i = 19 gives
      // (5.75, 0.35, 19); DotsUpdate follows every single point.
      Method(call, dispid::kDotsAddPoint,
             {L(result.byOne), D(1 + 0.25 * i), D(7 - 0.35 * i), D(i)});
      Method(call, dispid::kDotsUpdate, {L(result.byOne)});
    }
  }
  result.atOnce = NewSeries(call, 2, 1, 20, "At once");
  if (result.atOnce >= 0) {
    std::vector<double> points;
    points.reserve(3000);
    for (int i = 0; i < 1000; ++i) {
      // a runs from 0 to about 6.277, nearly a full turn, so X = 3 sin a + 4 spans 1 to 7 and Y =
      // 2 cos a + 3 spans 1 to 5; values are packed flat as X, Y, Z.
      const double a = 0.00628318 * i;
      points.push_back(3 * std::sin(a) + 4);
      points.push_back(2 * std::cos(a) + 3);
      points.push_back(i);
    }
    // The array goes labelled 0x2011, the tag the server requires.
    Method(call, dispid::kDotsAddPoints,
           {L(result.atOnce), S(3), Variant::Numbers(std::move(points))});
    Method(call, dispid::kDotsUpdate, {L(result.atOnce)});
  }
  return result;
}

GetPointsResult GetPoints(const Invoker& call) {
  GetPointsResult result;
  const CallResult started = Method(call, dispid::kSelectedGetStart, {S(0)});
  // A failed call counts as zero points, and zero or fewer returns an empty result.
  result.count = started.ok ? started.value.Int() : 0;
  if (result.count <= 0) return result;
  if (result.count < 10) {
    // Each read takes the last point out of the buffer; at most `count`
    // reads, whatever the server says.
    for (std::int32_t i = 0; i < result.count; ++i) {
      const CallResult dot =
          Method(call, dispid::kSelectedGetDot, {D(0).ByRef(), D(0).ByRef(), D(0).ByRef()});
      if (Status(dot) != hr::AsLong(hr::kOk)) break;
      for (std::size_t k = 0; k < 3; ++k) {
        const Variant* v = Out(dot, k);
        // A missing output becomes 0.0, so values stays in whole X, Y, Z triples.
        result.values.push_back(v ? v->Real() : 0.0);
      }
    }
    return result;
  }
  result.oneArray = true;
  // Widened before multiplying: a count of 12 gives a 36-double buffer, sent by reference for the
  // server to fill.
  const auto doubles = static_cast<std::size_t>(result.count) * 3;
  const CallResult dots =
      Method(call, dispid::kSelectedGetDots,
             {S(3), Variant::Numbers(std::vector<double>(doubles, 0.0)).ByRef()});
  if (Status(dots) == hr::AsLong(hr::kOk))
    if (const Variant* array = Out(dots, 1)) result.values = array->Numbers();
  Method(call, dispid::kSelectedGetStop, {S(0)});
  return result;
}

void ChangeProperties(const Invoker& call, std::int32_t series, std::int32_t pageWidth,
                      std::int32_t pageHeight) {
  Put(call, dispid::kDocWidth, L(pageWidth));
  Put(call, dispid::kDocHeight, L(pageHeight));
  Put(call, dispid::kDocTitle, Str("From Vesk title"));
  Put(call, dispid::kDocComment, Str("From Vesk comment"));
  Put(call, dispid::kAxeXname, Str("Xname"));
  Put(call, dispid::kAxeXunit, Str("Xunit"));
  Put(call, dispid::kAxeXstart, D(-5.0));
  Put(call, dispid::kAxeXscale, D(2.0));
  Put(call, dispid::kAxeYname, Str("Yname"));
  Put(call, dispid::kAxeYunit, Str("Yunit"));
  Put(call, dispid::kAxeYstart, D(-2.0));
  Put(call, dispid::kAxeYscale, D(2.0));

  // Each Get below returns its value in the by-reference output 1 and the Set writes a changed
  // value back; an unreadable colour or shape reads as 0 and becomes 1.
  std::int32_t colour = 0;
  if (const auto v = OutOf(Method(call, dispid::kDotsColorNumGet, {L(series), S(0).ByRef()}), 1))
    colour = v->Int();
  Method(call, dispid::kDotsColorNumSet, {L(series), S(static_cast<std::int16_t>(colour + 1))});

  std::int32_t shape = 0;
  if (const auto v = OutOf(Method(call, dispid::kDotsShapeGet, {L(series), S(0).ByRef()}), 1))
    shape = v->Int();
  Method(call, dispid::kDotsShapeSet, {L(series), S(static_cast<std::int16_t>(shape + 1))});

  std::int32_t width = 10;
  if (const auto v = OutOf(Method(call, dispid::kDotsWidthGet, {L(series), S(0).ByRef()}), 1))
    width = v->Int();
  // Width 20 becomes 40; width 30 becomes 60, which is over 50, so 5.
  width *= 2;
  if (width > 50) width = 5;
  Method(call, dispid::kDotsWidthSet, {L(series), S(static_cast<std::int16_t>(width))});

  double aspect = 1.0;
  if (const auto v = OutOf(Method(call, dispid::kDotsAspectGet, {L(series), D(0).ByRef()}), 1))
    aspect = v->Real();
  // Aspect 4 becomes 8; aspect 8 becomes 16, over 10, so 0.25.
  aspect *= 2;
  if (aspect > 10) aspect = 0.25;
  Method(call, dispid::kDotsAspectSet, {L(series), D(aspect)});

  Method(call, dispid::kDotsNameGet, {L(series), Str("").ByRef()});
  Method(call, dispid::kDotsNameSet, {L(series), Str("new name")});
  Method(call, dispid::kDotsShowLine, {L(series), S(1)});
  Method(call, dispid::kDocUpdate);
}

}  // namespace vesk
