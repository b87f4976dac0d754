#pragma once
// Removing batches and measuring what they take on disk.

#include "core/platform/file_lock.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace quillmark::storage {

// Waits before each attempt to remove a batch folder; another window or process (a saver, an
// indexer, a file manager) may hold or refill the folder for a moment.
inline constexpr std::chrono::milliseconds kDeleteAttemptWaits[] = {
    std::chrono::milliseconds(0), std::chrono::milliseconds(200), std::chrono::milliseconds(500),
    std::chrono::milliseconds(1000)};

// Removes the batch folder and everything in it; a batch already gone counts as removed. A batch
// whose run lock is held (a run or resume in any window or process) is refused with
// util::Error (Invalid), since its run would go on paying for pages it cannot save. Only
// transient failures are retried. Throws util::Error (Io) "Error deleting directory {id}: ..."
// after the last failure. The batch's remembered source folder is left alone.
void deleteBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

// The same removal by the holder of the batch's run lock (a run cancelled before any page).
void removeBatchFolder(const std::filesystem::path& workingFolder, const std::string& batchId,
                       const platform::FileLock& runLock);

// "Batch {id} is being processed in another window or process; it can be {what} when that run
// has stopped".
std::string runningRefusal(const std::string& batchId, const std::string& what);

// Deletes every batch created before now minus `days` whose derived status is "completed" with all
// documents complete and every PDF's page count known, and that is not running. Returns how many
// were deleted.
int deleteCompletedBatchesOlderThan(const std::filesystem::path& workingFolder, int days,
                                    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

struct StorageUsage {
  int totalBatches = 0;
  std::uintmax_t totalSize = 0;                        // bytes
  std::map<std::string, std::uintmax_t> batchSizes;  // bytes per batch folder name
};

// Walks every batch folder that holds a manifest.
StorageUsage storageUsage(const std::filesystem::path& workingFolder);

}  // namespace quillmark::storage
