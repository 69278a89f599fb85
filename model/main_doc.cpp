/*
 * Implements the document that owns the plot's series, areas, functions and commentaries, keeps a
 * pointer to the current object of each kind, and tells registered observers of changes. Most
 * edits first take an undo snapshot with Checkpoint, then change the data, then recompute the
 * distribution marks, set the modified flag and notify observers. Undo and redo write the current
 * data to a snapshot file, read another one back, and carry selections across the swap by object
 * id. UndoableEdit groups several edits into one undo step: while editDepth_ is set, Checkpoint
 * writes only the first snapshot, and a rollback reloads the snapshot kept at that depth.
 */
#include "model/main_doc.h"

#include <algorithm>
#include <typeinfo>

#include "approx/functions.h"
#include "model/archive.h"
#include "model/object_ids.h"

namespace tracemont {
namespace {

// Drawing step of new series in plot units: at least 1 when the editor's
// step (0.1 mm) is positive; nothing otherwise (the series keeps its own).
std::optional<int> StepOf(const CPlotEdit& editor) {
  // Example: a drawingStep of 0 or below gives nothing, so NewSeries keeps the series' own step; a
  // positive step that converts to 0 plot units is raised to 1.
  if (editor.drawingStep <= 0) return std::nullopt;
  return std::max(1, TenthMmToPlot(editor.drawingStep));
}

// Compares addresses only, so a null or dangling pointer simply gives false without being
// dereferenced.
template <class T>
bool Contains(const PlotList<T>& list, const T* object) {
  return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
}

// Takes any CPlot pointer, so one lookup can be tried on each typed list in turn; the stored
// object is upcast for the comparison and the argument is never downcast.
template <class T>
bool Holds(const PlotList<T>& list, const CPlot* object) {
  return std::any_of(list.begin(), list.end(),
                     [&](const auto& o) { return static_cast<const CPlot*>(o.get()) == object; });
}

// Removes the first entry at that address, which destroys the owned object. Returns false when
// this list does not hold it, so callers can chain the four lists with ||.
template <class T>
bool Erase(PlotList<T>& list, const CPlot* object) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& o) { return static_cast<const CPlot*>(o.get()) == object; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

// The page rectangle and distribution marks are derived from the default data at once, so a fresh
// document is laid out before any file is read.
CMainDoc::CMainDoc() { Relayout(); }

template <class F>
void CMainDoc::Notify(F&& call) {
  // A copy: an observer may unsubscribe while it is told.
  const std::vector<DocObserver*> observers = observers_;
  for (DocObserver* o : observers) call(*o);
}

// Adding the same observer twice has no effect, so each observer is told once per notification.
void CMainDoc::AddObserver(DocObserver& observer) {
  if (std::find(observers_.begin(), observers_.end(), &observer) == observers_.end())
    observers_.push_back(&observer);
}

// Removes every occurrence; removing an observer that is not registered does nothing.
void CMainDoc::RemoveObserver(DocObserver& observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), &observer), observers_.end());
}

// MarkedModified goes out on every modifying call, even when the document was already modified.
// ModifiedChanged goes out only when the flag flips, e.g. once on the first edit and not again for
// later ones.
void CMainDoc::SetModified(bool modified) {
  if (modified) Notify([](DocObserver& o) { o.MarkedModified(); });
  if (modified_ == modified) return;
  modified_ = modified;
  Notify([&](DocObserver& o) { o.ModifiedChanged(modified); });
}

// A pointer that the series list does not hold, null included, clears the current series instead
// of keeping a dangling one.
void CMainDoc::SetCurrentSeries(CPlotDot* series) {
  currentSeries_ = Contains(data_.series, series) ? series : nullptr;
}

void CMainDoc::SetCurrentFunction(CPlotFunc* function) {
  currentFunction_ = Contains(data_.functions, function) ? function : nullptr;
}

void CMainDoc::SetCurrentCommentary(CPlotText* commentary) {
  currentCommentary_ = Contains(data_.commentaries, commentary) ? commentary : nullptr;
}

// Called after anything that deletes objects, so the current pointers never refer to destroyed
// objects.
void CMainDoc::ForgetMissingCurrents() {
  if (!Contains(data_.series, currentSeries_)) currentSeries_ = nullptr;
  if (!Contains(data_.areas, currentArea_)) currentArea_ = nullptr;
  if (!Contains(data_.functions, currentFunction_)) currentFunction_ = nullptr;
  if (!Contains(data_.commentaries, currentCommentary_)) currentCommentary_ = nullptr;
}

// --- life cycle ---------------------------------------------------------------------

void CMainDoc::Relayout() {
  pageRect_ = LayoutPage(data_.pageWidth, data_.pageHeight, data_.axisX, data_.axisY, data_.indents);
  MarkDistribution();
}

