/*
 * Carries out automation calls against one document. Invoke looks a member up by id, decides from
 * the invoke kind whether the call is a method call, a property read or a property write, checks
 * the argument count, converts the arguments with Arguments::Convert and hands them to Call, Get
 * or Put. Properties reach the document's data through the TextOf, ScaleOf and PictureFlagOf
 * tables before a switch over the remaining ids; methods address series and areas by numeric id
 * through Series and Area. The document's selectedPoints buffer is state shared across calls:
 * SelectedGetStart fills it, SelectedGetDot takes points off its back, SelectedGetDots, ArrayVar
 * and SelectedGetX/Y/Z read it, and SelectedGetStop empties it.
 */
#include "automation/document_dispatch.h"

#include <algorithm>
#include <optional>

#include "acquire/digitize.h"
#include "automation/coercion.h"
#include "base/colours.h"
#include "model/document_file.h"
#include "model/main_doc.h"

namespace tracemont {
namespace {

// Limits of DocWidth and DocHeight: a fifth to five times the default page.
constexpr int kMinDocWidth = 1500 / 5;
// With the defaults these give a width of 300 to 7500 and a height of 220 to 5500.
constexpr int kMaxDocWidth = 1500 * 5;
constexpr int kMinDocHeight = 1100 / 5;
constexpr int kMaxDocHeight = 1100 * 5;
// ArrayVar reads at most this many buffered points.
constexpr std::size_t kMaxArrayVarPoints = 10000;

// Member ids by name, for the switches below.
namespace id {
// The switches compare MemberInfo::id with these numbers, so an id here and the member with that
// id must agree.
constexpr int kCurrentDotsId = 1, kAxeXname = 2, kAxeXunit = 3, kAxeXstart = 4, kAxeXscale = 5;
constexpr int kAxeYname = 6, kAxeYunit = 7, kAxeYstart = 8, kAxeYscale = 9;
constexpr int kDocTitle = 10, kDocComment = 11, kDocWidth = 12, kDocHeight = 13, kVisible = 14;
constexpr int kDocPictIs = 15, kDocPictCentered = 16, kDocPictFileName = 17, kDocPictStretch = 18;
constexpr int kArrayId = 19, kArrayVar = 20;
constexpr int kDotsNew = 21, kDocUpdate = 22, kAppInit = 23, kDotsAddPoint = 24;
constexpr int kDotsColorNumGet = 25, kDotsColorNumSet = 26, kDotsShapeGet = 27, kDotsShapeSet = 28;
constexpr int kDotsWidthGet = 29, kDotsWidthSet = 30, kDotsAspectGet = 31, kDotsAspectSet = 32;
constexpr int kDotsNameGet = 33, kDotsNameSet = 34, kDotsShowLine = 35;
constexpr int kSelectedGetStart = 36, kSelectedGetStop = 37, kSelectedGetDot = 38;
constexpr int kDotsColor = 39, kDotsUpdate = 40, kDotsAddPoints = 41, kSelectedGetDots = 42;
constexpr int kSelectedGetX = 43, kSelectedGetY = 44, kSelectedGetZ = 45, kAppQuit = 46;
constexpr int kOpenDocumentFile = 47, kDotsRemove = 48, kClipNewRect = 49, kClipRemove = 50;
constexpr int kClipNewRgn = 51, kClipNameSet = 52, kClipSelect = 53, kDotsFromPict = 54;
constexpr int kClipNewEmptyRgn = 55, kClipNewRgnDot = 56;
}  // namespace id

// Returned as the message of a kException on its own, without the ResultText prefix that Refusal
// adds.
constexpr char kReadOnlyText[] = "Unable to write read-only property.";

// A status as a long variant, e.g. kFalse becomes 1 and kPointer its signed negative value.
Variant Status(std::uint32_t code) { return Variant::Long(hr::AsLong(code)); }
// No object gives -1; Series and Area turn every negative id away, so -1 passed back in finds
// nothing.
Variant Id(const CPlot* object) {
  return Variant::Long(object ? static_cast<std::int32_t>(object->id) : -1);
}

std::string Describe(const Variant& v) {
  if (v.IsVariantArray()) return "array of variants";
  if (v.IsArray()) return "array (type word " + std::to_string(v.BaseType()) + ")";
  return TypeName(v.BaseType());
}

// argument -1 means no single argument is at fault. The message joins the code's text and the
// detail, e.g. "Type mismatch. Argument 2 of …".
InvokeResult Refusal(std::uint32_t code, std::string detail, int argument = -1) {
  InvokeResult r;
  r.code = code;
  r.argument = argument;
  r.message = ResultText(code) + " " + detail;
  return r;
}

// The document's save question is off while it lives and back as it was after.
class SavePromptOff {
 public:
  // The destructor restores the saved value however the scope is left, exceptions included.
  explicit SavePromptOff(CMainDoc& doc) : doc_(doc), was_(doc.savePrompt) { doc.savePrompt = 0; }
  ~SavePromptOff() { doc_.savePrompt = was_; }
  SavePromptOff(const SavePromptOff&) = delete;
  SavePromptOff& operator=(const SavePromptOff&) = delete;

