#include "model/document_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "base/byte_stream.h"
#include "model/archive.h"

namespace tracemont {
namespace {

std::string WithPath(const char* message, const std::string& path) {
  std::string out = message;
  const std::size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, path);
  return out;
}

FileResult Failure(std::string message) {
  FileResult r;
  r.message = std::move(message);
  return r;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a save replaces: the target of a symbolic link, else the path.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// Creates a file of a fresh name next to `target` (mode 0666 less the umask).
UniqueFd CreateTemporary(const std::string& target, std::string& name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".~%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    const std::string candidate = target + suffix;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      name = candidate;  // only a file this call made may be removed later
      // Held while the file is written: a file of this name without the lock
      // was left by a save that never finished (RemoveStaleSaveFiles).
      ::flock(fd, LOCK_EX | LOCK_NB);
      return UniqueFd(fd);
    }
    if (errno != EEXIST) throw FileError(errno, FolderOf(target));
  }
  throw FileError(EEXIST, FolderOf(target));
}

// The whole document from `source` into `out`, which is left as it was when
// reading throws.
FileResult ReadAll(ByteSource& source, DocumentData& out) {
  DocumentData doc;
  const ReadReport report = ReadDocument(source, doc);
  out = std::move(doc);
  FileResult r;
  r.ok = true;
  r.version = report.version;
  r.notes = report.notes;
  return r;
}

}  // namespace

std::string FileErrorMessage(int error, const std::string& path, bool writing) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kMsgDiskFull;
    case EACCES:
    case EPERM: return WithPath(kMsgAccessDenied, path);
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EWOULDBLOCK:
      return WithPath(writing ? kMsgWriteProtected : kMsgSharingViolation, path);
    case ENOENT: return WithPath(writing ? kMsgBadPath : kMsgNotFound, path);
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case ELOOP: return WithPath(kMsgBadPath, path);
    default: return WithPath(kMsgFileGeneric, path);
  }
}

bool IsStaleLeftover(int lockFd, const struct stat& st) {
  // Young files may belong to a save or a run that has just begun.
  constexpr time_t kSettleSeconds = 10;
  if (st.st_uid != ::geteuid() || std::time(nullptr) - st.st_mtime < kSettleSeconds) return false;
  return lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) == 0;
}

int RemoveStaleSaveFiles(const std::string& path) {
  const std::string target = ResolveTarget(path);
  const std::string folder = FolderOf(target);
  const std::string prefix =
      target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1) + ".~";
  std::error_code error;
  int removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // <name>.~<12 hex digits>.tmp, as CreateTemporary makes them.
    if (name.size() != prefix.size() + 16 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0 ||
        name.find_first_not_of("0123456789abcdef", prefix.size()) != name.size() - 4)
      continue;
    const std::string file = entry.path().string();
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (IsStaleLeftover(fd.Get(), st) && ::unlink(file.c_str()) == 0) ++removed;
  }
  return removed;
}

std::string FolderOfFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? std::string() : absolute.parent_path().string();
}

FileResult LoadDocumentFile(const std::string& path, DocumentData& out) {
  // A FIFO or a device named like a document must not block the open.
  const OpenedFile file = OpenRegularFile(path);
  if (file.notRegular) return Failure(WithPath(kMsgNotAFile, path));
  if (!file.IsOpen()) return Failure(FileErrorMessage(file.error, path, false));
  try {
    FileSource source(file.fd.Get(), file.size, path);
    return ReadAll(source, out);
  } catch (const ArchiveError& e) {
    return Failure(e.UserMessage());
  } catch (const FileError& e) {
    return Failure(FileErrorMessage(e.Error(), path, false));
  } catch (const std::bad_alloc&) {
    return Failure(kMsgFailedToOpen);
  }
}

