#include "core/platform/named_lock.hpp"

#include "core/platform/app_paths.hpp"
#include "core/util/error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quillmark::platform {
namespace {

constexpr const char* kLockFileName = "named-locks";
constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
constexpr std::uint64_t kOffsetMask = 0x3FFFFFFFFFFFFFFFULL;  // keeps off_t positive

// FNV-1a: stable across builds and processes, which std::hash does not promise.
off_t byteOfName(const std::string& name) {
  std::uint64_t hash = kFnvOffset;
  for (const unsigned char c : name) {
    hash = (hash ^ c) * kFnvPrime;
  }
  return static_cast<off_t>(hash & kOffsetMask);
}

struct flock byteRange(const std::string& name, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = byteOfName(name);
  range.l_len = 1;
  return range;
}

[[noreturn]] void throwLockError(const std::string& what, const std::filesystem::path& file) {
  throw util::Error(util::ErrorKind::Io,
                    what + " " + file.string() + ": " + std::strerror(errno));
}

}  // namespace

NamedLockGuard::NamedLockGuard(NamedLocks* owner, std::string name, int fileDescriptor)
    : owner_(owner), name_(std::move(name)), fileDescriptor_(fileDescriptor) {}

NamedLockGuard::NamedLockGuard(NamedLockGuard&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)),
      name_(std::move(other.name_)),
      fileDescriptor_(std::exchange(other.fileDescriptor_, -1)) {}

NamedLockGuard& NamedLockGuard::operator=(NamedLockGuard&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = std::exchange(other.owner_, nullptr);
    name_ = std::move(other.name_);
    fileDescriptor_ = std::exchange(other.fileDescriptor_, -1);
  }
  return *this;
}

NamedLockGuard::~NamedLockGuard() { release(); }

void NamedLockGuard::release() noexcept {
  if (!owner_) return;
  // Closing the descriptor drops its open-file-description lock; only then may the next
  // thread of this process take the name.
  if (fileDescriptor_ >= 0) ::close(fileDescriptor_);
  fileDescriptor_ = -1;
  owner_->releaseName(name_);
  owner_ = nullptr;
}

NamedLocks& NamedLocks::shared() {
  static NamedLocks locks(appPaths().dataFolder / kLockFileName);
  return locks;
}

NamedLocks::NamedLocks(std::filesystem::path lockFile) : lockFile_(std::move(lockFile)) {}

int NamedLocks::openLockFile() {
  std::error_code ignored;
  std::filesystem::create_directories(lockFile_.parent_path(), ignored);
  const int descriptor = ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) throwLockError("Could not open the lock file", lockFile_);
  return descriptor;
}

NamedLockGuard NamedLocks::acquire(const std::string& name) {
  {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return !held_.contains(name); });
    held_.insert(name);
  }
  // From here the name is ours inside the process; a failure must hand it back.
  int descriptor = -1;
  try {
    descriptor = openLockFile();
    // An open-file-description lock belongs to this descriptor alone, so closing another
    // descriptor of the same file elsewhere in the process cannot drop it (as it would with
    // classic POSIX record locks).
    struct flock range = byteRange(name, F_WRLCK);
    while (::fcntl(descriptor, F_OFD_SETLKW, &range) != 0) {
      if (errno != EINTR) throwLockError("Could not lock", lockFile_);
    }
  } catch (...) {
    if (descriptor >= 0) ::close(descriptor);
    releaseName(name);
    throw;
  }
  return NamedLockGuard(this, name, descriptor);
}

bool NamedLocks::isHeld(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (held_.contains(name)) return true;
  }
  const int descriptor = openLockFile();
  struct flock range = byteRange(name, F_WRLCK);
  const int status = ::fcntl(descriptor, F_OFD_GETLK, &range);
  ::close(descriptor);
  if (status != 0) throwLockError("Could not query", lockFile_);
  return range.l_type != F_UNLCK;
}

std::vector<std::string> NamedLocks::heldNames() {
  std::lock_guard lock(mutex_);
  return {held_.begin(), held_.end()};
}

void NamedLocks::releaseName(const std::string& name) noexcept {
  {
    std::lock_guard lock(mutex_);
    held_.erase(name);
  }
  released_.notify_all();
}

}  // namespace quillmark::platform