 private:
  CMainDoc& doc_;
  std::int32_t was_;
};

// The text a string property reads and writes; null for other members.
std::string* TextOf(DocumentData& d, int member) {
  // The returned pointer points into `d`, so Get and Put read and write the document's own field.
  switch (member) {
    case id::kAxeXname:
      return &d.axisX.name;
    case id::kAxeXunit:
      return &d.axisX.unit;
    case id::kAxeYname:
      return &d.axisY.name;
    case id::kAxeYunit:
      return &d.axisY.unit;
    case id::kDocTitle:
      return &d.title;
    case id::kDocComment:
      return &d.comment;
    case id::kDocPictFileName:
      return &d.editor.pictureFile;
    default:
      return nullptr;
  }
}

// The scale and its field (start b or factor k) of an axis property.
struct ScaleField {
  CAxeScale* scale;
  // A pointer to member, so one ScaleField picks either b or k of the axis scale.
  double CAxeScale::*field;
};
std::optional<ScaleField> ScaleOf(DocumentData& d, int member) {
  switch (member) {
    case id::kAxeXstart:
      return ScaleField{&d.axisX.scale, &CAxeScale::b};
    case id::kAxeXscale:
      return ScaleField{&d.axisX.scale, &CAxeScale::k};
    case id::kAxeYstart:
      return ScaleField{&d.axisY.scale, &CAxeScale::b};
    case id::kAxeYscale:
      return ScaleField{&d.axisY.scale, &CAxeScale::k};
    default:
      return std::nullopt;
  }
}

// The background picture flag of a BOOL property (not Visible).
std::int32_t* PictureFlagOf(DocumentData& d, int member) {
  // Visible is not here because it belongs to the host, not to the document data.
  switch (member) {
    case id::kDocPictIs:
      return &d.editor.pictureShown;
    case id::kDocPictCentered:
      return &d.editor.pictureCentred;
    case id::kDocPictStretch:
      return &d.editor.pictureStretched;
    default:
      return nullptr;
  }
}

}  // namespace

// Codes that are not listed get the generic text, kFalse among them.
std::string ResultText(std::uint32_t code) {
  switch (code) {
    case hr::kOk:
      return "The operation completed successfully.";
    case hr::kMemberNotFound:
      return "Member not found.";
    case hr::kTypeMismatch:
      return "Type mismatch.";
    case hr::kUnknownName:
      return "Unknown name.";
    case hr::kOverflow:
      return "Out of present range.";
    case hr::kBadParamCount:
      return "Invalid number of parameters.";
    case hr::kException:
      return "Exception occurred.";
    case hr::kPointer:
      return "Invalid pointer.";
    case hr::kInvalidArg:
      return "The parameter is incorrect.";
    default:
      return "Error.";
  }
}

void DocumentOnlyHost::NewDocument() { doc_.NewDocument(); }

// Only whether the open succeeded is passed on; the rest of the result is dropped.
bool DocumentOnlyHost::OpenDocumentFile(const std::string& path) { return doc_.Open(path).ok; }

// The arguments of one call converted to the member's declared types: values
// for the by-value parameters, the caller's variants (or null when missing)
// for the pointers.
class DocumentDispatch::Arguments {
 public:
  // Converts `args` for the parameters; on failure the refusal names the
  // argument at fault.
  static std::optional<Arguments> Convert(const MemberInfo& member,
                                          std::span<const std::uint16_t> params,
                                          std::vector<Variant>& args, InvokeResult& refusal) {
    // values_, refs_ and missing_ each grow by one entry per parameter, so index i means the same
    // parameter in all three.
    Arguments out;
    // args must hold at least params.size() items; Invoke checks the count before each call.
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::uint16_t type = params[i];
      Variant& arg = args[i];
      const int position = static_cast<int>(i);
      const auto fault = [&](std::uint32_t code, const std::string& why) {
        refusal = Refusal(
            code,
            "Argument " + std::to_string(i + 1) + " of " + std::string(member.name) + ": " + why,
            position);
      };
      // An empty by-reference argument still counts as given; only an empty by-value one is
      // missing.
      out.missing_.push_back(arg.IsEmpty() && !arg.IsByRef());
      if (vt::IsByRef(type)) {
        const std::uint16_t pointee = vt::WithoutRef(type);
        Variant* target = nullptr;
        if (arg.IsByRef()) {
          target = &arg;
          // A by-reference variant holding the value the member works on.
          while (target->IsNested() && !target->Items().empty()) target = &target->Inner();
          // A pointer to variant takes any type; any other pointer needs the exact base type, with
          // no conversion. E.g. a by-reference long passed for a pointer to double is a mismatch.
          if (pointee != vt::kVariant && target->BaseType() != pointee) {
            fault(hr::kTypeMismatch,
                  TypeName(type) + " expected, " + Describe(*target) + " given.");
            return std::nullopt;
          }
        } else if (!arg.IsEmpty()) {
          fault(hr::kTypeMismatch, TypeName(type) + " expected: pass it by reference (type word " +
                                       std::to_string(type) + ").");
          return std::nullopt;
        }
        // An empty placeholder keeps values_ aligned with refs_ for pointer parameters.
        out.values_.emplace_back();
        out.refs_.push_back(target);
      } else if (type == vt::kVariant) {
        // A by-value argument is the member's own: large point arrays are
        // moved, not copied.
        out.values_.push_back(arg.IsByRef() || arg.IsNested() ? Unwrapped(arg) : std::move(arg));
        out.refs_.push_back(nullptr);
      } else {
        // Every other scalar type goes through the same conversion rules as ChangeType, and its
        // refusal code becomes the call's.
        Coerced c = ChangeType(arg, type);
        if (c.code != hr::kOk) {
          fault(c.code, TypeName(type) + " expected, " + Describe(Unwrapped(arg)) + " given.");
          return std::nullopt;
        }
        out.values_.push_back(std::move(c.value));
        out.refs_.push_back(nullptr);
      }
    }
    return out;
  }