// Shared by new, open, undo and redo. It clears the current objects and the selected-area count,
// lays out the page again, reapplies the axis scales to every object and notifies the views. The
// undo history is cleared except while a snapshot is being restored, because clearing it then
// would erase the lists being navigated.
void CMainDoc::Reset() {
  currentSeries_ = nullptr;
  currentArea_ = nullptr;
  currentFunction_ = nullptr;
  currentCommentary_ = nullptr;
  selectedAreaCount_ = 0;
  Notify([](DocObserver& o) { o.SelectedAreasCounted(0); });
  Relayout();
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  ChangedWithOutlines();
  if (!history_.restoring) history_.Clear();
  const bool inches = data_.inches == 1;
  const double kx = data_.axisX.scale.k;
  const double ky = data_.axisY.scale.k;
  Notify([&](DocObserver& o) { o.DocumentReset(inches, kx, ky); });
}

// Objects go first and the current pointers are dropped afterwards, because by then every one of
// them refers to a destroyed object.
void CMainDoc::DeleteContents() {
  data_.ClearObjects();
  ForgetMissingCurrents();
  MarkDistribution();
}

void CMainDoc::NewDocument() {
  DeleteContents();
  data_ = DocumentData();
  fileVersion_ = kArchiveVersion;
  Reset();
  SetModified(false);
}

// Common end of Open and OpenArchive. On success the loaded data and folder replace the document.
// On failure the document becomes empty with the current archive version, so a failed open never
// leaves half-read data. Either way the document ends unmodified, and the result is passed back
// for the caller's message.
FileResult CMainDoc::TakeRead(FileResult result, DocumentData&& loaded, std::string folder) {
  DeleteContents();
  data_ = result.ok ? std::move(loaded) : DocumentData();
  if (result.ok) data_.folder = std::move(folder);
  fileVersion_ = result.ok ? result.version : kArchiveVersion;
  Reset();
  SetModified(false);
  return result;
}

FileResult CMainDoc::Open(const std::string& path) {
  // Temporary files that killed saves left beside the path are removed before reading.
  RemoveStaleSaveFiles(path);
  DocumentData loaded;
  FileResult result = LoadDocumentFile(path, loaded);
  return TakeRead(std::move(result), std::move(loaded), FolderOfFile(path));
}

FileResult CMainDoc::OpenArchive(std::span<const std::uint8_t> bytes) {
  DocumentData loaded;
  FileResult result = LoadDocumentBytes(bytes, loaded);
  // A plot inside a container's file has no folder of its own: a relative
  // picture name is looked for beside the program.
  return TakeRead(std::move(result), std::move(loaded), std::string());
}

// Empty series and areas are dropped before the bytes are made, so they are not stored.
std::vector<std::uint8_t> CMainDoc::SaveArchive() {
  PurgeEmpty();
  return DocumentBytes(data_);
}

FileResult CMainDoc::Save(const std::string& path, const StreamedPoints& streamed) {
  RemoveStaleSaveFiles(path);
  // The streamed series is spared even when it is empty in memory, since its points are supplied
  // by the stream rather than by the document.
  PurgeEmptyBut(streamed.series);
  FileResult result = SaveDocumentFile(path, data_, SaveSync::ToDisk, streamed);
  // Only a successful save changes the folder, so relative picture names then resolve beside the
  // new file; the version and modified flag change only then too.
  if (result.ok) {
    data_.folder = FolderOfFile(path);
    fileVersion_ = result.version;
    SetModified(false);
  }
  return result;
}

// --- creation ---------------------------------------------------------------------------

CPlotDot* CMainDoc::NewSeries(Point at, const SeriesStyle& style, int source,
                              const std::optional<std::string>& name, bool addFirstPoint) {
  // The snapshot comes first, so undo returns to the document without this series. The new series
  // copies the axis scales, the editor's step and its connect default, and it becomes the current
  // series.
  Checkpoint();
  const auto id = ObjectIds().Next();
  if (!id) return nullptr;
  auto series = std::make_unique<CPlotDot>(style.colourCommand, style.shapeCommand, source);
  series->id = *id;
  series->xScale.Assign(data_.axisX.scale);
  series->yScale.Assign(data_.axisY.scale);
  if (const auto step = StepOf(data_.editor)) series->step = *step;
  series->SetSize(style.size, style.aspect, data_.axisX.scale.k, data_.axisY.scale.k);
  if (name) series->name = *name;
  series->connect = data_.editor.connectDefault ? 1 : 0;
  series->spacingCheck = 1;
  if (addFirstPoint) series->AddPoint(at);

  // The raw pointer is taken before the move. From here the list owns the object, and the pointer
  // stays valid while the object is in the list.
  CPlotDot* raw = series.get();
  data_.series.push_back(std::move(series));
  currentSeries_ = raw;
  MarkDistribution();
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return raw;
}

