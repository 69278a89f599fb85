#include "model/undo_history.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/byte_stream.h"
#include "base/text.h"
#include "model/document_file.h"

namespace tracemont {

namespace {

constexpr const char* kLockFile = "/lock";

std::filesystem::path TemporaryFolder(const std::string& given) {
  if (!given.empty()) return given;
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : base;
}

}  // namespace

int RemoveStaleUndoFolders(const std::string& temporaryFolder) {
  const std::string prefix = kUndoFolderPrefix;
  std::error_code error;
  int removed = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(TemporaryFolder(temporaryFolder), error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string folder = entry.path().string();
    struct stat st {};
    // Our own real folders only: never a link into somewhere else.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    // A folder without its lock file was left by a program of before the
    // lock, or killed between making the folder and the lock: its age decides.
    UniqueFd lock(
        ::open((folder + kLockFile).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!IsStaleLeftover(lock.Get(), st)) continue;
    std::error_code ignored;
    if (std::filesystem::remove_all(folder, ignored) > 0) ++removed;
  }
  return removed;
}

UndoHistory::~UndoHistory() {
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
  if (lock_ >= 0) ::close(lock_);
}

bool UndoHistory::EnsureFolder() {
  if (!folder_.empty()) return true;
  std::string pattern =
      (TemporaryFolder({}) / (std::string(kUndoFolderPrefix) + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700 under a name no one can predict.
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  folder_ = pattern;
  lock_ = ::open((folder_ + kLockFile).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 0600);
  if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
  return true;
}

std::string UndoHistory::PathOf(char kind, std::size_t index) const {
  return folder_ + "/" + StrFormat("%c%d.tmp", kind, static_cast<int>(index));
}

std::optional<std::string> UndoHistory::NextUndoPath() {
  if (!EnsureFolder()) return std::nullopt;
  return PathOf('u', undo_.size());
}

std::optional<std::string> UndoHistory::NextRedoPath() {
  if (!EnsureFolder()) return std::nullopt;
  return PathOf('r', redo_.size());
}

}  // namespace tracemont
