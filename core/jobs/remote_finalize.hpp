#pragma once
// Closing a batch whose provider jobs are all imported: each document is settled from its
// staging records and saved pages, the counts and status follow, and the `remote` folder goes.

#include "core/storage/records.hpp"

#include <filesystem>
#include <string>

namespace quillmark::jobs {

inline constexpr const char* kNoResultError = "No result came back from the provider";
inline constexpr const char* kNotSentError = "Not sent before the run stopped";
inline constexpr const char* kBatchMissingError = "Batch folder is missing";

// Settles the documents of the batch's manifest in one locked read-modify-write, removes the
// remote folder (errors ignored) and returns the manifest as written. Throws util::Error (Io)
// when the batch is gone or its manifest cannot be written.
storage::BatchManifest finalizeRemoteBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::jobs