CPlotDot* CMainDoc::NewSeriesFromValues(const std::vector<DotValue>& records,
                                        const SeriesStyle& style, int source,
                                        const std::optional<std::string>& name) {
  return NewSeriesFromValues(std::vector<DotValue>(records), style, source, name);
}

// The series is made without a first point and then filled from the records; only its bounds are
// repainted.
CPlotDot* CMainDoc::NewSeriesFromValues(std::vector<DotValue>&& records, const SeriesStyle& style,
                                        int source, const std::optional<std::string>& name) {
  CPlotDot* series = NewSeries({}, style, source, name, false);
  if (!series) return nullptr;
  series->AppendValues(std::move(records));
  const Rect bounds = series->Bounds();
  Notify([&](DocObserver& o) { o.RepaintRegion(bounds); });
  return series;
}

// Built like NewSeries, but a new area follows the editor's fill default and takes no drawing
// step.
CPlotClip* CMainDoc::NewArea(int colourCommand, int kindCommand) {
  Checkpoint();
  const auto id = ObjectIds().Next();
  if (!id) return nullptr;
  auto area = std::make_unique<CPlotClip>(colourCommand, kindCommand);
  area->id = *id;
  area->xScale.Assign(data_.axisX.scale);
  area->yScale.Assign(data_.axisY.scale);
  area->fill = data_.editor.fillDefault ? 1 : 0;

  CPlotClip* raw = area.get();
  data_.areas.push_back(std::move(area));
  currentArea_ = raw;
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return raw;
}

CPlotClip* CMainDoc::NewAreaAt(Point at, int colourCommand, int kindCommand) {
  CPlotClip* area = NewArea(colourCommand, kindCommand);
  // The first vertex is added only when the area is visible after construction.
  if (area && area->visible) area->AddPoint(at);
  return area;
}

// Works only in density or diagram mode and only when a tracer is set. An outline of fewer than
// three points creates nothing and takes no snapshot.
CPlotClip* CMainDoc::NewRangeArea(Point at, int colourCommand) {
  const int mode = data_.histo.mode;
  if (mode != distribution::kDensity && mode != distribution::kDiagram) return nullptr;
  if (!rangeTracer_) return nullptr;
  const std::vector<Point> outline = rangeTracer_(at);
  if (outline.size() < 3) return nullptr;
  CPlotClip* area = NewArea(colourCommand, cmd::kRangeArea);
  if (!area) return nullptr;
  // The traced outline is kept as it is: its points lie a cell apart, closer
  // than the spacing kept between points placed by hand.
  area->spacingCheck = 0;
  for (std::size_t i = 0; i < outline.size(); ++i)
    area->AddPoint(outline[i], i + 1 == outline.size(), nullptr);
  area->spacingCheck = 1;
  const Rect bounds = area->Bounds();
  Notify([&](DocObserver& o) { o.RepaintRegion(bounds); });
  return area;
}

CPlotFunc* CMainDoc::NewFunction(const FuncParams& params, const std::vector<DotValue>& range,
                                 const FunctionStyle& style) {
  Checkpoint();
  auto function = std::make_unique<CPlotFunc>(style.colourCommand, 0);
  function->xScale.Assign(data_.axisX.scale);
  function->yScale.Assign(data_.axisY.scale);
  // Invalid parameters return null before the function enters any list, so the data stays
  // unchanged; the snapshot has already been written.
  if (!function->SetParameters(params)) return nullptr;
  function->samplerOption = style.samplerOption;
  function->SetRange(range);
  function->colour = style.colour;
  // The width is in 0.1 mm and clamped to 1..100, so 0 becomes 1 and 250 becomes 100. It is then
  // converted to plot units of at least 1.
  const int width = std::clamp(style.width, 1, 100);
  function->lineWidth = std::max(1, TenthMmToPlot(width));
  function->corridor = style.corridor ? 1 : 0;
  if (const FunctionTexts texts = Describe(params); texts.valid) function->name = texts.formula;

  CPlotFunc* raw = function.get();
  data_.functions.push_back(std::move(function));
  // The id is given once the function is in its list.
  const auto id = ObjectIds().Next();
  // When no id can be had, the function just added is removed again, which leaves the lists as
  // they were.
  if (!id) {
    data_.functions.pop_back();
    return nullptr;
  }
  raw->id = *id;
  currentFunction_ = raw;
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return raw;
}

CPlotText* CMainDoc::NewCommentary(Point at, Colour textColour) {
  Checkpoint();
  const auto id = ObjectIds().Next();
  if (!id) return nullptr;
  auto commentary = std::make_unique<CPlotText>(at, CPlotText::kMadeByUser);
  commentary->id = *id;
  commentary->textColour = textColour;
  commentary->xScale.Assign(data_.axisX.scale);
  commentary->yScale.Assign(data_.axisY.scale);

  CPlotText* raw = commentary.get();
  data_.commentaries.push_back(std::move(commentary));
  currentCommentary_ = raw;
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return raw;
}

