/*
 * Grants named locks in two layers: a mutex-guarded set orders threads of this process, and a file
 * lock on a byte chosen by hashing the name orders processes. Acquiring takes the in-process name
 * first and the file lock second; a guard drops them in reverse order and wakes waiters. A move
 * nulls the source's owner, so one guard alone releases a name.
 */
#include "core/platform/named_lock.hpp"

#include "core/platform/app_paths.hpp"

#include <cstdint>
#include <utility>

namespace quillmark::platform {
namespace {

constexpr const char* kLockFileName = "named-locks";
constexpr std::uint64_t kFnvOffset = 1469598103934665603ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
// Clearing the top two bits leaves a value below 2^62, non-negative as a signed offset.
constexpr std::uint64_t kOffsetMask = 0x3FFFFFFFFFFFFFFFULL;  // keeps the offset positive

}  // namespace

// FNV-1a: stable across builds and processes, which std::hash does not promise.
std::int64_t lockByteOfName(const std::string& name) {
  std::uint64_t hash = kFnvOffset;
  for (const unsigned char c : name) {
    hash = (hash ^ c) * kFnvPrime;
  }
  return static_cast<std::int64_t>(hash & kOffsetMask);
}

NamedLockGuard::NamedLockGuard(NamedLocks* owner, std::string name, FileLock lock)
    : owner_(owner), name_(std::move(name)), lock_(std::move(lock)) {}

NamedLockGuard::NamedLockGuard(NamedLockGuard&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), name_(std::move(other.name_)), lock_(std::move(other.lock_)) {
  other.lock_.reset();
}

NamedLockGuard& NamedLockGuard::operator=(NamedLockGuard&& other) noexcept {
  if (this != &other) {
    // Drops any name this guard already holds before taking over the other's, so assigning over a
    // live guard does not leak its lock.
    release();
    owner_ = std::exchange(other.owner_, nullptr);
    name_ = std::move(other.name_);
    lock_ = std::move(other.lock_);
    other.lock_.reset();
  }
  return *this;
}

NamedLockGuard::~NamedLockGuard() { release(); }

void NamedLockGuard::release() noexcept {
  if (!owner_) return;
  // The file lock goes first; only then may the next thread of this process take the name.
  lock_.reset();
  owner_->releaseName(name_);
  owner_ = nullptr;
}

NamedLocks& NamedLocks::shared() {
  static NamedLocks locks(appPaths().dataFolder / kLockFileName);
  return locks;
}

NamedLocks::NamedLocks(std::filesystem::path lockFile) : lockFile_(std::move(lockFile)) {}

NamedLockGuard NamedLocks::acquire(const std::string& name) {
  {
    std::unique_lock lock(mutex_);
    // Waits until no thread of this process holds the name; releaseName wakes every waiter and
    // each one rechecks the set.
    released_.wait(lock, [&] { return !held_.contains(name); });
    held_.insert(name);
  }
  // From here the name is ours inside the process; a failure must hand it back.
  try {
    std::error_code ignored;
    std::filesystem::create_directories(lockFile_.parent_path(), ignored);
    // The file lock is taken with the mutex unlocked, so waiting on another process blocks only
    // threads that want this name.
    return NamedLockGuard(this, name, FileLock::acquire(lockFile_, lockByteOfName(name)));
  } catch (...) {
    releaseName(name);
    throw;
  }
}

std::optional<NamedLockGuard> NamedLocks::tryAcquire(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    // insert fails when a thread of this process already holds the name.
    if (!held_.insert(name).second) return std::nullopt;
  }
  try {
    std::error_code ignored;
    std::filesystem::create_directories(lockFile_.parent_path(), ignored);
    std::optional<FileLock> file = FileLock::tryAcquire(lockFile_, lockByteOfName(name));
    if (!file) {
      releaseName(name);
      return std::nullopt;
    }
    return NamedLockGuard(this, name, std::move(*file));
  } catch (...) {
    releaseName(name);
    throw;
  }
}

bool NamedLocks::isHeld(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (held_.contains(name)) return true;
  }
  // Checked without the mutex, so the answer can change as soon as it is returned.
  return FileLock::isHeld(lockFile_, lockByteOfName(name));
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
  // Notifying after unlocking lets woken waiters take the mutex at once.
  released_.notify_all();
}

}  // namespace quillmark::platform