  // The value was already converted to the declared type, so these readers only narrow what
  // ChangeType produced.
  std::int16_t Short(std::size_t i) const { return static_cast<std::int16_t>(values_[i].Int()); }
  std::int32_t Long(std::size_t i) const { return values_[i].Int(); }
  bool Bool(std::size_t i) const { return values_[i].Int() != 0; }
  double Real(std::size_t i) const { return values_[i].Real(); }
  const std::string& Text(std::size_t i) const { return values_[i].Text(); }
  const Variant& Value(std::size_t i) const { return values_[i]; }
  // The caller's variant of a pointer parameter; null when it is missing.
  Variant* Ref(std::size_t i) const { return refs_[i]; }
  // The argument was empty: for text, a null string.
  bool Missing(std::size_t i) const { return missing_[i]; }

 private:
  std::vector<Variant> values_;
  std::vector<Variant*> refs_;
  std::vector<bool> missing_;
};

InvokeResult DocumentDispatch::Invoke(int memberId, std::uint16_t kind,
                                      std::vector<Variant>& args) {
  const MemberInfo* member = FindMember(memberId);
  // An unknown id is refused before the invoke kind is looked at.
  if (!member)
    return Refusal(hr::kMemberNotFound, "No member has the id " + std::to_string(memberId) + ".");
  // The flags are tested against the member's nature: a kind of 3 (method with get) runs a method
  // as a method and reads a property as a property.
  const bool method = (kind & invoke::kMethod) && member->IsMethod();
  const bool get = (kind & invoke::kPropertyGet) && !member->IsMethod();
  // kPropertyPutRef is treated exactly like kPropertyPut.
  const bool put = (kind & (invoke::kPropertyPut | invoke::kPropertyPutRef)) && !member->IsMethod();
  const std::string name(member->name);

  if (method) {
    // The count must match exactly; no parameter is optional, though an empty argument may stand
    // in for one.
    if (args.size() != member->paramCount)
      return Refusal(hr::kBadParamCount, name + " takes " + std::to_string(member->paramCount) +
                                             " argument(s), " + std::to_string(args.size()) +
                                             " given.");
    InvokeResult refusal;
    std::optional<Arguments> converted =
        Arguments::Convert(*member, member->Params(), args, refusal);
    if (!converted) return refusal;
    InvokeResult r;
    r.value = Call(*member, *converted);
    return r;
  }
  if (get) {
    if (!args.empty())
      return Refusal(hr::kBadParamCount, "The property " + name + " takes no argument when read.");
    InvokeResult r;
    r.value = Get(*member);
    return r;
  }
  if (put) {
    if (args.size() != 1)
      return Refusal(hr::kBadParamCount, "A write of " + name + " passes exactly one value.");
    // The read-only check comes after the count check, so a write with two values is a count error
    // even on a read-only property.
    if (member->IsReadOnly()) {
      InvokeResult r;
      r.code = hr::kException;
      r.message = kReadOnlyText;
      return r;
    }
    // The property's own type becomes a one-parameter list, so Put always finds its value at index
    // 0.
    const std::uint16_t type[] = {member->type};
    InvokeResult refusal;
    std::optional<Arguments> converted = Arguments::Convert(*member, type, args, refusal);
    if (!converted) return refusal;
    Put(*member, *converted);
    return {};
  }
  // Reached when no flag fits the member, e.g. a property get asked of a method or a method call
  // asked of a property.
  return Refusal(hr::kMemberNotFound,
                 name + (member->IsMethod() ? " is a method." : " is a property."));
}

