/*
 * Finds the batch a starting window offers to resume and counts its progress from disk.
 * batchToResumeAtStart walks the batch list and takes the first unfinished, local batch that has
 * pages left and holds no run lock. pausedProgress reads the manifest and the set of saved page
 * ids and adds up all pages, saved pages and unsaved pages of failed documents.
 */
#include "core/processing/paused_batch.hpp"

#include "core/processing/run_ending.hpp"
#include "core/processing/run_lock.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_status.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"

#include <algorithm>

namespace quillmark::processing {

std::optional<storage::BatchSummary> batchToResumeAtStart(const std::filesystem::path& workingFolder) {
  // The first batch that qualifies is returned, so the order of listBatches decides which one is
  // offered.
  for (auto& batch : storage::listBatches(workingFolder)) {
    const bool unfinished = batch.status == "pending" || batch.status == "processing" || batch.status == "paused";
    if (!unfinished || batch.completedCount >= batch.fileCount || batch.remote) continue;
    if (RunLock::isHeld(workingFolder, batch.id)) continue;
    return std::move(batch);
  }
  return std::nullopt;
}

namespace {

// A PDF with a known positive page count counts its missing pages; any other file counts 1 unless
// its id is among the saved ones.
int unsavedPages(const storage::ManifestFile& file, const std::set<std::string>& saved) {
  if (file.type == "pdf" && file.pageCount && *file.pageCount > 0) {
    return static_cast<int>(storage::missingPages(file, saved).size());
  }
  return saved.contains(file.id) ? 0 : 1;
}

}  // namespace

PausedProgress pausedProgress(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto manifest = storage::readManifest(workingFolder, batchId);
  if (!manifest) return {};
  const std::set<std::string> saved = storage::transcribedPageIds(storage::batchFolder(workingFolder, batchId));
  PausedProgress progress;
  progress.completed = static_cast<int>(saved.size());
  for (const storage::ManifestFile& file : manifest->files) {
    progress.total += documentPages(file);
    if (file.status == "error") progress.failed += unsavedPages(file, saved);
  }
  // The total is raised to at least completed plus failed, so a PDF counted as 1 page with 5 pages
  // saved shows 5 of 5, not 5 of 1.
  progress.total = std::max(progress.total, progress.completed + progress.failed);
  return progress;
}

}  // namespace quillmark::processing
