/*
 * Replaces a file's contents so that readers only ever see the old file or the complete new one.
 * writeFileAtomic writes a uniquely named hidden temporary file beside the target, syncs and
 * closes it, and lets the caller's check inspect it. It then renames the temporary over the target
 * and syncs the folder. atomicTemporaryTarget recognizes leftover temporaries by the same naming
 * scheme.
 */
#include "core/platform/atomic_file.hpp"

#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quillmark::platform {
namespace {

using util::Error;
using util::ErrorKind;

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  // Clearing fd_ makes any later close, from the destructor or the error path, do nothing.
  int close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

private:
  int fd_;
};

[[noreturn]] void fail(const std::filesystem::path& target, int error) {
  throw Error(ErrorKind::Io,
              "Could not write " + target.string() + ": " + std::strerror(error));
}

void writeAll(int fd, std::string_view content, const std::filesystem::path& target) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(target, errno);
    }
    // write may store fewer bytes than asked, so the loop continues with the remainder.
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Makes the rename itself durable. A failure here is not reported: the data is already in
// place and readable, only its survival of a power cut is less certain.
void syncFolder(const std::filesystem::path& folder) {
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kUuidLength = 36;

std::string temporaryName(const std::filesystem::path& target) {
  // For example, target "notes.pdf" gives ".notes.pdf.<uuid>.tmp", and the leading dot hides the
  // file.
  return "." + target.filename().string() + "." + util::randomUuid() + std::string(kTemporarySuffix);
}

bool isUuid(std::string_view text) {
  if (text.size() != kUuidLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = text[i];
    // Only lowercase hex digits are accepted, so a UUID written in capitals does not match.
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> atomicTemporaryTarget(std::string_view fileName) {
  if (!fileName.starts_with('.') || !fileName.ends_with(kTemporarySuffix)) return std::nullopt;
  fileName.remove_prefix(1);
  fileName.remove_suffix(kTemporarySuffix.size());
  // What remains must be at least one character, a dot and the 36-character UUID; for example,
  // ".a.pdf.<uuid>.tmp" yields "a.pdf".
  if (fileName.size() < kUuidLength + 2 || fileName[fileName.size() - kUuidLength - 1] != '.') return std::nullopt;
  if (!isUuid(fileName.substr(fileName.size() - kUuidLength))) return std::nullopt;
  return std::string(fileName.substr(0, fileName.size() - kUuidLength - 1));
}

// Crash points: before the rename the old file is intact and a stray ".*.tmp" may remain;
// after it the new file is complete. No point leaves an empty or half-written target.
void writeFileAtomic(const std::filesystem::path& target, std::string_view content,
                     const WrittenFileCheck& checkWritten) {
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // The temporary lives in the target's folder so the rename stays on one file system, where it
  // replaces the target in a single step.
  const std::filesystem::path temporary = folder / temporaryName(target);

  // O_EXCL refuses an existing file, so a name clash fails instead of writing into another
  // temporary. The umask narrows the mode further.
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (file.get() < 0) fail(target, errno);
  try {
    writeAll(file.get(), content, target);
    if (::fsync(file.get()) != 0) fail(target, errno);
    if (file.close() != 0) fail(target, errno);
    // The check runs after close, on the complete flushed file, and can stop the rename by
    // throwing.
    if (checkWritten) checkWritten(temporary);
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail(target, errno);
  } catch (...) {
    file.close();
    ::unlink(temporary.c_str());
    throw;
  }
  syncFolder(folder);
}

}  // namespace quillmark::platform