// --- queries -----------------------------------------------------------------------------

std::optional<CMainDoc::VertexHit> CMainDoc::HitVertex(Point p, int colour) const {
  // Areas are tried in list order and the first hit wins. MakeCurrentArea moves an area to the end
  // of the list, so a current area is tried last.
  for (const auto& area : data_.areas) {
    if (!area->visible || !MatchesColour(*area, colour)) continue;
    const int vertex = area->HitVertex(p);
    if (vertex >= 0) return VertexHit{area.get(), vertex};
  }
  return std::nullopt;
}

std::optional<CMainDoc::SectionHit> CMainDoc::HitFunction(Point p, int colour) const {
  for (const auto& function : data_.functions) {
    if (!function->visible || !MatchesColour(*function, colour)) continue;
    const int section = function->HitSection(p);
    if (section >= 0) return SectionHit{function.get(), section};
  }
  return std::nullopt;
}

// Appends to records without clearing them, so the returned count includes whatever the caller
// already held.
int CMainDoc::CollectInArea(const CPlotClip& area, std::vector<DotValue>& records,
                            int colour) const {
  for (const auto& series : data_.series)
    if (series->visible && MatchesColour(*series, colour)) series->CollectInside(area, records);
  return static_cast<int>(records.size());
}

// Refreshes the statistics kept in the object's context. An area is measured on the points of all
// visible series inside it, whatever their colour; any other object is measured on its own values.
// The returned reference lives in the object.
const CalcContext& CMainDoc::RefreshContext(CPlotVal& object) const {
  // Functions are areas by class, but their points are their own range.
  const bool area = dynamic_cast<const CPlotClip*>(&object) && !dynamic_cast<const CPlotFunc*>(&object);
  if (area) {
    std::vector<DotValue> inside;
    CollectInArea(static_cast<const CPlotClip&>(object), inside, 0);
    object.context.stats.ComputeStats(inside);
  } else {
    object.context.stats.ComputeStats(object.Values());
  }
  return object.context;
}

// --- editing -------------------------------------------------------------------------------

void CMainDoc::SelectInCurrentArea(int colour) {
  if (!currentArea_) return;
  for (const auto& series : data_.series)
    if (series->visible && MatchesColour(*series, colour)) series->SelectInside(*currentArea_);
}

// Every series is cleared even after a selection has been found; the short-circuit skips only the
// emptiness test.
bool CMainDoc::ClearAllSelections() {
  bool any = false;
  for (const auto& series : data_.series) {
    any = any || !series->Selection().empty();
    series->ClearSelection();
  }
  return any;
}

// Snapshot first. The marks and the modified flag change only when at least one point was removed.
int CMainDoc::RemoveSelectedPoints() {
  Checkpoint();
  int removed = 0;
  for (const auto& series : data_.series) removed += series->RemoveSelected();
  if (removed > 0) {
    MarkDistribution();
    SetModified(true);
  }
  return removed;
}

// Only an area held by this document is used. It becomes current and moves to the end of the list.
// The selection is replaced by the points of matching series inside it, those points are removed,
// and empty series and areas are purged.
int CMainDoc::RemovePointsInArea(CPlotClip& area, int colour) {
  if (!Contains(data_.areas, &area)) return 0;
  Checkpoint();
  MakeCurrentArea(area);
  ClearAllSelections();
  SelectInCurrentArea(colour);
  int removed = 0;
  for (const auto& series : data_.series) removed += series->RemoveSelected();
  PurgeEmpty();
  Changed();
  return removed;
}

// Confirmation is asked only when some visible area is selected, and a refusal returns 0 before
// any snapshot. Each area removes the points inside it in turn. The repaint covers the union of
// all their bounds, and redraw is set on the first pass because the selected list is not empty.
int CMainDoc::RemovePointsInSelectedAreas(const Confirm& confirm) {
  std::vector<CPlotClip*> selected;
  for (const auto& area : data_.areas)
    if (area->visible && area->selected) selected.push_back(area.get());
  if (selected.empty()) return 0;
  if (confirm && !confirm(kMsgRemovePointsInAreas)) return 0;
  Checkpoint();
  int removed = 0;
  std::optional<Rect> redraw;
  for (CPlotClip* area : selected) {
    // Cleared for each area, so RemoveSelected takes only the points inside this area and not a
    // selection the user left behind.
    ClearAllSelections();
    for (const auto& series : data_.series)
      if (series->visible) series->SelectInside(*area);
    for (const auto& series : data_.series) removed += series->RemoveSelected();
    redraw = redraw ? redraw->United(area->Bounds()) : area->Bounds();
  }
  PurgeEmpty();
  if (removed > 0) {
    MarkDistribution();
    SetModified(true);
  }
  Notify([&](DocObserver& o) { o.RepaintRegion(*redraw); });
  return removed;
}

