// tracemont-cli info FILE: a document as JSON.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/document_input.h"
#include "cli/json.h"
#include "model/archive.h"
#include "model/document_file.h"

namespace tracemont::cli {
namespace {

// A small JSON writer: objects and arrays of objects are indented one
// member a line; arrays of numbers stay on one line.
class Json {
 public:
  // Keeps a reference to the stream, not a copy, so the stream must outlive the writer; the writer
  // starts with no open level, so values at the top are written with no separator.
  explicit Json(std::ostream& out) : out_(out) {}

  void BeginObject() { Open('{', false); }
  void EndObject() { Close('}'); }
  // inlined: the elements stay on the line of the array
  void BeginArray(bool inlined = false) { Open('[', inlined); }
  void EndArray() { Close(']'); }
  // Sets keyPending_ after the ": " so that the value's own Separate call writes neither a comma
  // nor a line break, and the value lands on the key's line.
  void Key(const std::string& key) {
    Separate();
    WriteString(key);
    out_ << ": ";
    keyPending_ = true;
  }
  // A NaN or infinite double becomes null. Any other value is written by std::to_chars in its
  // shortest round-trip form, so 0.1 prints as 0.1 and 2.0 as 2.
  void Number(double v) {
    Separate();
    if (!std::isfinite(v)) {
      out_ << "null";  // JSON has no infinities or NaN
      return;
    }
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    out_.write(buf, result.ptr - buf);
  }
  void Integer(long long v) {
    Separate();
    out_ << v;
  }
  void Text(const std::string& s) {
    Separate();
    WriteString(s);
  }
  void Bool(bool v) {
    Separate();
    out_ << (v ? "true" : "false");
  }
  void Finish() { out_ << "\n"; }

  // key: value shorthands
  void Field(const std::string& key, double v) {
    Key(key);
    Number(v); }
  void Field(const std::string& key, long long v) {
    Key(key);
    Integer(v); }
  void Field(const std::string& key, int v) {
    Key(key);
    Integer(v); }
  // Goes through Integer's long long, so a value such as 4294967295 prints as a positive number
  // and not as -1.
  void Field(const std::string& key, std::uint32_t v) {
    Key(key);
    Integer(v); }
  void Field(const std::string& key, const std::string& v) {
    Key(key);
    Text(v); }
  // Any nonzero stored value prints as true, so 1, -1 and 2 all give true.
  void Flag(const std::string& key, std::int32_t v) {
    Key(key);
    Bool(v != 0); }

 private:
  // One entry per open bracket. empty stays true until the first member, which decides whether a
  // comma is needed and whether Close must break the line.
  struct Level {
    bool inlined;
    bool empty = true;
  };

  // Separate runs before the push, so the bracket itself is placed as a member of the enclosing
  // level, after its comma or its key.
  void Open(char bracket, bool inlined) {
    Separate();
    out_ << bracket;
    // An array inside an inlined one is inlined too.
    const bool parentInlined = !levels_.empty() && levels_.back().inlined;
    levels_.push_back({inlined || parentInlined});
  }

  // The level is popped before NewLine, so the closing bracket is indented at the parent's depth.
  // An empty container, or an inlined one, closes on its own line, giving {} or [1, 2].
  void Close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.inlined && !level.empty) NewLine();
    out_ << bracket;
  }

