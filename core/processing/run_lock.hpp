#pragma once
// The run lock of a batch: held by whichever window or quillmark-cli process is transcribing
// the batch, so nobody resumes, deletes or repairs it meanwhile. It lives in the batch folder
// (storage/batch_lock), so every process that can see the batch sees it, whatever its own data
// folder, and it is released when its holder exits or is killed.

#include "core/platform/file_lock.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::processing {

class RunLock {
public:
  // The lock when nobody holds it, else std::nullopt; never waits for another run. Throws
  // util::Error (Io) when the lock file cannot be used (the batch folder is gone or read-only).
  static std::optional<RunLock> tryAcquire(const std::filesystem::path& workingFolder, const std::string& batchId);
  // Whether a run of the batch is alive anywhere. A batch that does not exist is not running.
  static bool isHeld(const std::filesystem::path& workingFolder, const std::string& batchId);

  const std::string& batchId() const { return batchId_; }
  // What storage asks of a caller that removes the batch it is running.
  const platform::FileLock& fileLock() const { return lock_; }

private:
  RunLock(std::string batchId, platform::FileLock lock);
  std::string batchId_;
  platform::FileLock lock_;
};

}  // namespace quillmark::processing