// Points of visible matching series inside any selected area become the selection. The earlier
// selection is cleared first, but only when some area is selected.
void CMainDoc::SelectPointsInSelectedAreas(int colour) {
  const auto isSelected = [](const auto& area) { return area->visible && area->selected; };
  if (std::none_of(data_.areas.begin(), data_.areas.end(), isSelected)) return;
  ClearAllSelections();
  for (const auto& area : data_.areas) {
    if (!isSelected(area)) continue;
    for (const auto& series : data_.series)
      if (series->visible && MatchesColour(*series, colour)) series->SelectInside(*area);
  }
  // The views mark the selected points.
  Notify([](DocObserver& o) { o.RepaintAll(); });
}

// Returns whether any visible selected area moved; the marks are recomputed only in that case. No
// snapshot or modified flag is set here.
bool CMainDoc::MoveSelectedAreas(int dx, int dy) {
  bool moved = false;
  for (const auto& area : data_.areas) {
    if (!area->visible || !area->selected) continue;
    area->Offset(dx, dy);
    moved = true;
  }
  if (moved) MarkDistribution();
  return moved;
}

bool CMainDoc::MoveSelectedPoints(int dx, int dy) {
  bool moved = false;
  for (const auto& series : data_.series) {
    if (!series->visible || series->Selection().empty()) continue;
    series->OffsetSelected(dx, dy);
    moved = true;
  }
  if (moved) MarkDistribution();
  return moved;
}

// The count is recomputed from the whole list rather than adjusted by one, and observers receive
// it.
void CMainDoc::ToggleAreaSelection(CPlotClip& area) {
  area.selected = area.selected ? 0 : 1;
  RecountSelectedAreas();
}

void CMainDoc::UnselectAllAreas() {
  for (const auto& area : data_.areas) area->selected = 0;
  RecountSelectedAreas();
}

// Hidden areas do not count even when their selected flag is set.
int CMainDoc::RecountSelectedAreas() {
  selectedAreaCount_ = static_cast<int>(std::count_if(
      data_.areas.begin(), data_.areas.end(), [](const auto& a) { return a->visible && a->selected; }));
  const int count = selectedAreaCount_;
  Notify([&](DocObserver& o) { o.SelectedAreasCounted(count); });
  return count;
}

// Takes no snapshot. erased sums the points removed from all visible matching series.
int CMainDoc::EraseInRect(Point p, int colour) {
  int erased = 0;
  for (const auto& series : data_.series)
    if (series->visible && MatchesColour(*series, colour)) erased += series->EraseAt(p);
  if (erased > 0) {
    MarkDistribution();
    SetModified(true);
  }
  return erased;
}

// The pointer is looked up in every list before anything else, so an unknown or null pointer
// returns false without a snapshot.
bool CMainDoc::RemoveObject(const CPlot* object) {
  // Found by address only: the pointer may be stale, so it is never used.
  const bool known = Holds(data_.series, object) || Holds(data_.areas, object) ||
                     Holds(data_.functions, object) || Holds(data_.commentaries, object);
  if (!object || !known) return false;
  Checkpoint();
  const bool removed = Erase(data_.series, object) || Erase(data_.areas, object) ||
                       Erase(data_.functions, object) || Erase(data_.commentaries, object);
  ForgetMissingCurrents();
  MarkDistribution();
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return removed;
}

// Unknown and null entries are skipped. A duplicate counts once, because its second lookup finds
// nothing. One snapshot covers the whole batch.
int CMainDoc::RemoveObjects(const std::vector<const CPlot*>& objects) {
  const auto known = [this](const CPlot* o) {
    return o && (Holds(data_.series, o) || Holds(data_.areas, o) || Holds(data_.functions, o) ||
                 Holds(data_.commentaries, o));
  };
  if (std::none_of(objects.begin(), objects.end(), known)) return 0;
  Checkpoint();
  int removed = 0;
  for (const CPlot* object : objects) {
    if (!known(object)) continue;
    if (Erase(data_.series, object) || Erase(data_.areas, object) || Erase(data_.functions, object) ||
        Erase(data_.commentaries, object))
      ++removed;
  }
  ForgetMissingCurrents();
  MarkDistribution();
  SetModified(true);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return removed;
}

