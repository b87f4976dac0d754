#pragma once
// Saving one returned result into the batch folder: the page's record for the primary model's
// request "p{N}", a version for "p{N}_v{k}". The id is read strictly (it becomes part of file
// names) and the staging record "p{N}" says which page it is.

#include "core/jobs/remote_records.hpp"
#include "core/jobs/job_service.hpp"

#include <filesystem>

namespace quillmark::jobs {

enum class SavedResult {
  Skipped,       // an id this batch never sent, or a page without a staging record
  PageSaved,     // the page's record was written
  PageFailed,    // the primary result gave no page; the staging record keeps its error
  VersionSaved,
  VersionDropped
};

// `job` gives the model and provider of the records. Throws util::Error (Io) when a record
// cannot be written.
SavedResult saveResult(const std::filesystem::path& batchFolder, const RemoteJob& job, const ResultItem& item);

}  // namespace quillmark::jobs
