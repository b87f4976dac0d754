/*
 * Reads files through a raw descriptor. FileReader opens the file, records a regular file's size
 * and reads with retries on interruption. readFileInto uses that size to make the buffer in one
 * step, then reads until a read returns zero bytes.
 */
#include "core/platform/file_bytes.hpp"

#include "core/util/error.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmark::platform {
namespace {

// Growth step when the size is unknown (a pipe) or the file grows while it is read.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw util::Error(util::ErrorKind::Io, path.string() + ": " + std::strerror(error));
}

}  // namespace

void requireRegularFile(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) fail(path, errno);
  if (!S_ISREG(status.st_mode)) {
    throw util::Error(util::ErrorKind::Invalid, path.filename().string() + " is not a regular file");
  }
}

FileReader::FileReader(const std::filesystem::path& path)
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) fail(path, errno);
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
    // A failed fstat leaves `status` zeroed, so S_ISDIR is false and errno is reported, while a
    // folder reports EISDIR. The descriptor is closed here because a throwing constructor never
    // runs the destructor.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd_);
    fail(path, error);
  }
  if (S_ISREG(status.st_mode)) size_ = static_cast<std::size_t>(status.st_size);
}

FileReader::~FileReader() { ::close(fd_); }

std::size_t FileReader::read(char* into, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, capacity);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) fail(path_, errno);
  }
}

void readFileInto(const std::filesystem::path& path, std::string& bytes) {
  FileReader file(path);
  bytes.resize(file.size() + 1);  // one byte more, so the end of the file is seen without a resize
  std::size_t filled = 0;
  for (;;) {
    // The buffer grows only when it is full. A 10-byte file gets 11 bytes and reads 10, then a
    // read into the last byte returns 0. A pipe starts at 1 byte and grows by 64 KiB steps.
    if (filled == bytes.size()) bytes.resize(bytes.size() + kReadChunk);
    const std::size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
}

}  // namespace quillmark::platform
