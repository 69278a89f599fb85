/*
 * Tests saving and opening whole documents through `CMainDoc` on a real scratch folder. It covers
 * round trips, the modified flag and undo history, the message for each kind of failure, in-memory
 * archives that equal the file bytes, the lookup of picture files, and how saving treats existing
 * files. Saves are expected to replace the target only after a complete write, keeping its
 * permissions, owner and symlinks, and to leave no temporary file behind. Helpers limit the file
 * size to provoke a failure halfway through a write and count the entries in a folder to detect
 * leftover temporary files.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include "doc_test_support.h"
#include "model/main_doc.h"

namespace tracemont {
namespace {

using namespace tracemont::testing;
namespace fs = std::filesystem;

// Files larger than `bytes` cannot be written while it lives (the writer
// sees EFBIG, as on a full disk).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail with EFBIG instead of
    // ending the process. The previous handler is kept so it can be restored.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

std::size_t EntriesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(DocumentFiles, SaveAndOpenKeepTheContentAndClearTheModifiedFlag) {
  ScratchDir dir;
  CMainDoc doc;
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("kept"), true);
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("empty"), false);
  ASSERT_TRUE(doc.IsModified());
  const FileResult saved = doc.Save(dir.Path("plot.tmr"));
  ASSERT_TRUE(saved.ok) << saved.message;
  EXPECT_FALSE(doc.IsModified());
  // Saving first purges the series that was created empty, so the live document changes too.
  EXPECT_EQ(doc.Series().size(), 1u);  // the empty series was purged first

  CMainDoc other;
  const FileResult opened = other.Open(dir.Path("plot.tmr"));
  ASSERT_TRUE(opened.ok) << opened.message;
  EXPECT_EQ(other.FileVersion(), 110);
  ASSERT_EQ(other.Series().size(), 1u);
  EXPECT_EQ(other.Series()[0]->name, "kept");
  EXPECT_FALSE(other.IsModified());
  // One entry means only plot.tmr exists, so the save's temporary file was renamed or removed.
  EXPECT_EQ(EntriesIn(dir.Path("")), 1u);  // no temporary file left
  // Both remember the folder, where relative picture names are looked for,
  // and an undo keeps it.
  EXPECT_EQ(fs::path(other.Data().folder), fs::path(dir.Path("")).parent_path());
  EXPECT_EQ(doc.Data().folder, other.Data().folder);
  other.NewSeries({20, 20}, {}, source::kDropped, std::string("more"), true);
  ASSERT_TRUE(other.Undo());
  // The folder survives an undo, because it belongs to the document rather than to an editing
  // step.
  EXPECT_EQ(doc.Data().folder, other.Data().folder);
}

TEST(DocumentFiles, AFailedOpenLeavesAnEmptyDocumentAndSaysWhy) {
  ScratchDir dir;
  WriteFileBytes(dir.Path("text.tmr"), {'h', 'e', 'l', 'l', 'o', '\n'});
  Bytes truncated = ToBytes(MakeRichDocument());
  truncated.resize(truncated.size() / 2);
  WriteFileBytes(dir.Path("half.tmr"), truncated);
  fs::create_directory(dir.Path("folder.tmr"));
  // A FIFO with no writer: the open must not wait for one.
  ASSERT_EQ(::mkfifo(dir.Path("fifo.tmr").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {dir.Path("missing.tmr"), dir.Path("missing.tmr") + " was not found."},
      {dir.Path("text.tmr"), "Failed to open document."},
      {dir.Path("half.tmr"), "Unexpected file format."},
      {dir.Path("folder.tmr"),
       dir.Path("folder.tmr") + " is not a file (a folder, a device or a pipe)."},
      {dir.Path("fifo.tmr"),
       dir.Path("fifo.tmr") + " is not a file (a folder, a device or a pipe)."},
  };
  for (const Case& c : cases) {
    CMainDoc doc;
    doc.NewSeries({10, 10}, {}, source::kDropped, std::string("old"), true);
    const FileResult r = doc.Open(c.path);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.message, c.message);
    // Each failure leaves a fresh default document with no series and no undo history, not the
    // document as it was before.
    EXPECT_TRUE(doc.Series().empty()) << c.path;
    EXPECT_EQ(doc.Data().title, "Points (X,Y) distribution");
    EXPECT_FALSE(doc.CanUndo());
  }
}

// A plot kept inside a container's file: the bytes are exactly the file's,
// and bytes that cannot be read leave an empty document and a message.
TEST(DocumentFiles, ArchiveBytesAreTheFileAndBadBytesAreRefused) {
  ScratchDir dir;
  CMainDoc doc;
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("kept"), true);
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("empty"), false);
  const std::vector<std::uint8_t> bytes = doc.SaveArchive();
  EXPECT_EQ(doc.Series().size(), 1u);  // purged as for a file
  ASSERT_TRUE(doc.Save(dir.Path("plot.tmr")).ok);
  // The archive bytes equal the saved file exactly, so a plot embedded elsewhere needs no separate
  // format.
  EXPECT_EQ(bytes, ReadFileBytes(dir.Path("plot.tmr")));

  CMainDoc other;
  ASSERT_TRUE(other.OpenArchive(bytes).ok);
  ASSERT_EQ(other.Series().size(), 1u);
  EXPECT_EQ(other.Series()[0]->name, "kept");
  EXPECT_FALSE(other.IsModified());

  Bytes newer = bytes;
  newer[2] = 2;  // version 2.10
  const Bytes third(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 3));
  // Empty input, a third of a file, a newer version and 64 bytes of 0xFF must all be refused with
  // some message and an empty document.
  const Bytes cases[] = {{}, third, newer, Bytes(64, 0xFF)};
  for (const Bytes& bad : cases) {
    const FileResult r = other.OpenArchive(bad);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    EXPECT_TRUE(other.Series().empty());
  }
}

TEST(DocumentFiles, RelativePictureNamesAreFoundBesideTheDocumentThenTheProgram) {
  ScratchDir documents;
  ScratchDir program;
  const std::string previous = ProgramFolder();
  SetProgramFolder(program.Path(""));
  WriteFileBytes(program.Path("Demo.bmp"), {'B', 'M'});
  WriteFileBytes(program.Path("both.png"), {1});
  WriteFileBytes(documents.Path("both.png"), {2});
  fs::create_directory(documents.Path("folder.png"));
  ASSERT_EQ(::mkfifo(documents.Path("pipe.png").c_str(), 0600), 0);
  const std::string folder = documents.Path("");
  EXPECT_EQ(FindPictureFile("Demo.bmp", folder), program.Path("Demo.bmp"));
  // A name found in both folders resolves to the document's folder first; an absolute path is used
  // as given.
  EXPECT_EQ(FindPictureFile("both.png", folder), documents.Path("both.png"));
  EXPECT_EQ(FindPictureFile(documents.Path("both.png"), ""), documents.Path("both.png"));
  EXPECT_EQ(FindPictureFile("Demo.bmp", ""), program.Path("Demo.bmp"));
  for (const std::string name : {"missing.png", "folder.png", "pipe.png", ""})
    EXPECT_FALSE(FindPictureFile(name, folder).has_value()) << name;
  EXPECT_FALSE(FindPictureFile(documents.Path("pipe.png"), "").has_value());
  // The program folder is process-wide, so it is restored for the tests that follow.
  SetProgramFolder(previous);
}

TEST(DocumentFiles, ASaveThatFailsHalfWayKeepsThePreviousFile) {
  ScratchDir dir;
  const std::string path = dir.Path("plot.tmr");
  CMainDoc doc;
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("first"), true);
  ASSERT_TRUE(doc.Save(path).ok);
  const Bytes previous = ReadFileBytes(path);

  std::vector<DotValue> many(20000, DotValue(1, 2, 3));
  doc.NewSeriesFromValues(many, {}, source::kRead, std::string("big"));
  FileResult r;
  {
    // A limit of twice the previous file lets the save start writing but not finish the much
    // larger document. The scope ends the limit before the checks.
    FileSizeLimit limit(previous.size() * 2);
    r = doc.Save(path);
  }
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "Destination disk drive is full.");
  // The old file is intact and the single entry shows that the partial temporary file was removed.
  // The document stays modified because nothing was saved.
  EXPECT_EQ(ReadFileBytes(path), previous);
  EXPECT_EQ(EntriesIn(dir.Path("")), 1u);
  EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentFiles, SavingKeepsPermissionsAndFollowsLinks) {
  ScratchDir dir;
  const std::string path = dir.Path("plot.tmr");
  CMainDoc doc;
  ASSERT_TRUE(doc.Save(path).ok);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  fs::create_symlink(path, dir.Path("link.tmr"));
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("later"), true);
  ASSERT_TRUE(doc.Save(dir.Path("link.tmr")).ok);
  // Saving through the link writes its target and keeps the link a link; the target keeps mode
  // 0640.
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.tmr")));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  CMainDoc back;
  ASSERT_TRUE(back.Open(path).ok);
  EXPECT_EQ(back.Series().size(), 1u);
}

TEST(DocumentFiles, AReadOnlyFileIsNotReplacedAndKeepsItsMode) {
  ScratchDir dir;
  const std::string path = dir.Path("plot.tmr");
  CMainDoc doc;
  ASSERT_TRUE(doc.Save(path).ok);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  const Bytes before = ReadFileBytes(path);
  doc.NewSeries({10, 10}, {}, source::kDropped, std::string("later"), true);
  const FileResult r = doc.Save(path);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message,
            "Unable to write to " + path + ", it is read-only or opened by someone else.");
  // The read-only file is neither replaced nor given a new mode.
  EXPECT_EQ(ReadFileBytes(path), before);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(EntriesIn(dir.Path("")), 1u);
  EXPECT_TRUE(doc.IsModified());
}

TEST(DocumentFiles, AFolderThatRefusesNewFilesIsNamedAndAnotherUsersFileIsKeptTheirs) {
  ScratchDir dir;
  CMainDoc doc;
  // The superuser is not refused by folder modes, so this check runs only for other users.
  if (::geteuid() != 0) {
    // Only a user other than the superuser is refused by a folder's mode.
    fs::create_directory(dir.Path("locked"));
    ASSERT_EQ(::chmod(dir.Path("locked").c_str(), 0555), 0);
    const FileResult r = doc.Save(dir.Path("locked/plot.tmr"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Access to " + dir.Path("locked") + " was denied.");
    ::chmod(dir.Path("locked").c_str(), 0755);
    GTEST_SKIP() << "files of another user need the superuser";
  }
  // The superuser saving over a user's file leaves it that user's.
  const std::string path = dir.Path("theirs.tmr");
  ASSERT_TRUE(doc.Save(path).ok);
  // Owner 4321 and group 4322 are arbitrary ids that differ from the superuser's, to see whether
  // the save keeps them.
  ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(doc.Save(path).ok);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(DocumentFiles, SavingIntoAMissingFolderSaysThePathIsInvalid) {
  ScratchDir dir;
  CMainDoc doc;
  const std::string path = dir.Path("no/such/plot.tmr");
  const FileResult r = doc.Save(path);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, path + " contains an invalid path.");
}

}  // namespace
}  // namespace tracemont
