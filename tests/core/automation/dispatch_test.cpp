/*
 * Checks the automation layer against a real CMainDoc: the member table that maps names and
 * numeric ids to members, the ChangeType conversions applied to arguments, and
 * DocumentDispatch::Invoke for each group of members. The Dispatch fixture builds a document, a
 * RecordingHost that logs visibility, new and open requests, and a dispatcher over both. The tests
 * go through its Run helper, which turns a member name into an id before calling Invoke with a
 * method, property-get or property-put kind. Each result is checked twice: as the returned status
 * or value, and as the change seen directly on the document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "automation/coercion.h"
#include "automation/document_dispatch.h"
#include "model/main_doc.h"

namespace tracemont {
namespace {

// Shorthands for building argument variants; Points makes the numeric array that the point-taking
// members read.
Variant S(std::int16_t v) { return Variant::Short(v); }
Variant L(std::int32_t v) { return Variant::Long(v); }
Variant D(double v) { return Variant::Double(v); }
Variant Str(std::string v) { return Variant::String(std::move(v)); }
Variant Points(std::vector<double> v) { return Variant::Numbers(std::move(v)); }

// --- the member table --------------------------------------------------------------

TEST(Members, AreFoundByIdAndByNameInAnyCase) {
  // The table holds 56 members, and ids 0 and 57 are checked below as absent.
  ASSERT_EQ(Members().size(), 56u);
  for (const MemberInfo& m : Members()) {
    EXPECT_EQ(FindMember(m.id), &m);
    // Each name must lead back to its own entry's id, which also shows that no two entries share a
    // name.
    EXPECT_EQ(MemberId(m.name), m.id);
  }
  EXPECT_EQ(MemberId("dotsaddpoints"), 41);
  EXPECT_EQ(MemberId("SELECTEDGETDOTS"), 42);
  EXPECT_EQ(MemberId("DotsAddPoint"), 24);  // not confused with DotsAddPoints
  // A near miss and the empty name give no id; MemberId returns an optional.
  EXPECT_FALSE(MemberId("DotsAddPointz"));
  EXPECT_FALSE(MemberId(""));
  EXPECT_EQ(FindMember(0), nullptr);
  EXPECT_EQ(FindMember(57), nullptr);
  EXPECT_TRUE(FindMember(1)->IsReadOnly());
  EXPECT_FALSE(FindMember(2)->IsReadOnly());
  // Signature renders the member's return kind, name and parameter types; a trailing * marks a
  // parameter the member writes back into, as SelectedGetDot does below.
  EXPECT_EQ(Signature(*FindMember(21)), "long DotsNew(short, short, short, double, string)");
  EXPECT_EQ(Signature(*FindMember(38)), "status SelectedGetDot(double*, double*, double*)");
}

// --- conversions ---------------------------------------------------------------------

TEST(ChangeType, ConvertsAsTheDispatchMachineryDoes) {
  // Each case gives a source variant, a target type code, the expected result code and, only when
  // that code is kOk, the expected value.
  struct Case {
    Variant from;
    std::uint16_t to;
    std::uint32_t code;
    Variant expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Doubles become integers by rounding half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  // 32767.4 fits a short, but 32767.5 rounds to 32768 and overflows. NaN, 70000 as a short and -5
  // as a byte overflow too. True becomes -1, and an empty variant becomes 0 or an empty string. A
  // nested by-reference variant is read through to its inner value.
  const Case cases[] = {
      {D(2.5), vt::kShort, hr::kOk, S(2)},  // half to even
      {D(3.5), vt::kShort, hr::kOk, S(4)},
      {D(-2.5), vt::kLong, hr::kOk, L(-2)},
      {D(2.4999), vt::kLong, hr::kOk, L(2)},
      {D(32767.4), vt::kShort, hr::kOk, S(32767)},
      {D(32767.5), vt::kShort, hr::kOverflow, {}},
      {D(nan), vt::kLong, hr::kOverflow, {}},
      {L(70000), vt::kShort, hr::kOverflow, {}},
      {L(-5), vt::kByte, hr::kOverflow, {}},
      {Variant::Bool(true), vt::kLong, hr::kOk, L(-1)},
      {S(7), vt::kDouble, hr::kOk, D(7.0)},
      {D(0.5), vt::kBool, hr::kOk, Variant::Bool(true)},
      {Variant(), vt::kShort, hr::kOk, S(0)},
      {Variant(), vt::kString, hr::kOk, Str("")},
      {Str("5"), vt::kShort, hr::kTypeMismatch, {}},  // a string is never read as a number
      {Str("1.5"), vt::kDouble, hr::kTypeMismatch, {}},
      {L(42), vt::kString, hr::kOk, Str("42")},
      {D(0.25), vt::kString, hr::kOk, Str("0.25")},
      {Points({1, 2}), vt::kDouble, hr::kTypeMismatch, {}},
      {Variant::Nested(S(9)).ByRef(), vt::kLong, hr::kOk, L(9)},
      {Str("a\xFF"
           "b"),
       vt::kString, hr::kOk,
       Str("a\xEF\xBF\xBD"
           "b")},  // invalid byte replaced
  };
  // When a case expects a failure code, only the code is compared, not the value.
  for (const Case& c : cases) {
    const Coerced r = ChangeType(c.from, c.to);
    EXPECT_EQ(r.code, c.code) << "from type " << c.from.Type() << " to " << c.to;
    if (c.code == hr::kOk) {
      EXPECT_EQ(r.value, c.expected) << "from type " << c.from.Type() << " to " << c.to;
    }
  }
}

// --- the members over a document -------------------------------------------------------

// A host that records what the members ask of the program.
class RecordingHost : public DocumentOnlyHost {
 public:
  // Keeps its own reference to the document so that each logged call can record savePrompt at the
  // moment the host is asked.
  explicit RecordingHost(CMainDoc& doc) : DocumentOnlyHost(doc), doc_(doc) {}
  bool Visible() const override { return visible; }
  void SetVisible(bool v) override {
    visible = v;
    calls.push_back(v ? "show" : "hide");
  }
  // Logs the document's savePrompt before handing on to the base host, so tests can see what the
  // dispatcher set the save question to for the call.
  void NewDocument() override {
    calls.push_back("new, save question " + std::to_string(doc_.savePrompt));
    DocumentOnlyHost::NewDocument();
  }
  bool OpenDocumentFile(const std::string& path) override {
    calls.push_back("open, save question " + std::to_string(doc_.savePrompt));
    return DocumentOnlyHost::OpenDocumentFile(path);
  }

  // Public so that tests read the visibility and the call log directly.
  bool visible = false;
  std::vector<std::string> calls;

 private:
  CMainDoc& doc_;
};

// Each test gets a fresh document, host and dispatcher. The members are declared in that order,
// and the host and dispatcher hold the document by reference, so the document must be built first.
class Dispatch : public ::testing::Test {
 protected:
  // An unknown name records a failure and is sent as id 0, which the dispatcher refuses. args is
  // taken by reference because output parameters are written back into it.
  InvokeResult Run(std::string_view name, std::vector<Variant>& args,
                   std::uint16_t kind = invoke::kMethod) {
    const std::optional<int> id = MemberId(name);
    EXPECT_TRUE(id) << name;
    return dispatch.Invoke(id.value_or(0), kind, args);
  }
  // Expects the invoke itself to succeed; a member's own status comes back in the value, not in
  // the invoke code.
  Variant Call(std::string_view name, std::vector<Variant> args = {}) {
    const InvokeResult r = Run(name, args);
    EXPECT_TRUE(r.Ok()) << name << ": " << r.message;
    return r.value;
  }
  // For members whose value is a status code returned as an integer.
  std::uint32_t Status(std::string_view name, std::vector<Variant> args) {
    return static_cast<std::uint32_t>(Call(name, std::move(args)).Int());
  }
  Variant Get(std::string_view name) {
    std::vector<Variant> none;
    const InvokeResult r = Run(name, none, invoke::kPropertyGet);
    EXPECT_TRUE(r.Ok()) << name << ": " << r.message;
    return r.value;
  }
  void Put(std::string_view name, Variant value) {
    std::vector<Variant> args{std::move(value)};
    const InvokeResult r = Run(name, args, invoke::kPropertyPut);
    EXPECT_TRUE(r.Ok()) << name << ": " << r.message;
  }
  // Makes a series with the given colour index, shape 2, size 10, aspect 1 and the name "series",
  // and returns its id.
  std::int32_t NewSeries(std::int16_t colour = 3) {
    return Call("DotsNew", {S(colour), S(2), S(10), D(1.0), Str("series")}).Int();
  }
  // Dereferences without a check, so the id must name an existing series.
  const CPlotDot& SeriesOf(std::int32_t id) {
    return *doc.FindById(doc.Series(), static_cast<std::uint32_t>(id));
  }
  // A selected rectangle (0, 0)-(10, 10) and a series with four points, three
  // of them inside.
  std::int32_t SelectThreePoints() {
    const std::int32_t area = Call("ClipNewRect", {S(1), D(0), D(0), D(10), D(10)}).Int();
    EXPECT_EQ(Status("ClipSelect", {L(area), S(1)}), hr::kOk);
    const std::int32_t series = NewSeries();
    // Four triples: (1,2,7), (3,4,8), (20,20,9) and (5,6,10). Only (20,20) lies outside the
    // selected rectangle.
    EXPECT_EQ(
        Status("DotsAddPoints", {L(series), S(3), Points({1, 2, 7, 3, 4, 8, 20, 20, 9, 5, 6, 10})}),
        hr::kOk);
    // The series is finished with DotsUpdate before the selection is read from it.
    EXPECT_EQ(Status("DotsUpdate", {L(series)}), hr::kOk);
    return series;
  }

  CMainDoc doc;
  RecordingHost host{doc};
  DocumentDispatch dispatch{doc, host};
};

TEST_F(Dispatch, RefusesUnknownIdsWrongKindsCountsAndTypes) {
  std::vector<Variant> none;
  // Id 0, id 57 and negative ids are not members.
  EXPECT_EQ(dispatch.Invoke(0, invoke::kMethod, none).code, hr::kMemberNotFound);
  EXPECT_EQ(dispatch.Invoke(57, invoke::kPropertyGet, none).code, hr::kMemberNotFound);
  EXPECT_EQ(dispatch.Invoke(-3, invoke::kMethod, none).code, hr::kMemberNotFound);
  EXPECT_EQ(Run("DocUpdate", none, invoke::kPropertyGet).code,
            hr::kMemberNotFound);  // a method read as a property
  // A property called as a method, or with no kind bits at all, is also not found.
  EXPECT_EQ(Run("DocTitle", none, invoke::kMethod).code, hr::kMemberNotFound);
  EXPECT_EQ(Run("DocTitle", none, 0).code, hr::kMemberNotFound);

  std::vector<Variant> one{L(1)};
  // DotsAddPoint needs four arguments, a get takes none, and a put takes exactly one.
  EXPECT_EQ(Run("DotsAddPoint", one).code, hr::kBadParamCount);
  EXPECT_EQ(Run("DocTitle", one, invoke::kPropertyGet).code, hr::kBadParamCount);
  EXPECT_EQ(Run("DocTitle", none, invoke::kPropertyPut).code, hr::kBadParamCount);

  std::vector<Variant> text{Str("1"), S(2), S(10), D(1.0), Str("x")};
  const InvokeResult mismatch = Run("DotsNew", text);
  EXPECT_EQ(mismatch.code, hr::kTypeMismatch);
  // argument counts from 0 while the message counts from 1. Here the string "1" in the first place
  // is not converted to a short.
  EXPECT_EQ(mismatch.argument, 0);
  EXPECT_NE(mismatch.message.find("Argument 1 of DotsNew"), std::string::npos) << mismatch.message;
  // 40000 passed for the third parameter, a short, overflows and is reported as argument 2.
  std::vector<Variant> big{S(1), S(2), L(40000), D(1.0), Str("x")};
  EXPECT_EQ(Run("DotsNew", big).code, hr::kOverflow);
  EXPECT_EQ(Run("DotsNew", big).argument, 2);
  std::vector<Variant> array{Points({1, 2})};
  EXPECT_EQ(Run("DocWidth", array, invoke::kPropertyPut).code, hr::kTypeMismatch);
  // Conversion failures are reported before any member runs, so no series was made.
  EXPECT_TRUE(doc.Series().empty());  // nothing ran

  // Method or get combined, as late-binding clients ask.
  std::vector<Variant> read;
  EXPECT_TRUE(Run("DocTitle", read, invoke::kMethod | invoke::kPropertyGet).Ok());
}

TEST_F(Dispatch, CurrentDotsIdIsReadOnly) {
  // CurrentDotsId is -1 while no series exists, then it is the id of the series just made.
  EXPECT_EQ(Get("CurrentDotsId"), L(-1));
  const std::int32_t id = NewSeries();
  EXPECT_EQ(Get("CurrentDotsId"), L(id));
  std::vector<Variant> value{L(5)};
  const InvokeResult r = Run("CurrentDotsId", value, invoke::kPropertyPut);
  // Putting a read-only property gives kException with a fixed message, not kMemberNotFound.
  EXPECT_EQ(r.code, hr::kException);
  EXPECT_EQ(r.message, "Unable to write read-only property.");
}

TEST_F(Dispatch, DotsNewMakesAnAutomationSeriesWithTheStyleAndName) {
  const std::int32_t id = Call("DotsNew", {S(1), S(0), S(20), D(2.0), Str("measured")}).Int();
  ASSERT_GT(id, 0);
  const CPlotDot& s = SeriesOf(id);
  EXPECT_EQ(s.source, source::kAutomation);
  EXPECT_EQ(s.name, "measured");
  // Colour index 1 maps to blue points and shape 0 to cross points.
  EXPECT_EQ(s.ColourCommand(), cmd::kBluePoints);
  EXPECT_EQ(s.ShapeCommand(), cmd::kCrossPoints);
  EXPECT_EQ(s.size, 20);
  EXPECT_DOUBLE_EQ(s.aspect, 2.0);
  // Unknown colour and shape indices: gray and round; a missing name keeps the time stamp.
  const std::int32_t other = Call("DotsNew", {S(9), S(7), S(10), D(1.0), Variant()}).Int();
  EXPECT_EQ(SeriesOf(other).ColourCommand(), cmd::kGrayPoints);
  EXPECT_EQ(SeriesOf(other).ShapeCommand(), cmd::kRoundPoints);
  EXPECT_FALSE(SeriesOf(other).name.empty());
  // A later series gets a larger id.
  EXPECT_GT(other, id);
}

TEST_F(Dispatch, DotsAddPointsReadsPairsOrTriplesOfAPointArray) {
  const std::int32_t id = NewSeries();
  // 7 doubles in pairs: 3 points, Z = 0, 1, 2; the seventh is ignored.
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(2), Points({1, 2, 3, 4, 5, 6, 7})}), hr::kOk);
  const CPlotDot& s = SeriesOf(id);
  ASSERT_EQ(s.PointCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(s.Values()[i].x, 1 + 2 * i);
    EXPECT_DOUBLE_EQ(s.Values()[i].y, 2 + 2 * i);
    EXPECT_DOUBLE_EQ(s.Values()[i].z, i);
  }
  EXPECT_EQ(s.inProgress, 1);  // not finished until DotsUpdate
  // With three dimensions the third value is Z, so (1,2,9) becomes the fourth point.
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(3), Points({1, 2, 9})}), hr::kOk);
  EXPECT_DOUBLE_EQ(s.Values()[3].z, 9);
  // A by-reference array is the same array.
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(2), Points({0, 0}).ByRef()}), hr::kOk);
  EXPECT_EQ(s.PointCount(), 5);

  // Four refusals add no point. A double array of the other kind, a dimension count of 4 and a
  // plain double give kInvalidArg. An id with no series gives kFalse.
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(2), Variant::Numbers({1, 2}, 0, vt::kDoubleArray)}),
            hr::kInvalidArg);
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(4), Points({1, 2, 3, 4})}), hr::kInvalidArg);
  EXPECT_EQ(Status("DotsAddPoints", {L(id), S(2), D(1.0)}), hr::kInvalidArg);
  EXPECT_EQ(Status("DotsAddPoints", {L(id + 100), S(2), Points({1, 2})}), hr::kFalse);
  EXPECT_EQ(s.PointCount(), 5);

  EXPECT_EQ(Status("DotsAddPoint", {L(id), D(8), D(9), D(10)}), hr::kOk);
  EXPECT_EQ(Status("DotsAddPoint", {L(-1), D(8), D(9), D(10)}), hr::kFalse);
  EXPECT_EQ(s.PointCount(), 6);
  EXPECT_EQ(Status("DotsUpdate", {L(id)}), hr::kOk);
  EXPECT_EQ(s.inProgress, 0);
  EXPECT_EQ(Status("DotsUpdate", {L(NewSeries())}), hr::kFalse);  // no points
}

TEST_F(Dispatch, SeriesSettersAndGettersWithTheirOutputArguments) {
  const std::int32_t id = NewSeries();
  // Colour 9 is accepted by the setter even though it is no known index.
  EXPECT_EQ(Status("DotsColorNumSet", {L(id), S(9)}), hr::kOk);
  std::vector<Variant> colour{L(id), S(0).ByRef()};
  EXPECT_EQ(Run("DotsColorNumGet", colour).value.Int(), 0);
  EXPECT_EQ(colour[1], S(5).ByRef());  // 9 is taken as gray

  EXPECT_EQ(Status("DotsShapeSet", {L(id), S(1)}), hr::kOk);
  EXPECT_EQ(Status("DotsWidthSet", {L(id), S(30)}), hr::kOk);
  EXPECT_EQ(Status("DotsAspectSet", {L(id), D(0.5)}), hr::kOk);
  EXPECT_EQ(Status("DotsNameSet", {L(id), Str("renamed")}), hr::kOk);
  EXPECT_EQ(Status("DotsShowLine", {L(id), S(1)}), hr::kOk);
  // Each getter writes through its by-reference output and returns 0. A missing output gives the
  // pointer error as a long, and an id with no series gives 1.
  struct Read {
    const char* name;
    Variant out;
    Variant expected;
  };
  const Read reads[] = {
      {"DotsShapeGet", S(0).ByRef(), S(1).ByRef()},
      {"DotsWidthGet", S(0).ByRef(), S(30).ByRef()},
      {"DotsAspectGet", D(0).ByRef(), D(0.5).ByRef()},
      {"DotsNameGet", Str("").ByRef(), Str("renamed").ByRef()},
  };
  for (const Read& r : reads) {
    std::vector<Variant> args{L(id), r.out};
    EXPECT_EQ(Run(r.name, args).value.Int(), 0) << r.name;
    EXPECT_EQ(args[1], r.expected) << r.name;
    std::vector<Variant> missing{L(id), Variant()};
    EXPECT_EQ(Run(r.name, missing).value.Int(), hr::AsLong(hr::kPointer)) << r.name;
    std::vector<Variant> absent{L(id + 50), r.out};
    EXPECT_EQ(Run(r.name, absent).value.Int(), 1) << r.name;
  }
  EXPECT_EQ(SeriesOf(id).connect, 1);
  EXPECT_EQ(Status("DotsShowLine", {L(id), S(0)}), hr::kOk);
  EXPECT_EQ(SeriesOf(id).connect, 0);

  // An output passed by value, or by reference with another type, is a type mismatch.
  std::vector<Variant> byValue{L(id), S(0)};
  EXPECT_EQ(Run("DotsWidthGet", byValue).code, hr::kTypeMismatch);
  std::vector<Variant> wrongType{L(id), D(0).ByRef()};
  EXPECT_EQ(Run("DotsWidthGet", wrongType).code, hr::kTypeMismatch);
  // DotsColor returns the RGB value for a colour index: index 3 gives 0x0000FF, and index 1 gives
  // 0x800000.
  EXPECT_EQ(Call("DotsColor", {S(3)}), L(0x0000FF));
  EXPECT_EQ(Call("DotsColor", {S(1)}), L(0x800000));
}

TEST_F(Dispatch, SelectedPointsBufferIsFilledReadFromTheEndAndEmptied) {
  SelectThreePoints();
  // SelectedGetStart fills the buffer with the selected points and returns their count.
  EXPECT_EQ(Call("SelectedGetStart", {S(0)}), L(3));
  EXPECT_EQ(Call("SelectedGetStart", {S(0)}), L(3));  // refilled, not appended
  // The buffer holds (1,2,7), (3,4,8) and (5,6,10). Index 1 X is 3, index 2 Y is 6 and index 0 Z
  // is 7. Indexes outside 0..2 give 0.
  EXPECT_EQ(Call("SelectedGetX", {L(1)}), D(3));
  EXPECT_EQ(Call("SelectedGetY", {L(2)}), D(6));
  EXPECT_EQ(Call("SelectedGetZ", {L(0)}), D(7));
  EXPECT_EQ(Call("SelectedGetX", {L(3)}), D(0));
  EXPECT_EQ(Call("SelectedGetX", {L(-1)}), D(0));

  std::vector<Variant> xyz{D(0).ByRef(), D(0).ByRef(), D(0).ByRef()};
  EXPECT_EQ(Run("SelectedGetDot", xyz).value, L(0));  // the last point first
  EXPECT_EQ(xyz[0], D(5).ByRef());
  EXPECT_EQ(xyz[2], D(10).ByRef());
  // The first SelectedGetDot took (5,6,10), so this one takes (3,4,8). A missing Z output is
  // allowed and stays empty.
  std::vector<Variant> noZ{D(0).ByRef(), D(0).ByRef(), Variant()};
  EXPECT_EQ(Run("SelectedGetDot", noZ).value, L(0));
  EXPECT_EQ(noZ[0], D(3).ByRef());
  EXPECT_TRUE(noZ[2].IsEmpty());
  // A missing Y output gives the pointer error instead.
  std::vector<Variant> noY{D(0).ByRef(), Variant(), D(0).ByRef()};
  EXPECT_EQ(Run("SelectedGetDot", noY).value, L(hr::AsLong(hr::kPointer)));
  // SelectedGetStop empties the buffer, after which SelectedGetDot returns 1.
  EXPECT_EQ(Call("SelectedGetStop", {S(0)}), L(1));
  std::vector<Variant> empty{D(0).ByRef(), D(0).ByRef(), D(0).ByRef()};
  EXPECT_EQ(Run("SelectedGetDot", empty).value, L(1));
}

TEST_F(Dispatch, SelectedGetDotsFillsTheCallersArray) {
  std::vector<Variant> args{S(2), Points(std::vector<double>(6, -1.0)).ByRef()};
  EXPECT_EQ(Run("SelectedGetDots", args).value, L(1));  // nothing buffered
  SelectThreePoints();
  Call("SelectedGetStart", {S(0)});

  // Two pairs of room: the first two points; the buffer stays.
  std::vector<Variant> pairs{S(2), Points({-1, -1, -1, -1, -1}).ByRef()};
  EXPECT_EQ(Run("SelectedGetDots", pairs).value, L(0));
  // Five slots with two dimensions hold two pairs, so the fifth slot keeps its -1.
  EXPECT_EQ(pairs[1], Points({1, 2, 3, 4, -1}).ByRef());
  std::vector<Variant> triples{S(3), Points(std::vector<double>(12, -1.0)).ByRef()};
  // Twelve slots would hold four triples, but only three points exist, so the last three slots
  // keep -1.
  EXPECT_EQ(Run("SelectedGetDots", triples).value, L(0));
  EXPECT_EQ(triples[1], Points({1, 2, 7, 3, 4, 8, 5, 6, 10, -1, -1, -1}).ByRef());
  // Through a by-reference variant holding the array.
  std::vector<Variant> nested{S(2), Variant::Nested(Points({0, 0})).ByRef()};
  EXPECT_EQ(Run("SelectedGetDots", nested).value, L(0));
  // Only the first pair fits in the two-slot array.
  EXPECT_EQ(nested[1].Inner(), Points({1, 2}));

  // Each refusal comes back as the member's status value, not as an invoke failure. The refused
  // inputs are a missing array, 4 dimensions, two slots for triples, a double array of the other
  // kind, and an array of variants.
  const struct {
    Variant dims, points;
    std::uint32_t code;
  } refusals[] = {
      {S(2), Variant(), hr::kPointer},
      {S(4), Points({0, 0, 0, 0}).ByRef(), hr::kInvalidArg},
      {S(3), Points({0, 0}).ByRef(), hr::kInvalidArg},
      {S(2), Variant::Numbers({0, 0}, 0, vt::kDoubleArray).ByRef(), hr::kInvalidArg},
      {S(2), Variant::Items({D(0), D(0)}).ByRef(), hr::kInvalidArg},
  };
  for (const auto& r : refusals) {
    std::vector<Variant> a{r.dims, r.points};
    EXPECT_EQ(Run("SelectedGetDots", a).value, L(hr::AsLong(r.code))) << r.points.Type();
  }
  // Reading with SelectedGetDots never consumes the buffer: all three points remain.
  EXPECT_EQ(doc.selectedPoints.size(), 3u);
}

TEST_F(Dispatch, ArrayVarReadsTheBufferAndWritesPointsToTheObjectOfArrayId) {
  // ArrayId is -1 until it is set.
  EXPECT_EQ(Get("ArrayId"), L(-1));
  const std::int32_t series = NewSeries();
  doc.selectedPoints = {DotValue(1, 2, 3), DotValue(4, 5, 6)};
  // Two buffered points are read as a zero-based array of variants holding 9 elements. Element 4
  // is the second point's Y, and the three elements after the six values are empty.
  const Variant read = Get("ArrayVar");
  ASSERT_TRUE(read.IsVariantArray());
  EXPECT_EQ(read.LowerBound(), 0);
  ASSERT_EQ(read.ElementCount(), 9u);
  EXPECT_EQ(read.Items()[4], D(5));
  for (std::size_t i = 6; i < 9; ++i) EXPECT_TRUE(read.Items()[i].IsEmpty());

  // Written back: upper bound 8, 8 / 3 = 2 points.
  Put("ArrayId", L(series));
  Put("ArrayVar", read);
  const CPlotDot& s = SeriesOf(series);
  ASSERT_EQ(s.PointCount(), 2);
  EXPECT_DOUBLE_EQ(s.Values()[1].z, 6);

  // A lower bound of 1 lifts the upper bound to 9: three points, the last of empties (zeros).
  Put("ArrayVar", Variant::Items(read.Items(), 1));
  EXPECT_EQ(s.PointCount(), 5);
  // A bound claiming 10^9 elements reads only those the array holds.
  Put("ArrayVar", Variant::Items({D(7), D(8), D(9), D(1), D(1), D(1)}, 1'000'000'000));
  EXPECT_EQ(s.PointCount(), 7);
  // Ignored: too short, not an array of variants, an element that is no number.
  Put("ArrayVar", Variant::Items({D(1), D(2), D(3)}));
  Put("ArrayVar", Points({1, 2, 3, 4, 5, 6}));
  Put("ArrayVar", Variant::Items({D(1), Str("2"), D(3), D(4), D(5), D(6), Variant()}));
  EXPECT_EQ(s.PointCount(), 7);

  // To an area: only more than three points, the last finishing it.
  const std::int32_t area = Call("ClipNewEmptyRgn", {S(0)}).Int();
  Put("ArrayId", L(area));
  // Nine numbers and an empty make three points, which is not more than three, so the area gets
  // nothing.
  Put("ArrayVar",
      Variant::Items({D(0), D(0), D(0), D(5), D(0), D(0), D(5), D(5), D(0), Variant()}));
  const CPlotClip& a = *doc.FindById(doc.Areas(), static_cast<std::uint32_t>(area));
  EXPECT_EQ(a.PointCount(), 0);
  // Twelve numbers and an empty: the upper bound is 12 and 12 / 3 = 4 points. The points are added
  // and the area is finished.
  Put("ArrayVar", Variant::Items({D(0), D(0), D(0), D(5), D(0), D(0), D(5), D(5), D(0), D(0), D(5),
                                  D(0), Variant()}));
  EXPECT_EQ(a.PointCount(), 4);
  EXPECT_EQ(a.inProgress, 0);
}

TEST_F(Dispatch, AreasFromRectanglesOutlinesAndSinglePoints) {
  // A rectangle becomes a finished four-point area, and colour index 2 gives green.
  const std::int32_t rect = Call("ClipNewRect", {S(2), D(1), D(1), D(4), D(3)}).Int();
  const CPlotClip* r = doc.FindById(doc.Areas(), static_cast<std::uint32_t>(rect));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->PointCount(), 4);
  EXPECT_EQ(r->ColourCommand(), cmd::kGreenPoints);
  EXPECT_EQ(r->inProgress, 0);

  // ClipNewRgn returns a negative code instead of an id: -3 for the other double-array kind, -2
  // for five numbers.
  EXPECT_EQ(Call("ClipNewRgn", {S(1), Variant::Numbers({0, 0, 5, 0, 5, 5}, 0, vt::kDoubleArray)}),
            L(-3));
  EXPECT_EQ(Call("ClipNewRgn", {S(1), Points({0, 0, 5, 0, 5})}), L(-2));
  // Six numbers make three outline points, and the new area's id is larger than the rectangle's.
  const std::int32_t rgn = Call("ClipNewRgn", {S(1), Points({0, 0, 5, 0, 5, 5})}).Int();
  ASSERT_GT(rgn, rect);
  EXPECT_EQ(doc.FindById(doc.Areas(), static_cast<std::uint32_t>(rgn))->PointCount(), 3);

  const std::int32_t empty = Call("ClipNewEmptyRgn", {S(0)}).Int();
  // Adding points one by one returns status 1 for the first two points and 0 from the third on; an
  // unknown area gives kFalse.
  const std::uint32_t expected[] = {1, 1, 0, 0};
  const double xs[] = {0, 8, 8, 0}, ys[] = {0, 0, 8, 8};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Status("ClipNewRgnDot", {L(empty), D(xs[i]), D(ys[i])}), expected[i]) << i;
  EXPECT_EQ(Status("ClipNewRgnDot", {L(-5), D(0), D(0)}), hr::kFalse);

  EXPECT_EQ(Status("ClipNameSet", {L(rgn), Str("outline")}), hr::kOk);
  EXPECT_EQ(doc.FindById(doc.Areas(), static_cast<std::uint32_t>(rgn))->name, "outline");
  // Removing a selected area also drops it from the selection, and a second removal finds nothing.
  EXPECT_EQ(Status("ClipSelect", {L(rgn), S(1)}), hr::kOk);
  EXPECT_EQ(doc.SelectedAreaCount(), 1);
  EXPECT_EQ(Status("ClipRemove", {L(rgn)}), hr::kOk);
  EXPECT_EQ(doc.SelectedAreaCount(), 0);
  EXPECT_EQ(Status("ClipRemove", {L(rgn)}), hr::kFalse);
  // A series is not an area, nor an area a series.
  EXPECT_EQ(Status("ClipRemove", {L(NewSeries())}), hr::kFalse);
  EXPECT_EQ(Status("DotsRemove", {L(rect)}), hr::kFalse);
}

TEST_F(Dispatch, DotsRemoveTakesAnUndoStep) {
  const std::int32_t id = NewSeries();
  Call("DotsAddPoint", {L(id), D(1), D(1), D(0)});  // snapshots leave empty series out
  const std::size_t steps = doc.History().UndoCount();
  EXPECT_EQ(Status("DotsRemove", {L(id)}), hr::kOk);
  EXPECT_TRUE(doc.Series().empty());
  // One removal adds exactly one undo step, and undoing that step brings the series back.
  EXPECT_EQ(doc.History().UndoCount(), steps + 1);
  EXPECT_EQ(Status("DotsRemove", {L(id)}), hr::kFalse);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Series().size(), 1u);
}

TEST_F(Dispatch, PageSizeAndAxesFollowTheirRules) {
  // Page sizes outside their range are clamped: width 50 gives 300 and 9000.4 gives 7500; height
  // 50 gives 220 and 6000 gives 5500.
  Put("DocWidth", L(50));
  EXPECT_EQ(Get("DocWidth"), L(300));
  Put("DocWidth", D(9000.4));
  EXPECT_EQ(Get("DocWidth"), L(7500));
  Put("DocHeight", L(50));
  EXPECT_EQ(Get("DocHeight"), L(220));
  Put("DocHeight", L(6000));
  EXPECT_EQ(Get("DocHeight"), L(5500));

  const std::int32_t id = NewSeries();
  Call("DotsAddPoint", {L(id), D(2), D(2), D(0)});
  const Point before = SeriesOf(id).Outline()[0];
  Put("AxeXscale", D(2.0));
  EXPECT_EQ(Get("AxeXscale"), D(2.0));
  EXPECT_NE(SeriesOf(id).Outline()[0].x, before.x);  // objects follow the new scale
  // A negative scale is replaced by 1e-8.
  Put("AxeXscale", D(-1.0));
  EXPECT_EQ(Get("AxeXscale"), D(1e-8));
  Put("AxeYstart", D(-3.5));
  EXPECT_EQ(Get("AxeYstart"), D(-3.5));
  // Logarithmic: a start of 0 takes the scale factor.
  doc.Data().axisY.scale.type = CAxeScale::kLogarithmic;
  doc.Data().axisY.scale.b = 0.0;
  Put("AxeYscale", D(5.0));
  // With a logarithmic Y axis and a start of 0, putting scale 5 moves the start to 5. Putting
  // start 0 later gives the scale then in force, 3.
  EXPECT_EQ(Get("AxeYstart"), D(5.0));
  Put("AxeYscale", D(3.0));
  Put("AxeYstart", D(0.0));
  EXPECT_EQ(Get("AxeYstart"), D(3.0));

  Put("AxeXname", Str("Time"));
  Put("AxeXname", Variant());  // a null string is ignored
  EXPECT_EQ(Get("AxeXname"), Str("Time"));
  // An empty string, unlike a null one, is stored.
  Put("AxeYunit", Str(""));
  EXPECT_EQ(Get("AxeYunit"), Str(""));
  // A title outside ASCII reads back unchanged.
  Put("DocTitle", Str("Трасса"));
  EXPECT_EQ(Get("DocTitle"), Str("Трасса"));
  // A short 1 reads back as boolean true and sets pictureShown to 1.
  Put("DocPictIs", S(1));
  EXPECT_EQ(Get("DocPictIs"), Variant::Bool(true));
  EXPECT_EQ(doc.Data().editor.pictureShown, 1);
  Put("DocPictStretch", Variant::Bool(false));
  EXPECT_EQ(doc.Data().editor.pictureStretched, 0);
  // The property puts above mark the document modified.
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(Dispatch, ProgramMembersGoToTheHostWithTheSaveQuestionOff) {
  NewSeries();
  // AppInit with -1 asks the host for a new document with savePrompt at 0 during the call and back
  // at 1 afterwards. With 1 it shows the program and with 0 it hides it.
  Call("AppInit", {S(-1)});
  EXPECT_TRUE(doc.Series().empty());
  EXPECT_EQ(host.calls, std::vector<std::string>{"new, save question 0"});
  EXPECT_EQ(doc.savePrompt, 1);
  Call("AppInit", {S(1)});
  EXPECT_EQ(host.calls.back(), "show");
  EXPECT_EQ(Get("Visible"), Variant::Bool(true));
  Call("AppInit", {S(0)});
  EXPECT_EQ(host.calls.back(), "hide");
  Put("Visible", L(1));
  EXPECT_EQ(host.calls.back(), "show");

  // AppQuit sets the host's quitRequested and leaves savePrompt at 0.
  Call("AppQuit");
  EXPECT_TRUE(host.quitRequested);
  EXPECT_EQ(doc.savePrompt, 0);
}

TEST_F(Dispatch, OpenDocumentFileKeepsTheDocumentWhenTheFileCannotBeRead) {
  // Writes one saved document and one plain-text file into a temporary folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tm_dispatch_open";
  std::filesystem::create_directories(dir);
  const std::string good = (dir / "good.tmr").string();
  const std::string bad = (dir / "bad.tmr").string();
  {
    CMainDoc other;
    other.Data().title = "from file";
    ASSERT_TRUE(other.Save(good).ok);
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("not a document", f);
    std::fclose(f);
  }
  const std::int32_t id = NewSeries();
  // An unreadable file, a missing file and an empty path each give kFalse and never reach the
  // host, so the current series survives.
  for (const std::string& path : {bad, (dir / "missing.tmr").string(), std::string()})
    EXPECT_EQ(Status("OpenDocumentFile", {Str(path)}), hr::kFalse) << path;
  EXPECT_EQ(Get("CurrentDotsId"), L(id));  // still there
  EXPECT_TRUE(host.calls.empty());

  // A readable file is loaded through the host with the save question off, and savePrompt then
  // goes back to 1.
  EXPECT_EQ(Status("OpenDocumentFile", {Str(good)}), hr::kOk);
  EXPECT_EQ(Get("DocTitle"), Str("from file"));
  EXPECT_EQ(host.calls, std::vector<std::string>{"open, save question 0"});
  EXPECT_EQ(doc.savePrompt, 1);
  std::filesystem::remove_all(dir);
}

TEST_F(Dispatch, DotsFromPictIsMinusOneWithoutAPicture) {
  // With no picture loaded, DotsFromPict returns -1 instead of a series id.
  EXPECT_EQ(Call("DotsFromPict", {S(3), S(10), Str("traced")}), L(-1));
}

}  // namespace
}  // namespace tracemont
