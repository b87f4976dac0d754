/*
 * Thin wrapper over storage's batch run lock: both calls resolve the batch folder from the working
 * folder and batch id, and a RunLock is only built around a lock storage actually handed back.
 */
#include "core/processing/run_lock.hpp"

#include "core/storage/batch_lock.hpp"
#include "core/storage/layout.hpp"

#include <utility>

namespace quillmark::processing {

RunLock::RunLock(std::string batchId, platform::FileLock lock) : batchId_(std::move(batchId)), lock_(std::move(lock)) {}

std::optional<RunLock> RunLock::tryAcquire(const std::filesystem::path& workingFolder, const std::string& batchId) {
  auto lock = storage::tryLockBatchRun(storage::batchFolder(workingFolder, batchId));
  if (!lock) return std::nullopt;
  return RunLock(batchId, std::move(*lock));
}

bool RunLock::isHeld(const std::filesystem::path& workingFolder, const std::string& batchId) {
  return storage::isBatchRunLocked(storage::batchFolder(workingFolder, batchId));
}

}  // namespace quillmark::processing