// Only objects of exactly the first one's dynamic type take part; nulls and copies of the first
// pointer are skipped. Example: given a series, two more series and an area, the two series'
// points merge into the first series and those two are removed, while the area is left alone.
int CMainDoc::CombineObjects(const std::vector<CPlot*>& objects) {
  if (objects.size() < 2 || !objects[0]) return 0;
  CPlot* first = objects[0];
  // Of commentaries the later ones take the first one's style; later series
  // give the first series their points. Anything else stays as it is.
  const bool commentaries = dynamic_cast<const CPlotText*>(first) != nullptr;
  auto* target = dynamic_cast<CPlotDot*>(first);
  std::vector<CPlot*> others;
  for (std::size_t i = 1; i < objects.size(); ++i) {
    CPlot* o = objects[i];
    if (!o || o == first || typeid(*o) != typeid(*first)) continue;
    if (commentaries || target) others.push_back(o);
  }
  if (others.empty()) return 0;

  // The edit makes Touch's snapshot and the one RemoveObjects would take a single undo step. If
  // Touch fails nothing changes, and leaving the scope without Commit rolls the edit back.
  UndoableEdit edit(*this);
  if (!edit.Touch()) return 0;
  if (commentaries) {
    for (CPlot* o : others) o->CopyStyle(*first);
  } else {
    std::vector<const CPlotVal*> sources;
    for (CPlot* o : others) sources.push_back(static_cast<const CPlotVal*>(o));
    target->Combine(sources);
    RemoveObjects(std::vector<const CPlot*>(others.begin(), others.end()));
  }
  edit.Commit();
  Changed();
  return static_cast<int>(others.size());
}

// Series and areas that IsPurgeable accepts are erased, except kept, and observers hear of it only
// when something went. Example: 5 series and 3 areas before, 4 and 2 after, gives 2.
int CMainDoc::PurgeEmptyBut(const CPlot* kept) {
  const auto before = data_.series.size() + data_.areas.size();
  std::erase_if(data_.series, [kept](const auto& s) { return s.get() != kept && IsPurgeable(*s); });
  std::erase_if(data_.areas, [](const auto& a) { return IsPurgeable(*a); });
  const auto purged = static_cast<int>(before - data_.series.size() - data_.areas.size());
  if (purged == 0) return 0;
  ForgetMissingCurrents();
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  return purged;
}

// Snapshot first, so the whole clear can be undone. Unlike NewDocument, this keeps the settings,
// the page and the history.
void CMainDoc::ClearAll() {
  Checkpoint();
  DeleteContents();
  selectedAreaCount_ = 0;
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  Changed();
}

// The owning pointer is moved, not the object, so &area stays valid. An area not in the list
// changes nothing.
void CMainDoc::MakeCurrentArea(CPlotClip& area) {
  auto& list = data_.areas;
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.get() == &area; });
  if (it == list.end()) return;
  std::unique_ptr<CPlotClip> moved = std::move(*it);
  list.erase(it);
  list.push_back(std::move(moved));
  currentArea_ = &area;
}

// Only stores the size, lays out the page and tells the views; ApplyPageSize adds the clamping and
// the rescaling of objects.
void CMainDoc::SetPageSize(int width, int height) {
  data_.pageWidth = width;
  data_.pageHeight = height;
  Relayout();
  Notify([](DocObserver& o) { o.PageResized(); });
}

void CMainDoc::ApplyPageSize(int width, int height) {
  SetPageSize(std::clamp(width, kMinPageSize, kMaxPageSize),
              std::clamp(height, kMinPageSize, kMaxPageSize));
  ChangedWithOutlines();
  // The current series takes the editor's step again, recomputed by StepOf after the new layout.
  if (currentSeries_)
    if (const auto step = StepOf(data_.editor)) currentSeries_->step = *step;
  RecountSelectedAreas();
}

// Converts the client size in pixels to 0.1 mm as pixels * 254 / dpi, computed in 64 bits.
// Example: 960 px at 96 dpi gives 2540, i.e. 254 mm. A dpi of zero or less does nothing.
void CMainDoc::FitPageToWindow(int clientWidth, int clientHeight, int pixelsPerInchX,
                               int pixelsPerInchY) {
  if (pixelsPerInchX <= 0 || pixelsPerInchY <= 0) return;
  Checkpoint();
  const auto tenths = [](int pixels, int perInch) {
    return static_cast<int>(static_cast<long long>(pixels) * 254 / perInch);
  };
  ApplyPageSize(tenths(clientWidth, pixelsPerInchX), tenths(clientHeight, pixelsPerInchY));
}

void CMainDoc::SetAxisScales(const CAxeScale& x, const CAxeScale& y) {
  data_.axisX.scale.Assign(x);
  data_.axisY.scale.Assign(y);
  Relayout();
  ChangedWithOutlines();
}

void CMainDoc::SetDistributionMode(int command) {
  // Any command other than these three selects no distribution.
  switch (command) {
    case cmd::kDiagram: data_.histo.mode = distribution::kDiagram; break;
    case cmd::kDistribution: data_.histo.mode = distribution::kDensity; break;
    case cmd::kOccupation: data_.histo.mode = distribution::kOccupation; break;
    default: data_.histo.mode = distribution::kNone; break;
  }
  // Another view of the same points: the grids stay valid, whoever shows
  // them computes what they have not computed yet.
  DisplayChanged();
}

