#include "core/processing/paused_batch.hpp"

#include "core/processing/run_lock.hpp"
#include "core/storage/batch_list.hpp"

namespace quillmark::processing {

std::optional<storage::BatchSummary> batchToResumeAtStart(const std::filesystem::path& workingFolder) {
  for (auto& batch : storage::listBatches(workingFolder)) {
    const bool unfinished = batch.status == "pending" || batch.status == "processing" || batch.status == "paused";
    if (!unfinished || batch.completedCount >= batch.fileCount || batch.remote) continue;
    if (RunLock::isHeld(workingFolder, batch.id)) continue;
    return std::move(batch);
  }
  return std::nullopt;
}

}  // namespace quillmark::processing