CPlotDot* DocumentDispatch::Series(std::int32_t seriesId) const {
  // Negative ids are turned away before the cast to unsigned, where -1 would otherwise become a
  // large id.
  if (seriesId < 0) return nullptr;
  return doc_.FindById(doc_.Series(), static_cast<std::uint32_t>(seriesId));
}

CPlotClip* DocumentDispatch::Area(std::int32_t areaId) const {
  if (areaId < 0) return nullptr;
  return doc_.FindById(doc_.Areas(), static_cast<std::uint32_t>(areaId));
}

// --- properties ----------------------------------------------------------------------

Variant DocumentDispatch::Get(const MemberInfo& member) {
  DocumentData& d = doc_.Data();
  // The three tables are tried in order before the switch; a member id belongs to at most one of
  // them.
  if (const std::string* text = TextOf(d, member.id)) return Variant::String(*text);
  if (const auto scale = ScaleOf(d, member.id)) return Variant::Double(scale->scale->*scale->field);
  if (const std::int32_t* flag = PictureFlagOf(d, member.id)) return Variant::Bool(*flag != 0);
  switch (member.id) {
    case id::kCurrentDotsId:
      return Id(doc_.CurrentSeries());
    case id::kDocWidth:
      return Variant::Long(d.pageWidth);
    case id::kDocHeight:
      return Variant::Long(d.pageHeight);
    case id::kVisible:
      return Variant::Bool(host_.Visible());
    case id::kArrayId:
      return Variant::Long(doc_.arrayId);
    case id::kArrayVar:
      return ArrayVar();
    default:
      return {};
  }
}

void DocumentDispatch::Put(const MemberInfo& member, const Arguments& args) {
  DocumentData& d = doc_.Data();
  if (std::string* text = TextOf(d, member.id)) {
    // A null string (an empty argument) leaves the text as it is.
    if (args.Missing(0)) return;
    *text = args.Text(0);
    doc_.Changed();
    return;
  }
  if (const auto scale = ScaleOf(d, member.id)) {
    scale->scale->*scale->field = args.Real(0);
    // Logarithmic: a start of 0 takes the scale factor; at least 1e-8.
    scale->scale->Normalise();
    // A scale change also marks the histogram for recompute, which text and flag writes do not.
    d.histo.recomputeNeeded = true;
    doc_.ChangedWithOutlines();
    return;
  }
  if (std::int32_t* flag = PictureFlagOf(d, member.id)) {
    // The picture follows its settings when the views repaint.
    *flag = args.Bool(0) ? 1 : 0;
    doc_.Changed();
    return;
  }
  switch (member.id) {
    case id::kDocWidth:
      // The value is clamped, not refused: 100 becomes 300 and 9000 becomes 7500; the other
      // dimension is passed back unchanged.
      doc_.ApplyPageSize(std::clamp(args.Long(0), kMinDocWidth, kMaxDocWidth), d.pageHeight);
      break;
    case id::kDocHeight:
      doc_.ApplyPageSize(d.pageWidth, std::clamp(args.Long(0), kMinDocHeight, kMaxDocHeight));
      break;
    case id::kVisible:
      host_.SetVisible(args.Bool(0));
      break;
    case id::kArrayId:
      // Not checked here; SetArrayVar resolves it later, trying a series first and then an area.
      doc_.arrayId = args.Long(0);
      break;
    case id::kArrayVar:
      SetArrayVar(args.Value(0));
      break;
    default:
      break;
  }
}

