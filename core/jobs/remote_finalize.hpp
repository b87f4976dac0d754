#pragma once
// Closing a batch whose provider jobs are all imported: each document is settled from its
// staging records and saved pages, the counts and status follow, and the `remote` folder goes.

#include "core/storage/records.hpp"

#include <filesystem>

namespace quillmark::jobs {

inline constexpr const char* kNoResultError = "No result came back from the provider";
inline constexpr const char* kNotSentError = "Not sent before the run stopped";

// Settles `manifest`'s documents, writes it and removes the remote folder (errors ignored).
// Throws util::Error (Io) when the manifest cannot be written.
void finalizeRemoteBatch(const std::filesystem::path& workingFolder, storage::BatchManifest& manifest);

}  // namespace quillmark::jobs