  // In an indented level, a member after the first gets ",", then each member starts on a new
  // line. An inlined level uses ", " and no line break. The first member of a key's value writes
  // nothing.
  void Separate() {
    if (keyPending_) {
      keyPending_ = false;
      return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_ << (level.inlined ? ", " : ",");
    level.empty = false;
    if (!level.inlined) NewLine();
  }

  // Two spaces per open level: a member of the root object is indented by 2, a member of an object
  // inside it by 4.
  void NewLine() { out_ << "\n" << std::string(2 * levels_.size(), ' '); }

  void WriteString(const std::string& s) { out_ << JsonQuote(s); }

  std::ostream& out_;
  std::vector<Level> levels_;
  bool keyPending_ = false;
};

// Each point is an inlined [x, y, z] triple. The outer array is inlined only for zero or one
// point, so [] and [[1, 2, 3]] stay on one line, while longer lists put each triple on its own
// line.
void WriteValues(Json& j, const std::string& key, const std::vector<DotValue>& values) {
  j.Key(key);
  j.BeginArray(values.size() <= 1);
  for (const DotValue& v : values) {
    j.BeginArray(true);
    j.Number(v.x);
    j.Number(v.y);
    j.Number(v.z);
    j.EndArray();
  }
  j.EndArray();
}

void WriteScale(Json& j, const CAxeScale& s) {
  j.Key("scale");
  j.BeginObject();
  j.Field("direction", s.direction);
  j.Field("type", s.type);
  j.Field("k", s.k);
  j.Field("b", s.b);
  j.Field("base", s.base);
  j.Field("lo", s.lo);
  j.Field("hi", s.hi);
  j.EndObject();
}

void WriteAxis(Json& j, const CPlaneAxe& a) {
  j.BeginObject();
  j.Field("name", a.name);
  j.Field("unit", a.unit);
  j.Field("note", a.note);
  j.Field("position", a.position);
  j.Field("titleMode", a.titleMode);
  j.Field("tickLines", a.tickLines);
  j.Field("band", a.band);
  j.Field("tickStep", a.tickStep);
  j.Flag("arrow", a.arrow);
  WriteScale(j, a.scale);
  j.EndObject();
}

void WriteRect(Json& j, const std::string& key, const Rect& r) {
  j.Key(key);
  j.BeginArray(true);
  j.Integer(r.left);
  j.Integer(r.top);
  j.Integer(r.right);
  j.Integer(r.bottom);
  j.EndArray();
}

// Writes into whichever object the caller has open. Both the density settings and the diagram
// settings pass through here, so their four shared flags come first in each.
void WriteCommon(Json& j, const CHbaseSettings& c) {
  j.Flag("areaProportional", c.areaProportional);
  j.Flag("sizeFollowsScale", c.sizeFollowsScale);
  j.Flag("byColour", c.byColour);
  j.Flag("labelMaximum", c.labelMaximum);
}

void WriteCell(Json& j, const std::string& key, const CHCell& c) {
  j.Key(key);
  j.BeginObject();
  j.Field("width", c.width);
  j.Field("height", c.height);
  j.EndObject();
}

void WriteDistribution(Json& j, const CHistoSettings& h) {
  j.Key("distribution");
  j.BeginObject();
  j.Field("mode", h.mode);
  j.Key("density");
  j.BeginObject();
  const CHdistSettings& d = h.density;
  WriteCommon(j, d);
  j.Field("quality", d.quality);
  WriteCell(j, "fineCell", d.fine);
  WriteCell(j, "coarseCell", d.coarse);
  j.Field("kernelKind", d.kernelKind);
  j.Flag("transparent", d.transparent);
  j.Field("showMode", d.showMode);
  j.Flag("selectOutside", d.selectOutside);
  j.Key("colourScale");
  j.BeginObject();
  j.Field("maximumPercent", d.colourScale.first);
  j.Field("minimumPercent", d.colourScale.second);
  j.Flag("logarithmic", d.colourScale.flag);
  j.Key("palette");
  j.BeginArray(true);
  // Each palette entry is cast to uint32 before printing, so a colour with the high bit set shows
  // as an unsigned number, e.g. -1 as 4294967295.
  for (const std::int32_t c : d.colourScale.values) j.Integer(static_cast<std::uint32_t>(c));
  j.EndArray();
  j.EndObject();
  j.Key("range");
  j.BeginObject();
  j.Flag("enabled", d.range.enabled);
  j.Field("minimum", d.range.minimum);
  j.Field("maximum", d.range.maximum);
  j.Field("colour", d.range.colour);
  j.EndObject();
  j.EndObject();
  j.Key("diagram");
  j.BeginObject();
  const CHstatSettings& g = h.diagram;
  WriteCommon(j, g);
  j.Field("symbols", g.symbols);
  WriteCell(j, "cell", g.cell);
  j.Flag("fixedPosition", g.fixedPosition);
  j.Flag("centreLines", g.centreLines);
  j.Flag("trendLines", g.trendLines);
  j.EndObject();
  j.EndObject();
}

// The version number is split into hundreds and remainder, with a zero padded to two digits: 205
// gives "2.05" and 312 gives "3.12".
void WriteDocumentJson(Json& j, const DocumentData& doc, int version) {
  j.BeginObject();
  j.Field("version", std::to_string(version / 100) + "." + (version % 100 < 10 ? "0" : "") +
                         std::to_string(version % 100));
  // Only the value 1 means inches; every other value is reported as cm.
  j.Field("unit", std::string(doc.inches == 1 ? "inch" : "cm"));
  j.Key("page");
  j.BeginObject();
  j.Field("width", doc.pageWidth);
  j.Field("height", doc.pageHeight);
  j.EndObject();
  j.Field("title", doc.title);
  j.Field("comment", doc.comment);

  j.Key("axes");
  // The axes array is not inlined, so each axis object starts on its own indented line.
  j.BeginArray();
  WriteAxis(j, doc.axisX);
  WriteAxis(j, doc.axisY);
  j.EndArray();

  j.Key("legend");
  j.BeginObject();
  j.Flag("visible", doc.legend.visible);
  WriteRect(j, "rect", doc.legend.rect);
  j.EndObject();

  j.Key("series");
  j.BeginArray();
  for (const auto& s : doc.series) {
    j.BeginObject();
    j.Field("id", s->id);
    j.Field("name", s->name);
    j.Field("colorIndex", s->ColourIndex());
    j.Field("shapeIndex", s->ShapeIndex());
    j.Field("size", s->size);
    j.Field("aspect", s->aspect);
    j.Field("sizeX", s->sizeX);
    j.Field("sizeY", s->sizeY);
    j.Flag("connect", s->connect);
    j.Field("lineWidth", s->connectWidth);
    j.Field("source", s->source);
    j.Flag("visible", s->visible);
    WriteValues(j, "values", s->Values());
    j.EndObject();
  }
  j.EndArray();

  j.Key("areas");
  j.BeginArray();
  for (const auto& a : doc.areas) {
    j.BeginObject();
    j.Field("id", a->id);
    j.Field("name", a->name);
    j.Field("colorIndex", a->ColourIndex());
    j.Flag("fill", a->fill);
    j.Flag("visible", a->visible);
    WriteValues(j, "values", a->Values());
    j.EndObject();
  }
  j.EndArray();

  j.Key("functions");
  j.BeginArray();
  for (const auto& f : doc.functions) {
    j.BeginObject();
    j.Field("id", f->id);
    j.Field("name", f->name);
    j.Field("colorIndex", f->ColourIndex());
    j.Field("color", f->colour);
    j.Flag("corridor", f->corridor);
    j.Field("sampler", f->samplerOption);
    j.Key("params");
    j.BeginArray(true);
    for (const double p : f->params) j.Number(p);
    j.EndArray();
    // The function's range corners are written in the same point-triple form as the series values,
    // under the key "range".
    WriteValues(j, "range", f->rangeCorners);
    j.Flag("visible", f->visible);
    j.EndObject();
  }
  j.EndArray();

  j.Key("commentaries");
  j.BeginArray();
  for (const auto& c : doc.commentaries) {
    j.BeginObject();
    j.Field("id", c->id);
    j.Field("text", c->text);
    j.Field("position", c->position);
    j.Field("textSize", c->textSize);
    j.Field("angle", c->angle);
    j.Flag("drawText", c->drawText);
    j.Flag("background", c->background);
    j.Flag("shadow", c->shadow);
    j.Field("textColor", c->textColour);
    j.Field("backgroundColor", c->backgroundColour);
    WriteValues(j, "values", c->Values());
    j.EndObject();
  }
  j.EndArray();

  j.Key("editor");
  j.BeginObject();
  j.Field("step", doc.editor.drawingStep);
  j.Flag("areasMarks", doc.editor.areasMarks);
  j.Flag("pictureShown", doc.editor.pictureShown);
  j.Flag("pictureCentred", doc.editor.pictureCentred);
  j.Flag("pictureStretched", doc.editor.pictureStretched);
  j.Field("pictureFile", doc.editor.pictureFile);
  j.EndObject();

  // The distribution settings close the root object. Finish then adds the final newline, which the
  // writer never emits on its own after a closing bracket.
  WriteDistribution(j, doc.histo);
  j.EndObject();
  j.Finish();
}

// ReadDocument fills doc and version. On failure nothing is written to the output and the exit
// code is kExitUsage.
int RunInfo(const std::string& file, CommandIo& io) {
  DocumentData doc;
  int version = 0;
  if (!ReadDocument(file, doc, io, &version)) return kExitUsage;
  Json json(io.out);
  WriteDocumentJson(json, doc, version);
  return kExitDone;
}

// The file name lives in a shared_ptr because Positional binds a reference to it that is filled
// during argument parsing. The returned closure shares ownership, so it reads the parsed name when
// it runs later.
CommandWork DeclareInfo(Arguments& args) {
  auto file = std::make_shared<std::string>();
  args.Positional("FILE.tmr", *file, "the document to read").Files("*.tmr");
  return [file](CommandIo& io) { return RunInfo(*file, io); };
}

// A namespace-scope constant, so it is constructed before main runs. It pairs the command name and
// its help text with DeclareInfo.
const CommandRegistration kInfo{{"info", "Print a document as JSON.", DeclareInfo}};

}  // namespace
}  // namespace tracemont::cli