Variant DocumentDispatch::ArrayVar() const {
  // Only the first 10000 points are returned even if the buffer holds more; the buffer is not
  // changed.
  const std::size_t n = std::min(doc_.selectedPoints.size(), kMaxArrayVarPoints);
  std::vector<Variant> items;
  items.reserve(3 * n + 3);
  for (std::size_t i = 0; i < n; ++i) {
    const DotValue& p = doc_.selectedPoints[i];
    items.push_back(Variant::Double(p.x));
    items.push_back(Variant::Double(p.y));
    items.push_back(Variant::Double(p.z));
  }
  // E.g. two points give nine items: six doubles followed by three empty variants.
  items.resize(3 * n + 3);  // three empty variants close the array
  return Variant::Items(std::move(items), 0);
}

void DocumentDispatch::SetArrayVar(const Variant& value) {
  // A plain or point array, or a variant array with an upper bound below 3, is ignored without
  // error.
  if (!value.IsVariantArray() || value.UpperBound() < 3) return;
  // The upper bound says how many points there are; a bound that claims
  // more elements than the array holds reads only those it holds.
  const auto claimed = static_cast<std::uint64_t>(value.UpperBound() / 3);
  const std::size_t n =
      static_cast<std::size_t>(std::min<std::uint64_t>(claimed, value.Items().size() / 3));
  std::vector<DotValue> points;
  points.reserve(n);
  // All points are converted before any is added, so a bad element anywhere means nothing is
  // written.
  for (std::size_t i = 0; i < n; ++i) {
    double xyz[3];
    for (std::size_t c = 0; c < 3; ++c) {
      const Coerced v = ChangeType(value.Items()[3 * i + c], vt::kDouble);
      if (v.code != hr::kOk) return;  // an element that is no number: the write is ignored
      xyz[c] = v.value.Real();
    }
    points.emplace_back(xyz[0], xyz[1], xyz[2]);
  }
  // A series with the id takes the points even when an area has the same id.
  if (CPlotDot* series = Series(doc_.arrayId)) {
    for (const DotValue& p : points) series->AddValue(p);
    return;
  }
  CPlotClip* area = Area(doc_.arrayId);
  // An area needs more than three points; e.g. exactly three are dropped without error.
  if (!area || n <= 3) return;
  // The second argument is true only for the last point.
  for (std::size_t i = 0; i < n; ++i) area->AddValue(points[i], i + 1 == n);
  doc_.ObjectChanged(*area);
}

// --- methods ---------------------------------------------------------------------------