FileResult LoadDocumentBytes(std::span<const std::uint8_t> bytes, DocumentData& out) {
  try {
    MemorySource source(bytes);
    return ReadAll(source, out);
  } catch (const ArchiveError& e) {
    return Failure(e.UserMessage());
  } catch (const std::bad_alloc&) {
    return Failure(kMsgFailedToOpen);
  }
}

std::vector<std::uint8_t> DocumentBytes(const DocumentData& doc) {
  // Measured first, so that the bytes are made in one block of the right
  // size: a document of a million points is a hundred megabytes, which
  // growing by doubling would copy and hold twice.
  CountingSink size;
  WriteDocument(size, doc);
  MemorySink sink(static_cast<std::size_t>(size.Count()));
  WriteDocument(sink, doc);
  return std::move(sink).TakeBytes();
}

FileResult SaveDocumentFile(const std::string& path, const DocumentData& doc, SaveSync sync,
                            const StreamedPoints& streamed) {
  const bool toDisk = sync == SaveSync::ToDisk;
  const std::string target = ResolveTarget(path);
  // The save writes a new file and renames it over the old one, which the
  // folder's permission alone would allow: a read-only file, or one of
  // another user, is refused here instead of being replaced.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (exists) {
    if (::access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)
      return Failure(WithPath(kMsgWriteProtected, path));
    if (old.st_uid != ::geteuid() && ::geteuid() != 0)
      return Failure(WithPath(kMsgOtherUsersFile, path));
  }
  const std::string targetFolder = FolderOf(target);
  std::string temporary;
  try {
    UniqueFd fd = CreateTemporary(target, temporary);
    if (exists) {
      // Best effort: the content matters more. The mode always; the owner
      // and group as far as this user may keep them.
      ::fchmod(fd.Get(), old.st_mode & 07777);
      if (::fchown(fd.Get(), ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1), old.st_gid) ==
          0)
        ::fchmod(fd.Get(), old.st_mode & 07777);  // a change of owner clears set-id bits
    }
    FileSink sink(fd.Get(), temporary);
    if (toDisk) sink.StartWritebackEarly();
    WriteDocument(sink, doc, streamed);
    sink.Flush();
    // On disk before the rename: a crash can then leave the old file or the
    // new one, never an empty one.
    if (toDisk && ::fsync(fd.Get()) != 0) throw FileError(errno, target);
    if (const int error = fd.Close(); error != 0) throw FileError(error, target);
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw FileError(errno, target);
    // The rename itself reaches the disk with the folder.
    if (toDisk) {
      if (UniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
          folder.IsOpen())
        ::fsync(folder.Get());
    }
    FileResult r;
    r.ok = true;
    r.version = kArchiveVersion;
    return r;
  } catch (const FileError& e) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    // A new file the folder does not allow is the folder's fault, not the file's.
    const bool folderDenied = e.Path() == targetFolder &&
                              (e.Error() == EACCES || e.Error() == EPERM || e.Error() == EROFS);
    return Failure(FileErrorMessage(e.Error(), folderDenied ? targetFolder : path, true));
  } catch (const ArchiveError& e) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return Failure(e.UserMessage());
  } catch (const std::bad_alloc&) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return Failure(WithPath(kMsgFileGeneric, path));
  }
}

FileResult WriteSnapshotFile(const std::string& path, const DocumentData& doc) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) return Failure(FileErrorMessage(errno, path, true));
  try {
    FileSink sink(fd.Get(), path);
    WriteDocument(sink, doc);
    sink.Flush();
    if (const int error = fd.Close(); error != 0) throw FileError(error, path);
    FileResult r;
    r.ok = true;
    r.version = kArchiveVersion;
    return r;
  } catch (const FileError& e) {
    return Failure(FileErrorMessage(e.Error(), path, true));
  } catch (const ArchiveError& e) {
    return Failure(e.UserMessage());
  } catch (const std::bad_alloc&) {
    return Failure(WithPath(kMsgFileGeneric, path));
  }
}

}  // namespace tracemont
