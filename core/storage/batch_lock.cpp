/*
 * Maps each kind of batch lock to its own byte of the one batch.lock file: byte 0 for the run,
 * byte 1 for the manifest, and page bytes counted from 2, chosen from the page id. The run lock is
 * only tried and never waited for; the manifest and page locks wait for their holder.
 */
#include "core/storage/batch_lock.hpp"

#include "core/platform/named_lock.hpp"

namespace quillmark::storage {
namespace {

constexpr int kRunByte = 0;
constexpr int kManifestByte = 1;
constexpr int kFirstPageByte = 2;

std::filesystem::path lockFile(const std::filesystem::path& batchFolder) { return batchFolder / kBatchLockFileName; }

}  // namespace

std::optional<platform::FileLock> tryLockBatchRun(const std::filesystem::path& batchFolder) {
  return platform::FileLock::tryAcquire(lockFile(batchFolder), kRunByte);
}

bool isBatchRunLocked(const std::filesystem::path& batchFolder) {
  return platform::FileLock::isHeld(lockFile(batchFolder), kRunByte);
}

platform::FileLock lockBatchManifest(const std::filesystem::path& batchFolder) {
  return platform::FileLock::acquire(lockFile(batchFolder), kManifestByte);
}

platform::FileLock lockBatchPage(const std::filesystem::path& batchFolder, const std::string& pageId) {
  return platform::FileLock::acquire(lockFile(batchFolder), kFirstPageByte + platform::lockByteOfName(pageId));
}

}  // namespace quillmark::storage