Variant DocumentDispatch::Call(const MemberInfo& member, Arguments& a) {
  const auto seriesStatus = [&](auto&& change) {
    // Argument 0 is the series id for every member that uses this helper.
    CPlotDot* series = Series(a.Long(0));
    if (!series) return Status(hr::kFalse);
    change(*series);
    return Status(hr::kOk);
  };
  // A series property changed: modified, containers told, the series redrawn.
  const auto restyle = [&](auto&& change) {
    return seriesStatus([&](CPlotDot& s) {
      change(s);
      doc_.ObjectChanged(s);
    });
  };
  // Argument 1 is the output pointer. It is checked before the series, so a missing pointer gives
  // kPointer even for an unknown series.
  const auto read = [&](auto&& value) {
    Variant* out = a.Ref(1);
    if (!out) return Status(hr::kPointer);
    return seriesStatus([&](CPlotDot& s) { *out = value(s).ByRef(); });
  };
  const auto selected = [&](double DotValue::*field) {
    const std::int32_t i = a.Long(0);
    // An index outside the buffer reads 0.0 rather than an error; reading never removes the point.
    if (i < 0 || static_cast<std::size_t>(i) >= doc_.selectedPoints.size())
      return Variant::Double(0.0);
    return Variant::Double(doc_.selectedPoints[static_cast<std::size_t>(i)].*field);
  };
  const auto nameOf = [&](std::size_t i) {
    // A missing argument means no name, as opposed to an empty one.
    return a.Missing(i) ? std::optional<std::string>() : std::optional<std::string>(a.Text(i));
  };

  switch (member.id) {
    case id::kDotsNew: {
      // Arguments: colour index, shape index, size, aspect and an optional name.
      const SeriesStyle style{ColourCommandOfIndex(a.Short(0)), ShapeCommandOfIndex(a.Short(1)),
                              a.Short(2), a.Real(3)};
      return Id(doc_.NewSeries({}, style, source::kAutomation, nameOf(4), false));
    }
    case id::kDocUpdate:
      doc_.Changed();
      return {};
    case id::kAppInit: {
      {
        SavePromptOff quiet(doc_);
        host_.NewDocument();
      }
      // A negative value leaves visibility alone, 0 hides and a positive value shows.
      if (a.Short(0) >= 0) host_.SetVisible(a.Short(0) > 0);
      return {};
    }
    case id::kDotsAddPoint:
      return seriesStatus(
          [&](CPlotDot& s) { s.AddValue(DotValue(a.Real(1), a.Real(2), a.Real(3))); });
    case id::kDotsColorNumGet:
      return read([](const CPlotDot& s) {
        return Variant::Short(static_cast<std::int16_t>(s.ColourIndex()));
      });
    case id::kDotsColorNumSet:
      return restyle([&](CPlotDot& s) { s.SetColourCommand(ColourCommandOfIndex(a.Short(1))); });
    case id::kDotsShapeGet:
      return read([](const CPlotDot& s) {
        return Variant::Short(static_cast<std::int16_t>(s.ShapeIndex()));
      });
    case id::kDotsShapeSet:
      return restyle([&](CPlotDot& s) { s.SetShape(ShapeCommandOfIndex(a.Short(1))); });
    case id::kDotsWidthGet:
      return read(
          [](const CPlotDot& s) { return Variant::Short(static_cast<std::int16_t>(s.size)); });
    case id::kDotsWidthSet:
      return restyle([&](CPlotDot& s) { s.ChangeSize(a.Short(1), s.aspect); });
    case id::kDotsAspectGet:
      return read([](const CPlotDot& s) { return Variant::Double(s.aspect); });
    case id::kDotsAspectSet:
      return restyle([&](CPlotDot& s) { s.ChangeSize(s.size, a.Real(1)); });
    case id::kDotsNameGet:
      return read([](const CPlotDot& s) { return Variant::String(s.name); });
    case id::kDotsNameSet:
      // A rename goes through the document and not through restyle, so ObjectChanged is not called
      // here.
      return seriesStatus([&](CPlotDot& s) { doc_.RenameObject(s, a.Text(1)); });
    case id::kDotsShowLine:
      return restyle([&](CPlotDot& s) { s.SetConnect(a.Short(1) > 0); });
    case id::kSelectedGetStart:
      return Variant::Long(SelectedGetStart());
    case id::kSelectedGetStop: {
      // The count is taken before the buffer is cleared, so it is the number of points thrown
      // away.
      const auto held = static_cast<std::int32_t>(doc_.selectedPoints.size());
      doc_.selectedPoints.clear();
      return Variant::Long(held);
    }
    case id::kSelectedGetDot:
      // x and y are required and z is optional; see SelectedGetDot.
      return Status(SelectedGetDot(a.Ref(0), a.Ref(1), a.Ref(2)));
    case id::kDotsColor:
      return Variant::Long(
          static_cast<std::int32_t>(LineColourOfCommand(ColourCommandOfIndex(a.Short(0)))));
    case id::kDotsUpdate: {
      CPlotDot* series = Series(a.Long(0));
      // A series with no points is reported as kFalse, just like an unknown one.
      if (!series || series->PointCount() == 0) return Status(hr::kFalse);
      series->FinishEdit();
      doc_.Data().histo.recomputeNeeded = true;
      doc_.ObjectChanged(*series);
      return Status(hr::kOk);
    }
    case id::kDotsAddPoints:
      return Status(DotsAddPoints(a.Long(0), a.Short(1), a.Value(2)));
    case id::kSelectedGetDots:
      return Status(SelectedGetDots(a.Short(0), a.Ref(1)));
    case id::kSelectedGetX:
      return selected(&DotValue::x);
    case id::kSelectedGetY:
      return selected(&DotValue::y);
    case id::kSelectedGetZ:
      return selected(&DotValue::z);
    case id::kAppQuit:
      // The program ends without asking to save; the question stays off.
      doc_.savePrompt = 0;
      host_.Quit();
      return {};
    case id::kOpenDocumentFile:
      return Status(OpenDocumentFile(a.Text(0)));
    case id::kDotsRemove: {
      CPlotDot* series = Series(a.Long(0));
      if (!series) return Status(hr::kFalse);
      // The series pointer is not used after removal.
      doc_.RemoveObject(series);
      doc_.Changed();
      return Status(hr::kOk);
    }
    case id::kClipNewRect: {
      CPlotClip* area = doc_.NewArea(ColourCommandOfIndex(a.Short(0)), cmd::kRectArea);
      // No area created gives -1, through Id(nullptr).
      if (!area) return Id(nullptr);
      // Arguments 1–2 give the first corner and 3–4, passed through ToOutline, the opposite
      // corner.
      area->AddValue(DotValue(a.Real(1), a.Real(2)));
      area->SetCorner(area->ToOutline(a.Real(3), a.Real(4)), true);
      doc_.ObjectChanged(*area);
      return Id(area);
    }
    case id::kClipRemove: {
      CPlotClip* area = Area(a.Long(0));
      if (!area) return Status(hr::kFalse);
      doc_.RemoveObject(area);
      // The removed area may have been selected, so the count of selected areas is rebuilt.
      doc_.RecountSelectedAreas();
      doc_.Changed();
      return Status(hr::kOk);
    }
    case id::kClipNewRgn:
      // ClipNewRgn's result is returned as it is: an area id, or a negative code.
      return Variant::Long(ClipNewRgn(a.Short(0), a.Value(1)));
    case id::kClipNameSet: {
      CPlotClip* area = Area(a.Long(0));
      if (!area) return Status(hr::kFalse);
      doc_.RenameObject(*area, a.Text(1));
      return Status(hr::kOk);
    }
    case id::kClipSelect: {
      CPlotClip* area = Area(a.Long(0));
      if (!area) return Status(hr::kFalse);
      // Any positive value selects the area; zero or a negative one deselects it.
      area->selected = a.Short(1) > 0 ? 1 : 0;
      doc_.ObjectChanged(*area);
      doc_.RecountSelectedAreas();
      return Status(hr::kOk);
    }
    case id::kDotsFromPict: {
      DigitizeStyle style;
      style.colourCommand = ColourCommandOfIndex(a.Short(0));
      style.size = a.Short(1);
      CPlotDot* series = host_.DigitizePicture(style);
      // The picture's series is renamed only when a name is given.
      if (series && !a.Missing(2)) doc_.RenameObject(*series, a.Text(2));
      return Id(series);
    }
    case id::kClipNewEmptyRgn:
      return Id(doc_.NewArea(ColourCommandOfIndex(a.Short(0)), cmd::kIrregularArea));
    case id::kClipNewRgnDot:
      return Status(ClipNewRgnDot(a.Long(0), a.Real(1), a.Real(2)));
    default:
      return {};
  }
}

