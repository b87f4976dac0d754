#pragma once
// The unfinished batch a window offers to resume when it starts: the task bar shows it paused
// and its play button resumes it from disk.

#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::processing {

// The newest batch whose status is "pending", "processing" or "paused" and that has documents
// left to do. Batches that a run holds now (another window, or quillmark-cli) and batches
// waiting at a provider's batch service are passed over: resuming either would send, and bill,
// their pages twice. Throws util::Error (Io) when the folder cannot be read.
std::optional<storage::BatchSummary> batchToResumeAtStart(const std::filesystem::path& workingFolder);

// What the task bar counts for such a batch, in pages as its resumed run will count them: every
// page of its documents (a PDF of unknown length counts 1), the pages saved, and the unsaved
// pages of documents that failed. Zeros when the batch has no readable manifest.
struct PausedProgress {
  int total = 0;
  int completed = 0;
  int failed = 0;
};
PausedProgress pausedProgress(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::processing
