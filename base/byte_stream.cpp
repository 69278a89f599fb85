/*
 * Moves bytes between code and memory or files. MemorySink appends to a vector and MemorySource
 * reads on from a position, throwing StreamEnd on any request past its end. OpenRegularFile opens
 * a path non-blocking, so that a pipe or device cannot hold up the open, checks that it is a
 * regular file, then makes reads blocking again and records the size. FileSink gathers writes in a
 * 1 MiB buffer and can ask the kernel to start writing back every 8 MiB. FileSource refills a 64
 * KiB buffer and reads large requests straight into the caller's memory.
 */
#include "base/byte_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tracemont {
namespace {

// 1 MiB for the sink, 64 KiB for the source, 8 MiB writeback pieces.
constexpr std::size_t kSinkBuffer = 1 << 20;
constexpr std::size_t kSourceBuffer = 1 << 16;
constexpr std::size_t kWritebackChunk = 8 << 20;

}  // namespace

FileError::FileError(int error, std::string path)
    : std::runtime_error(std::strerror(error)), error_(error), path_(std::move(path)) {}

void MemorySink::Write(const void* data, std::size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void MemorySource::Read(void* data, std::size_t n) {
  // Since at_ never passes the size, the subtraction cannot wrap: with 10 bytes and at_ 8, a
  // request for 3 throws and leaves at_ at 8.
  if (n > bytes_.size() - at_) throw StreamEnd();
  // Returning before memcpy lets an empty read pass a null pointer.
  if (n == 0) return;
  std::memcpy(data, bytes_.data() + at_, n);
  at_ += n;
}

// --- UniqueFd ---------------------------------------------------------------------

UniqueFd::~UniqueFd() { Close(); }

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Moving into itself would otherwise close its own descriptor.
  if (this != &o) {
    Close();
    fd_ = o.Release();
  }
  return *this;
}

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  // EINTR still closes the descriptor on Linux; it is no write error.
  return result == 0 || errno == EINTR ? 0 : errno;
}

OpenedFile OpenRegularFile(const std::string& path) {
  OpenedFile file;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.IsOpen()) {
    file.error = errno;
    return file;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    file.error = errno;
    return file;
  }
  // A directory or FIFO sets notRegular with error 0; the descriptor closes as fd leaves scope.
  if (!S_ISREG(st.st_mode)) {
    file.notRegular = true;
    return file;
  }
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  // Later reads must block as usual, so O_NONBLOCK is cleared; either fcntl failing reports errno.
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    file.error = errno;
    return file;
  }
  file.size = static_cast<std::uint64_t>(st.st_size);
  file.fd = std::move(fd);
  return file;
}

// --- FileSink ---------------------------------------------------------------------

FileSink::FileSink(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), buffer_(new std::uint8_t[kSinkBuffer]) {}

void FileSink::WriteAll(const std::uint8_t* data, std::size_t n) {
  if (!earlyWriteback_) {
    WriteChunk(data, n);
    return;
  }
  while (n > 0) {
    const std::size_t chunk = std::min(n, kWritebackChunk);
    WriteChunk(data, chunk);
    data += chunk;
    n -= chunk;
    written_ += chunk;
    // Each time 8 MiB or more has been written since the last hint, that range is handed to
    // sync_file_range. A 20 MiB write goes out as 8, 8 and 4 MiB; hints follow the first two
    // pieces and the last 4 MiB wait.
    if (written_ - scheduled_ >= kWritebackChunk) {
#ifdef __linux__
      // Only a hint: a failure shows again in the final fsync.
      ::sync_file_range(fd_, static_cast<off_t>(scheduled_), static_cast<off_t>(written_ - scheduled_),
                        SYNC_FILE_RANGE_WRITE);
#endif
      scheduled_ = written_;
    }
  }
}

void FileSink::WriteChunk(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, path_);
    }
    // A write that accepts no bytes would loop forever, so it is reported as ENOSPC.
    if (written == 0) throw FileError(ENOSPC, path_);
    data += written;
    n -= static_cast<std::size_t>(written);
  }
}

void FileSink::Flush() {
  WriteAll(buffer_.get(), used_);
  used_ = 0;
}

void FileSink::Write(const void* data, std::size_t n) {
  if (n == 0) return;  // an empty array may pass no pointer at all
  const auto* p = static_cast<const std::uint8_t*>(data);
  if (used_ + n <= kSinkBuffer) {
    std::memcpy(buffer_.get() + used_, p, n);
    used_ += n;
    return;
  }
  Flush();
  // A piece that does not fit flushes the buffer first; from 512 KiB up it is written directly.
  // Otherwise it starts the buffer afresh: with 900 KiB buffered, a 200 KiB write flushes 900 KiB
  // and buffers 200 KiB.
  if (n >= kSinkBuffer / 2) {
    WriteAll(p, n);
    return;
  }
  std::memcpy(buffer_.get(), p, n);
  used_ = n;
}

// --- FileSource -------------------------------------------------------------------

FileSource::FileSource(int fd, std::uint64_t size, std::string path)
    : fd_(fd), size_(size), path_(std::move(path)), buffer_(new std::uint8_t[kSourceBuffer]) {}

std::size_t FileSource::ReadSome(std::uint8_t* data, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, data, n);
    // Zero means end of file; only EINTR is retried.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw FileError(errno, path_);
  }
}

void FileSource::Read(void* data, std::size_t n) {
  if (n > Remaining()) throw StreamEnd();
  if (n == 0) return;
  auto* out = static_cast<std::uint8_t*>(data);
  // Bytes left in the buffer are handed out before anything is read from the file.
  const std::size_t buffered = std::min(n, end_ - begin_);
  if (buffered > 0) std::memcpy(out, buffer_.get() + begin_, buffered);
  begin_ += buffered;
  out += buffered;
  n -= buffered;
  consumed_ += buffered;
  while (n > 0) {
    if (n >= kSourceBuffer) {
      // Straight into the caller's memory: big arrays are not copied twice.
      const std::size_t got = ReadSome(out, n);
      // A file that ends before n bytes arrive throws here, with part of the output already
      // filled.
      if (got == 0) throw StreamEnd();
      out += got;
      n -= got;
      consumed_ += got;
      continue;
    }
    const std::uint64_t left = size_ - consumed_;
    // A refill asks for no more than the bytes left, so the buffer never holds bytes past the size
    // known at open; with 100 bytes left it reads at most 100.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kSourceBuffer, left));
    const std::size_t got = ReadSome(buffer_.get(), want);
    if (got == 0) throw StreamEnd();
    begin_ = 0;
    end_ = got;
    const std::size_t take = std::min(n, got);
    std::memcpy(out, buffer_.get(), take);
    // Bytes after take stay buffered for the next Read.
    begin_ = take;
    out += take;
    n -= take;
    consumed_ += take;
  }
}

}  // namespace tracemont
