#pragma once
// An advisory lock on one byte of a file, held through an open-file-description lock: it
// belongs to the open file rather than to the process, so two threads of one process exclude
// each other as two processes do, closing some other descriptor of the file never drops it,
// and the kernel releases it when its holder exits or is killed. Every process that can open
// the file sees the lock, whatever its own data folders.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillmark::platform {

class FileLock {
public:
  // Holds the byte until the object is destroyed. Throws util::Error (Io) when the file cannot
  // be made or opened (a missing folder, no write access).
  static FileLock acquire(const std::filesystem::path& file, std::int64_t byte);
  // Never waits: std::nullopt when someone else holds the byte.
  static std::optional<FileLock> tryAcquire(const std::filesystem::path& file, std::int64_t byte);
  // Whether anyone (this process included) holds the byte now. A missing file is not held.
  static bool isHeld(const std::filesystem::path& file, std::int64_t byte);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

private:
  explicit FileLock(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

}  // namespace quillmark::platform