void CMainDoc::DisplayChanged() {
  SetModified(true);
  Notify([](DocObserver& o) {
    o.DocumentChanged();
    o.RepaintAll();
  });
}

bool CMainDoc::ToggleDistributionSwitch(int command) {
  if (!ToggleDistributionSetting(data_.histo, command)) return false;
  DisplayChanged();
  return true;
}

// Only the legend's rectangle is repainted.
void CMainDoc::ToggleLegend() {
  data_.legend.visible = data_.legend.visible ? 0 : 1;
  const Rect legend = data_.legend.rect;
  SetModified(true);
  Notify([&](DocObserver& o) {
    o.DocumentChanged();
    o.RepaintRegion(legend);
  });
}

void CMainDoc::ToggleEditorFlag(EditorFlag flag) {
  CPlotEdit& e = data_.editor;
  std::int32_t* setting = nullptr;
  switch (flag) {
    case EditorFlag::ConnectDefault: setting = &e.connectDefault; break;
    case EditorFlag::FillDefault: setting = &e.fillDefault; break;
    case EditorFlag::AreasMarks: setting = &e.areasMarks; break;
    case EditorFlag::PictureShown: setting = &e.pictureShown; break;
  }
  *setting = *setting ? 0 : 1;
  SetModified(true);
  const bool drawn = flag == EditorFlag::AreasMarks || flag == EditorFlag::PictureShown;
  Notify([drawn](DocObserver& o) {
    o.DocumentChanged();
    if (drawn) o.RepaintAll();
  });
}

// --- change notification ------------------------------------------------------------------

void CMainDoc::Changed() {
  MarkDistribution();
  SetModified(true);
  Notify([](DocObserver& o) {
    o.DocumentChanged();
    o.RepaintAll();
  });
}

// Reapplies the current axis scales to every object, and gives each series the density setting for
// whether point size follows the scale, before the general change notice.
void CMainDoc::ChangedWithOutlines() {
  const CAxeScale& x = data_.axisX.scale;
  const CAxeScale& y = data_.axisY.scale;
  for (const auto& series : data_.series) {
    series->sizeFollowsScale = data_.histo.density.sizeFollowsScale ? 1 : 0;
    series->ApplyScales(x, y);
  }
  for (const auto& area : data_.areas) area->ApplyScales(x, y);
  for (const auto& function : data_.functions) {
    function->ApplyScales(x, y);
    // Sampling depends on whether the scales are linear; the curve is
    // sampled again when it is next drawn.
    function->ScalesChanged();
  }
  for (const auto& commentary : data_.commentaries) commentary->ApplyScales(x, y);
  Changed();
}

// Repaints the object's bounds grown by a margin. For a series the margin is twice the larger
// half-size of its marks; for an area it is a fixed 10000 tenths of a millimetre; other objects
// get none.
void CMainDoc::ObjectChanged(const CPlot& object) {
  SetModified(true);
  int margin = 0;
  if (const auto* series = dynamic_cast<const CPlotDot*>(&object))
    margin = 2 * std::max(series->halfWidth, series->halfHeight);
  else if (dynamic_cast<const CPlotClip*>(&object))
    margin = TenthMmToPlot(10000);
  const Rect region = object.Bounds().Inflated(margin, margin);
  Notify([&](DocObserver& o) {
    o.DocumentChanged();
    o.RepaintRegion(region);
  });
}

// The object list is told first, since it shows the name; ObjectChanged then marks the document
// modified and repaints. No snapshot is taken.
void CMainDoc::RenameObject(CPlot& object, std::string name) {
  object.name = std::move(name);
  Notify([](DocObserver& o) { o.ObjectListChanged(); });
  ObjectChanged(object);
}

// --- undo/redo -----------------------------------------------------------------------------

bool CMainDoc::Checkpoint() {
  // Writes the current data as a new undo snapshot and drops redo. Inside an UndoableEdit only the
  // first call writes, and later calls return true at once, so the edit stays one undo step.
  // Returns false when there is no path or the write fails; the history is then unchanged.
  if (editDepth_ && editSnapshotTaken_) return true;
  const auto path = history_.NextUndoPath();
  if (!path) return false;
  if (!WriteSnapshotFile(*path, data_).ok) return false;
  history_.PushUndo(*path);
  history_.ClearRedo();
  if (editDepth_) editSnapshotTaken_ = true;
  return true;
}

