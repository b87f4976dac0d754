#include "core/processing/run_lock.hpp"

#include <utility>

namespace quillmark::processing {
namespace {

// Named locks only block; a try-lock is built from a second, briefly held gate lock that
// every taker of the run lock holds while it looks and takes. No one can take the run lock
// between the look and the take, and the gate is never held for longer than that.
std::string gateLockName(const std::string& batchId) { return "quillmark-run-gate-" + batchId; }

}  // namespace

std::string runLockName(const std::string& batchId) { return "quillmark-run-" + batchId; }

RunLock::RunLock(std::string batchId, platform::NamedLockGuard guard)
    : batchId_(std::move(batchId)), guard_(std::move(guard)) {}

std::optional<RunLock> RunLock::tryAcquire(const std::string& batchId, platform::NamedLocks& locks) {
  const platform::NamedLockGuard gate = locks.acquire(gateLockName(batchId));
  if (locks.isHeld(runLockName(batchId))) return std::nullopt;
  return RunLock(batchId, locks.acquire(runLockName(batchId)));
}

bool RunLock::isHeld(const std::string& batchId, platform::NamedLocks& locks) {
  return locks.isHeld(runLockName(batchId));
}

}  // namespace quillmark::processing
