/*
 * Tests CMainDoc's undo history: stepping back and forth, losing redo after a new change, undoing
 * each editing operation, and where snapshots are stored. Snapshots are files in a per-document
 * folder under the temp directory, named u<n>.tmp for undo and r<n>.tmp for redo. The folder is
 * made on first use and removed along with the document. Summary renders the page size and every
 * object's id, name, visibility and values, so a state before and after an edit can be compared as
 * strings. The Leftovers tests use fork, flock and utimensat to recreate leftovers of killed runs
 * and check which of them the cleanup removes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>

#include "doc_test_support.h"
#include "model/document_file.h"
#include "model/main_doc.h"
#include "model/undo_history.h"

namespace tracemont {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const CMainDoc& doc) {
  std::vector<std::string> names;
  for (const auto& s : doc.Series()) names.push_back(s->name);
  return names;
}

CPlotDot* Add(CMainDoc& doc, const std::string& name) {
  return doc.NewSeries({10, 10}, {}, source::kDropped, name, true);
}

TEST(UndoRedo, StepsBackAndForthThroughCreations) {
  CMainDoc doc;
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.Undo());
  Add(doc, "A");
  // The id is kept so that redo can be shown to bring back the same object.
  const std::uint32_t idOfB = Add(doc, "B")->id;

  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(Names(doc), std::vector<std::string>{"A"});
  EXPECT_TRUE(doc.CanRedo());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(Names(doc).empty());
  EXPECT_FALSE(doc.CanUndo());

  ASSERT_TRUE(doc.Redo());
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc.Series()[1]->id, idOfB);  // the same object, same id
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_FALSE(doc.Redo());
  EXPECT_TRUE(doc.IsModified());
}

TEST(UndoRedo, AChangeAfterUndoingEmptiesTheRedoList) {
  CMainDoc doc;
  Add(doc, "A");
  Add(doc, "B");
  doc.Undo();
  doc.Undo();
  EXPECT_TRUE(doc.CanRedo());
  // A new change after undoing drops both redo entries, and one undo then returns to the empty
  // document.
  Add(doc, "C");
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_FALSE(doc.Redo());
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(Names(doc).empty());
}

// What an undo must bring back: the objects with their ids, names and
// values, and the page. (Outlines are recomputed from the values.)
std::string Summary(const CMainDoc& doc) {
  std::string out = std::to_string(doc.Data().pageWidth) + "x" + std::to_string(doc.Data().pageHeight);
  const auto add = [&](const auto& list) {
    out += " |";
    for (const auto& o : list) {
      out += " " + std::to_string(o->id) + ":" + o->name + ":" + std::to_string(o->visible) + "[";
      for (const DotValue& v : o->Values())
        out += std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z) + ";";
      out += "]";
    }
  };
  add(doc.Series());
  add(doc.Areas());
  add(doc.Functions());
  add(doc.Commentaries());
  return out;
}

TEST(UndoRedo, EveryEditingOperationCanBeUndone) {
  struct Case {
    const char* name;
    std::function<void(CMainDoc&)> edit;
  };
  const Case cases[] = {
      {"clear all", [](CMainDoc& d) { d.ClearAll(); }},
      {"remove object", [](CMainDoc& d) { d.RemoveObject(d.Series()[0].get()); }},
      {"remove selected points",
       [](CMainDoc& d) {
         d.Series()[0]->SelectPoint(0);
         d.RemoveSelectedPoints();
       }},
      {"remove points in area", [](CMainDoc& d) { d.RemovePointsInArea(*d.Areas()[0], 0); }},
      {"fit to window", [](CMainDoc& d) { d.FitPageToWindow(100, 100, 96, 96); }},
      {"new area", [](CMainDoc& d) { d.NewAreaAt({1, 1}, cmd::kRedPoints, cmd::kRectArea)->SetCorner({90, 90}, true); }},
      {"new commentary", [](CMainDoc& d) { d.NewCommentary({1, 1}, 0)->SetText("x"); }},
  };
  for (const Case& c : cases) {
    CMainDoc doc;
    CPlotDot* s = Add(doc, "A");
    s->AddPoint({100, 10});
    CPlotClip* area = doc.NewAreaAt({0, -50}, cmd::kBluePoints, cmd::kRectArea);
    area->SetCorner({500, 50}, true);
    const std::string before = Summary(doc);
    c.edit(doc);
    const std::string after = Summary(doc);
    // Each edit must change the summary, or else the undo check below would pass without restoring
    // anything.
    ASSERT_NE(after, before) << c.name;
    ASSERT_TRUE(doc.Undo()) << c.name;
    EXPECT_EQ(Summary(doc), before) << c.name;
    ASSERT_TRUE(doc.Redo()) << c.name;
    EXPECT_EQ(Summary(doc), after) << c.name;
  }
}

TEST(UndoRedo, SnapshotsLiveInAPrivateFolderThatGoesWithTheDocument) {
  std::string folder;
  {
    CMainDoc doc;
    EXPECT_TRUE(doc.History().Folder().empty());  // made on first use
    Add(doc, "A");
    Add(doc, "B");
    doc.Undo();
    folder = doc.History().Folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), fs::temp_directory_path());
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The snapshot folder is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Two creations and one undo leave two undo snapshots and one redo snapshot.
    EXPECT_TRUE(fs::exists(fs::path(folder) / "u0.tmp"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "u1.tmp"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "r0.tmp"));
    CMainDoc other;
    Add(other, "C");
    EXPECT_NE(other.History().Folder(), folder);
  }
  // Destroying the document removed its folder.
  EXPECT_FALSE(fs::exists(folder));
}

TEST(UndoRedo, ASnapshotThatCannotBeReadOrWrittenChangesNothing) {
  CMainDoc doc;
  Add(doc, "A");
  Add(doc, "B");
  const std::string folder = doc.History().Folder();
  // With the newest undo snapshot deleted, Undo fails and leaves the objects and both step counts
  // unchanged.
  fs::remove(fs::path(folder) / "u1.tmp");
  EXPECT_FALSE(doc.Undo());
  EXPECT_EQ(Names(doc), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(doc.History().UndoCount(), 2u);
  EXPECT_EQ(doc.History().RedoCount(), 0u);

  // Without its folder no snapshot can be written: the checkpoint fails, the
  // operation itself still happens.
  fs::remove_all(folder);
  EXPECT_FALSE(doc.Checkpoint());
  Add(doc, "C");
  EXPECT_EQ(doc.Series().size(), 3u);
  EXPECT_EQ(doc.History().UndoCount(), 2u);
}

TEST(UndoRedo, FitSizeIsOneStepAndSelectionsComeBackWithTheirObjects) {
  CMainDoc doc;
  CPlotClip* area = doc.NewAreaAt({0, 0}, cmd::kRedPoints, cmd::kRectArea);
  area->SetCorner({300, -300}, true);
  const std::uint32_t areaId = area->id;
  CPlotDot* series = Add(doc, "A");
  series->SelectPoint(0);
  doc.ToggleAreaSelection(*area);
  ASSERT_EQ(doc.SelectedAreaCount(), 1);
  const int width = doc.Data().pageWidth;

  const std::size_t steps = doc.History().UndoCount();
  doc.FitPageToWindow(500, 300, 96, 96);
  EXPECT_EQ(doc.History().UndoCount(), steps + 1);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Data().pageWidth, width);
  // The areas and points that were selected still are.
  EXPECT_EQ(doc.SelectedAreaCount(), 1);
  EXPECT_EQ(doc.FindById(doc.Areas(), areaId)->selected, 1);
  EXPECT_EQ(doc.Series().front()->Selection(), (std::vector<std::uint32_t>{0}));
  ASSERT_TRUE(doc.Redo());
  EXPECT_EQ(doc.SelectedAreaCount(), 1);
}

// Sets a file's times an hour back, as if a killed run had left it long ago.
void MakeOld(const std::string& path) {
  struct timespec times[2];
  // Both the access time and the modification time go back an hour. AT_SYMLINK_NOFOLLOW ages a
  // symlink itself, not its target.
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 3600;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(Leftovers, UndoFoldersOfKilledRunsGoAndThoseOfRunningOnesStay) {
  testing::ScratchDir temporary;
  const std::string base = temporary.Path("");
  // A run killed with snapshots in its folder: the child never returns.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child points TMPDIR at base, so its undo folder is created inside the scratch directory.
  if (child == 0) {
    ::setenv("TMPDIR", base.c_str(), 1);
    auto* doc = new CMainDoc;  // never deleted: the run is killed
    Add(*doc, "A");
    Add(*doc, "B");
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(base)) left.push_back(e.path().string());
  // Only the killed child's folder is present, still holding its snapshots.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(fs::exists(left[0] + "/u1.tmp"));

  // A running history of this process (its lock held), and a folder too young to judge.
  ::setenv("TMPDIR", base.c_str(), 1);
  // This document's folder is also created in base, and its lock stays held by this process.
  CMainDoc running;
  Add(running, "C");
  ::unsetenv("TMPDIR");
  fs::create_directory(base + "/tracemont-undo-young");
  // The symlink points at the dead run's folder, to check that cleanup does not follow links.
  fs::create_symlink(left[0], base + "/tracemont-undo-link");
  for (const auto& e : fs::directory_iterator(base))
    if (e.path().filename() != "tracemont-undo-young") MakeOld(e.path().string());

  // Only the killed run's folder goes: the running one is locked, the young one is too recent, and
  // the link is left as a link.
  EXPECT_EQ(RemoveStaleUndoFolders(base), 1);
  EXPECT_FALSE(fs::exists(left[0]));
  EXPECT_TRUE(running.Undo());  // its snapshots are still there
  EXPECT_TRUE(fs::exists(base + "/tracemont-undo-young"));
  EXPECT_TRUE(fs::is_symlink(base + "/tracemont-undo-link"));
}

TEST(Leftovers, TemporariesOfKilledSavesGoWhenTheDocumentIsOpenedOrSaved) {
  testing::ScratchDir dir;
  const std::string path = dir.Path("doc.tmr");
  CMainDoc doc;
  Add(doc, "A");
  ASSERT_TRUE(doc.Save(path).ok);
  const auto make = [&](const std::string& name) {
    testing::WriteFileBytes(dir.Path(name), {1, 2, 3});
    return dir.Path(name);
  };
  // Only the first name is a temporary of doc.tmr that is old and unlocked. The held file is
  // locked below, young is never aged, other belongs to another document, and odd carries an extra
  // suffix.
  const std::string stale = make("doc.tmr.~0123456789ab.tmp");
  const std::string held = make("doc.tmr.~00000000000f.tmp");
  const std::string young = make("doc.tmr.~abcdefabcdef.tmp");
  const std::string other = make("other.tmr.~0123456789ab.tmp");
  const std::string odd = make("doc.tmr.~0123456789ab.tmp.keep");
  for (const std::string& p : {stale, held, other, odd}) MakeOld(p);
  // A save still writing holds its file's lock.
  const int lock = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);

  CMainDoc reader;
  ASSERT_TRUE(reader.Open(path).ok);
  EXPECT_FALSE(fs::exists(stale));
  // These four survive the open: held is locked, young is recent, and other and odd do not match
  // doc.tmr's temporaries.
  for (const std::string& p : {held, young, other, odd}) EXPECT_TRUE(fs::exists(p)) << p;
  ::close(lock);
  // Once its lock is released and the file is aged, the next Save removes it.
  MakeOld(held);
  ASSERT_TRUE(reader.Save(path).ok);
  EXPECT_FALSE(fs::exists(held));
}

}  // namespace
}  // namespace tracemont