std::int32_t DocumentDispatch::SelectedGetStart() {
  // Points are selected inside the selected areas before the buffer is rebuilt from scratch.
  doc_.SelectPointsInSelectedAreas(0);
  std::vector<DotValue>& buffer = doc_.selectedPoints;
  buffer.clear();
  for (const auto& series : doc_.Series()) {
    if (!series->visible) continue;
    // Only visible series contribute; an index for which GetValue yields nothing is skipped.
    for (std::size_t i = 0; i < series->Selection().size(); ++i)
      if (const auto v = series->GetValue(static_cast<int>(i), true))
        buffer.emplace_back(v->x, v->y, v->z);
  }
  // The count is capped at INT32_MAX to fit the long result.
  return static_cast<std::int32_t>(std::min<std::size_t>(buffer.size(), INT32_MAX));
}

std::uint32_t DocumentDispatch::SelectedGetDot(Variant* x, Variant* y, Variant* z) {
  // The pointer check comes before the empty-buffer check. Points come off the back, so they are
  // returned in the reverse of buffer order.
  if (!x || !y) return hr::kPointer;
  std::vector<DotValue>& buffer = doc_.selectedPoints;
  if (buffer.empty()) return hr::kFalse;
  const DotValue p = buffer.back();
  buffer.pop_back();
  *x = Variant::Double(p.x).ByRef();
  *y = Variant::Double(p.y).ByRef();
  if (z) *z = Variant::Double(p.z).ByRef();
  return hr::kOk;
}

