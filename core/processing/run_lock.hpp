#pragma once
// The run lock of a batch: held by whichever window or quillmark-cli process is transcribing
// the batch, so nobody resumes it a second time meanwhile. It is a platform named lock
// ("quillmark-run-{batch id}"), so it spans the windows of the process and other processes
// through the shared lock file, and it is released when its holder exits or is killed.

#include "core/platform/named_lock.hpp"

#include <optional>
#include <string>

namespace quillmark::processing {

std::string runLockName(const std::string& batchId);

class RunLock {
public:
  // The lock when nobody holds it, else std::nullopt; never waits for another run. Throws
  // util::Error (Io) when the lock file cannot be used.
  static std::optional<RunLock> tryAcquire(const std::string& batchId,
                                           platform::NamedLocks& locks = platform::NamedLocks::shared());
  // Whether a run of the batch is alive anywhere on this machine.
  static bool isHeld(const std::string& batchId, platform::NamedLocks& locks = platform::NamedLocks::shared());

  const std::string& batchId() const { return batchId_; }

private:
  RunLock(std::string batchId, platform::NamedLockGuard guard);
  std::string batchId_;
  platform::NamedLockGuard guard_;
};

}  // namespace quillmark::processing
