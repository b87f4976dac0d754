/*
 * Deletes batch folders and sums their sizes. Every removal goes through removeBatchFolder, which
 * takes the run lock as a parameter so that only a holder of it can call it. deleteBatch and the
 * age-based sweep both try that lock first, and refuse or skip a running batch. Removal is retried
 * after each wait in kDeleteAttemptWaits while the failure looks transient.
 */
#include "core/storage/batch_removal.hpp"

#include "core/storage/batch_list.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <thread>

namespace quillmark::storage {
namespace {

// Failures another writer causes for a moment: a file added while the tree is removed, or a
// file held open.
bool isTransient(const std::error_code& error) {
  return error == std::errc::directory_not_empty || error == std::errc::device_or_resource_busy ||
         error == std::errc::text_file_busy;
}

bool everyPdfHasAPageCount(const BatchManifest& manifest) {
  // Files that are not PDFs pass. A PDF without a page count cannot be shown to have all its
  // pages, so its batch is kept.
  return std::all_of(manifest.files.begin(), manifest.files.end(),
                     [](const ManifestFile& file) { return file.type != "pdf" || file.pageCount.has_value(); });
}

std::uintmax_t folderSize(const std::filesystem::path& folder) {
  std::uintmax_t size = 0;
  std::error_code error;
  // Stops at the first iteration error. Files whose type or size cannot be read are skipped, so
  // the total leaves them out.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code sizeError;
    if (!it->is_regular_file(sizeError)) continue;
    const std::uintmax_t fileSize = it->file_size(sizeError);
    if (!sizeError) size += fileSize;
  }
  return size;
}

}  // namespace

std::string runningRefusal(const std::string& batchId, const std::string& what) {
  return "Batch " + batchId + " is being processed in another window or process; it can be " + what +
         " when that run has stopped";
}

void deleteBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto folder = batchFolder(workingFolder, batchId);
  // symlink_status does not follow links, so a link whose target is gone still counts as present
  // and is removed.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder))) return;
  // Held until the folder is gone, so no run can start on it halfway through.
  const auto runLock = tryLockBatchRun(folder);
  if (!runLock) throw util::Error(util::ErrorKind::Invalid, runningRefusal(batchId, "deleted"));
  removeBatchFolder(workingFolder, batchId, *runLock);
}

void removeBatchFolder(const std::filesystem::path& workingFolder, const std::string& batchId,
                       const platform::FileLock&) {
  const auto folder = batchFolder(workingFolder, batchId);
  std::error_code error;
  // With waits of 0, 200, 500 and 1000 ms there are at most four attempts, the first at once, with
  // 1.7 s of waiting in all.
  for (const auto wait : kDeleteAttemptWaits) {
    std::this_thread::sleep_for(wait);
    error.clear();
    // remove_all removes a link itself, not what it points at, so deleting a linked batch leaves
    // the other batch's folder in place.
    std::filesystem::remove_all(folder, error);
    if (!error || error == std::errc::no_such_file_or_directory) return;
    // A failure that is not transient ends the retries at once and is thrown below.
    if (!isTransient(error)) break;
  }
  throw util::Error(util::ErrorKind::Io, "Error deleting directory " + batchId + ": " + error.message());
}

int deleteCompletedBatchesOlderThan(const std::filesystem::path& workingFolder, int days,
                                    std::chrono::system_clock::time_point now) {
  // With days = 30, only batches created strictly before now minus 30 days qualify; one created
  // exactly at the cutoff stays.
  const auto cutoff = now - std::chrono::days(days);
  int deleted = 0;
  for (const BatchSummary& row : listBatches(workingFolder)) {
    const auto created = parseIsoTime(row.createdAt);
    // A createdAt that cannot be parsed keeps the batch.
    if (!created || *created >= cutoff) continue;
    if (row.status != "completed" || row.completedCount != row.fileCount) continue;
    // The summary carries no page counts, so the manifest is read again for the PDF check.
    const auto manifest = readManifest(workingFolder, row.id);
    if (!manifest || !everyPdfHasAPageCount(*manifest)) continue;
    // A batch that is running (its versions phase, say, after every page is saved) stays.
    const auto runLock = tryLockBatchRun(batchFolder(workingFolder, row.id));
    if (!runLock) continue;
    // An Io failure here propagates and ends the sweep, leaving later batches unvisited.
    removeBatchFolder(workingFolder, row.id, *runLock);
    ++deleted;
  }
  return deleted;
}

StorageUsage storageUsage(const std::filesystem::path& workingFolder) {
  StorageUsage usage;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(batchesFolder(workingFolder), error)) {
    // Only folders holding a manifest.json file are counted, so a damaged batch without one adds
    // nothing to the totals.
    if (!std::filesystem::is_regular_file(entry.path() / kManifestFileName)) continue;
    const std::uintmax_t size = folderSize(entry.path());
    usage.batchSizes[entry.path().filename().string()] = size;
    usage.totalSize += size;
    ++usage.totalBatches;
  }
  return usage;
}

}  // namespace quillmark::storage
