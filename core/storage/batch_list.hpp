#pragma once
// Reading all batches of a working folder: the saved-batch list and one batch with its pages.

#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::storage {

// One row per folder of `batches` that holds a readable manifest, status derived from the page
// records, newest `createdAt` first. Each page record is read once.
std::vector<BatchSummary> listBatches(const std::filesystem::path& workingFolder);

struct LoadedBatch {
  BatchManifest manifest;
  std::vector<TranscriptionRecord> transcriptions;  // display order
};

// The manifest and its pages: the pages of one PDF by page number, everything else by file name
// in the user's locale order (numbers by value). A page without a provider takes the batch's, or "unknown". std::nullopt
// when the batch or its manifest is missing.
std::optional<LoadedBatch> loadBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::storage