std::uint32_t DocumentDispatch::SelectedGetDots(std::int16_t dims, Variant* points) const {
  const std::vector<DotValue>& buffer = doc_.selectedPoints;
  // Unlike SelectedGetDot, an empty buffer gives kFalse before the pointer is checked; this call
  // leaves the buffer as it is.
  if (buffer.empty()) return hr::kFalse;
  if (!points) return hr::kPointer;
  if ((dims != 2 && dims != 3) || points->BaseType() != vt::kPointArray ||
      points->Numbers().size() < static_cast<std::size_t>(dims))
    return hr::kInvalidArg;
  std::vector<double>& a = points->Numbers();
  const auto d = static_cast<std::size_t>(dims);
  // Only as many points as the array holds are written: with dims 3, ten numbers and five points,
  // n = min(5, 3) = 3 and the tenth number is left alone.
  const std::size_t n = std::min(buffer.size(), a.size() / d);
  for (std::size_t i = 0; i < n; ++i) {
    a[i * d] = buffer[i].x;
    a[i * d + 1] = buffer[i].y;
    if (d == 3) a[i * d + 2] = buffer[i].z;
  }
  return hr::kOk;
}

std::uint32_t DocumentDispatch::DotsAddPoints(std::int32_t seriesId, std::int16_t dims,
                                              const Variant& points) {
  if ((dims != 2 && dims != 3) || points.BaseType() != vt::kPointArray) return hr::kInvalidArg;
  CPlotDot* series = Series(seriesId);
  if (!series) return hr::kFalse;
  const std::vector<double>& a = points.Numbers();
  const auto d = static_cast<std::size_t>(dims);
  // Trailing numbers that do not make a whole point are ignored. E.g. dims 2 with five numbers
  // gives (0,1) with z 0 and (2,3) with z 1.
  const std::size_t n = a.size() / d;
  for (std::size_t i = 0; i < n; ++i) {
    // Two-dimensional points take their index as z.
    const double z = d == 3 ? a[i * d + 2] : static_cast<double>(i);
    series->AddValue(DotValue(a[i * d], a[i * d + 1], z));
  }
  return hr::kOk;
}

// Returns -3 for anything but a point array, -2 for fewer than three pairs, -1 when no area could
// be created, otherwise the new area's id. An odd final number is ignored.
std::int32_t DocumentDispatch::ClipNewRgn(std::int16_t colour, const Variant& points) {
  if (points.BaseType() != vt::kPointArray) return -3;
  const std::vector<double>& a = points.Numbers();
  const std::size_t pairs = a.size() / 2;
  if (pairs < 3) return -2;
  CPlotClip* area = doc_.NewArea(ColourCommandOfIndex(colour), cmd::kIrregularArea);
  if (!area) return -1;
  for (std::size_t i = 0; i < pairs; ++i)
    area->AddValue(DotValue(a[2 * i], a[2 * i + 1]), i + 1 == pairs);
  doc_.ObjectChanged(*area);
  return static_cast<std::int32_t>(area->id);
}

std::uint32_t DocumentDispatch::ClipNewRgnDot(std::int32_t areaId, double x, double y) {
  CPlotClip* area = Area(areaId);
  if (!area) return hr::kFalse;
  // True for the third point and every later one, e.g. the first and second dots give kFalse and
  // the third gives kOk.
  const bool hadTwo = area->PointCount() >= 2;
  area->AddValue(DotValue(x, y), hadTwo);
  doc_.ObjectChanged(*area);
  return hadTwo ? hr::kOk : hr::kFalse;
}

std::uint32_t DocumentDispatch::OpenDocumentFile(const std::string& path) {
  // A file that cannot be read leaves the current document as it is: it is
  // read once on its own before the document lets go of its content.
  DocumentData probe;
  // An empty path is refused without any read.
  if (path.empty() || !LoadDocumentFile(path, probe).ok) return hr::kFalse;
  // The save question is off only while the host replaces the document.
  SavePromptOff quiet(doc_);
  return host_.OpenDocumentFile(path) ? hr::kOk : hr::kFalse;
}

}  // namespace tracemont