bool CMainDoc::Restore(bool undo) {
  // The current data is written to the opposite list's next path before the target snapshot is
  // read. The lists change only after both steps succeed, so a failed read leaves both history and
  // document as they were.
  if (undo ? !history_.CanUndo() : !history_.CanRedo()) return false;
  // The current state goes to the other list first.
  const auto keep = undo ? history_.NextRedoPath() : history_.NextUndoPath();
  if (!keep || !WriteSnapshotFile(*keep, data_).ok) return false;
  DocumentData restored;
  const FileResult read = LoadDocumentFile(undo ? history_.LastUndo() : history_.LastRedo(), restored);
  if (!read.ok) return false;
  if (undo) {
    history_.PushRedo(*keep);
    history_.PopUndo();
  } else {
    history_.PushUndo(*keep);
    history_.PopRedo();
  }
  // Set so that Reset keeps the history being navigated.
  history_.restoring = true;
  restored.folder = data_.folder;  // snapshots live elsewhere; the document does not move
  const Selections selections = SelectionsOf(data_);
  DeleteContents();
  data_ = std::move(restored);
  Reset();
  history_.restoring = false;
  Reselect(selections);
  Changed();
  return true;
}

// Loads the undo snapshot at index depth and pops it and every later one. Example: with 5
// snapshots and depth 3, snapshot 3 is read and snapshots 4 and 3 are popped. Unlike Restore, the
// current state is not kept for redo.
bool CMainDoc::RollbackTo(std::size_t depth) {
  if (history_.UndoCount() <= depth) return false;
  DocumentData restored;
  if (!LoadDocumentFile(history_.UndoAt(depth), restored).ok) return false;
  while (history_.UndoCount() > depth) history_.PopUndo();
  history_.restoring = true;
  restored.folder = data_.folder;  // snapshots live elsewhere; the document does not move
  const Selections selections = SelectionsOf(data_);
  DeleteContents();
  data_ = std::move(restored);
  Reset();
  history_.restoring = false;
  Reselect(selections);
  Changed();
  return true;
}

// Records selected areas and selected points by object id, together with each series' point count,
// because the objects are rebuilt and their addresses change.
CMainDoc::Selections CMainDoc::SelectionsOf(const DocumentData& data) {
  Selections kept;
  for (const auto& area : data.areas)
    if (area->selected) kept.areas.push_back(area->id);
  for (const auto& series : data.series)
    if (!series->Selection().empty())
      kept.points.push_back({series->id, series->PointCount(), series->Selection()});
  return kept;
}

void CMainDoc::Reselect(const Selections& kept) {
  // Selection is no part of the file: the objects that come back keep what
  // the user had selected (points only where the series kept its points).
  for (const std::uint32_t id : kept.areas)
    if (CPlotClip* area = FindById(data_.areas, id)) area->selected = 1;
  for (const auto& [id, count, indices] : kept.points) {
    CPlotDot* series = FindById(data_.series, id);
    // Point indices are applied only when the series has the same number of points, so they still
    // refer to the same points.
    if (!series || series->PointCount() != count) continue;
    for (const std::uint32_t i : indices) series->SelectPoint(i);
  }
  RecountSelectedAreas();
}

bool CMainDoc::Undo() { return Restore(true); }

bool CMainDoc::Redo() { return Restore(false); }

// --- undoable edits ---------------------------------------------------------------------

UndoableEdit::UndoableEdit(CMainDoc& doc)
    : doc_(doc), owner_(!doc.editDepth_), wasModified_(doc.IsModified()) {
  // Only the outermost edit owns the grouping: it records the undo depth at which its snapshot
  // will sit. Nested edits leave the depth and the flag alone.
  if (!owner_) return;
  doc_.editDepth_ = doc_.history_.UndoCount();
  doc_.editSnapshotTaken_ = false;
}

// An edit that was neither committed nor rolled back is rolled back when it is destroyed.
UndoableEdit::~UndoableEdit() {
  if (open_) Rollback();
}

bool UndoableEdit::Touch() { return doc_.Checkpoint(); }

bool UndoableEdit::Touched() const { return doc_.editSnapshotTaken_; }

void UndoableEdit::Close() {
  if (open_ && owner_) {
    doc_.editDepth_.reset();
    doc_.editSnapshotTaken_ = false;
  }
  open_ = false;
}

void UndoableEdit::Commit() { Close(); }

// A nested edit just closes and leaves the rollback to the owner. The owner closes the grouping
// and, only if a snapshot was written, reloads it and restores the modified flag from before the
// edit. Returns false when the reload fails.
bool UndoableEdit::Rollback() {
  if (!open_) return true;
  if (!owner_) {
    open_ = false;
    return true;
  }
  const std::size_t depth = *doc_.editDepth_;
  const bool touched = doc_.editSnapshotTaken_;
  Close();
  if (!touched) return true;
  if (!doc_.RollbackTo(depth)) return false;
  doc_.SetModified(wasModified_);
  return true;
}

}  // namespace tracemont
