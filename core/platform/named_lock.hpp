#pragma once
// Named locks shared by every window of the process and by other processes on the machine
// (the desktop app and quillmark-cli), so two writers never interleave a read-modify-write
// of the same record. Inside the process a registry orders the holders of a name; across
// processes an advisory lock on one byte of a shared lock file does (the byte is chosen by a
// 63-bit hash of the name, so two names sharing a byte is practically impossible and would
// only serialise them).

#include "core/platform/file_lock.hpp"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmark::platform {

class NamedLocks;

// The byte of a lock file that stands for `name`: the same in every process and build, and
// below 2^62, so small fixed bytes can sit beside it.
std::int64_t lockByteOfName(const std::string& name);

// Holds one named lock until destroyed. Movable, not copyable.
class NamedLockGuard {
public:
  NamedLockGuard(NamedLockGuard&& other) noexcept;
  NamedLockGuard& operator=(NamedLockGuard&& other) noexcept;
  NamedLockGuard(const NamedLockGuard&) = delete;
  NamedLockGuard& operator=(const NamedLockGuard&) = delete;
  ~NamedLockGuard();

  const std::string& name() const { return name_; }

private:
  friend class NamedLocks;
  NamedLockGuard(NamedLocks* owner, std::string name, FileLock lock);
  void release() noexcept;

  NamedLocks* owner_ = nullptr;
  std::string name_;
  std::optional<FileLock> lock_;
};

// The process-wide registry. Thread-safe.
class NamedLocks {
public:
  // The lock file lives in the app-data folder, so every process of this user shares it.
  static NamedLocks& shared();

  explicit NamedLocks(std::filesystem::path lockFile);
  NamedLocks(const NamedLocks&) = delete;
  NamedLocks& operator=(const NamedLocks&) = delete;

  // Blocks until no other thread or process holds `name`, then holds it. Throws util::Error
  // (Io) when the lock file cannot be opened or locked.
  NamedLockGuard acquire(const std::string& name);

  // Never waits: std::nullopt when another thread or process holds `name`.
  std::optional<NamedLockGuard> tryAcquire(const std::string& name);

  // Whether `name` is held right now, by this process or another one.
  bool isHeld(const std::string& name);
  // Names held by this process, sorted.
  std::vector<std::string> heldNames();

private:
  friend class NamedLockGuard;
  void releaseName(const std::string& name) noexcept;

  std::filesystem::path lockFile_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::string> held_;  // guarded by mutex_
};

}  // namespace quillmark::platform
