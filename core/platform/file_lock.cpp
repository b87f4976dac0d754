/*
 * Takes, tests and releases write locks on single bytes with fcntl's open-file-description
 * commands. Each FileLock owns the descriptor that carries its lock, so moving it transfers the
 * lock and closing it drops the lock.
 */
#include "core/platform/file_lock.hpp"

#include "core/util/error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillmark::platform {
namespace {

struct flock byteRange(std::int64_t byte, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(byte);
  // A length of 1 covers exactly the byte at `byte`, so different bytes of one file are
  // independent locks.
  range.l_len = 1;
  return range;
}

[[noreturn]] void throwLockError(const std::string& what, const std::filesystem::path& file) {
  throw util::Error(util::ErrorKind::Io, what + " " + file.string() + ": " + std::strerror(errno));
}

int openForLocking(const std::filesystem::path& file) {
  // O_CREAT with mode 0600 makes the lock file on first use, readable and writable only by its
  // owner.
  const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) throwLockError("Could not open the lock file", file);
  return descriptor;
}

}  // namespace

FileLock FileLock::acquire(const std::filesystem::path& file, std::int64_t byte) {
  const int descriptor = openForLocking(file);
  struct flock range = byteRange(byte, F_WRLCK);
  while (::fcntl(descriptor, F_OFD_SETLKW, &range) != 0) {
    if (errno == EINTR) continue;
    // close may change errno, so the lock error is saved and restored for throwLockError's
    // message.
    const int lockError = errno;
    ::close(descriptor);
    errno = lockError;
    throwLockError("Could not lock", file);
  }
  return FileLock(descriptor);
}

std::optional<FileLock> FileLock::tryAcquire(const std::filesystem::path& file, std::int64_t byte) {
  const int descriptor = openForLocking(file);
  struct flock range = byteRange(byte, F_WRLCK);
  if (::fcntl(descriptor, F_OFD_SETLK, &range) == 0) return FileLock(descriptor);
  const int lockError = errno;
  ::close(descriptor);
  // EAGAIN or EACCES means another open file description holds the byte; any other error throws.
  if (lockError == EAGAIN || lockError == EACCES) return std::nullopt;
  errno = lockError;
  throwLockError("Could not lock", file);
}

bool FileLock::isHeld(const std::filesystem::path& file, std::int64_t byte) {
  // Opened without O_CREAT so a query never makes the file. Being a fresh description, it
  // conflicts with every holder, this process's own locks included.
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno == ENOENT) return false;
    throwLockError("Could not open the lock file", file);
  }
  struct flock range = byteRange(byte, F_WRLCK);
  const int status = ::fcntl(descriptor, F_OFD_GETLK, &range);
  const int queryError = errno;
  ::close(descriptor);
  errno = queryError;
  if (status != 0) throwLockError("Could not query", file);
  // F_OFD_GETLK rewrites l_type to F_UNLCK when nothing would block the write lock.
  return range.l_type != F_UNLCK;
}

FileLock::FileLock(FileLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

// Closing the descriptor drops its lock.
FileLock::~FileLock() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace quillmark::platform
