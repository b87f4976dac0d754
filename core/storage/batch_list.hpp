#pragma once
// Reading all batches of a working folder: the saved-batch list and one batch with its pages.

#include "core/storage/batch_check.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::storage {

// One row per folder of `batches` that holds a sound manifest, status derived from the page
// records, newest `createdAt` first. Each page record is read once.
std::vector<BatchSummary> listBatches(const std::filesystem::path& workingFolder);

// A folder of `batches` that holds pages or a manifest but cannot be used as it stands.
struct DamagedBatch {
  std::string id;  // the folder's name
  BatchDamage damage = BatchDamage::None;
  std::string reason;
};

struct BatchListing {
  std::vector<BatchSummary> batches;  // as listBatches gives them
  std::vector<DamagedBatch> damaged;  // by folder name
};

// The sound batches and, beside them, the damaged ones with the reason for each.
BatchListing listAllBatches(const std::filesystem::path& workingFolder);

struct LoadedBatch {
  BatchManifest manifest;
  std::vector<TranscriptionRecord> transcriptions;  // display order
};

// The manifest and its pages: the pages of one PDF by page number, everything else by file name
// in the user's locale order (numbers by value). A page without a provider takes the batch's, or "unknown". std::nullopt
// when there is no such batch; throws DamagedBatchError for a damaged one (readManifest).
std::optional<LoadedBatch> loadBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

// The pages of the batch folder with their provider filled in from `manifest` and put in
// display order, as loadBatch gives them.
LoadedBatch withPages(const std::filesystem::path& batchFolder, BatchManifest manifest);
// The same for records the caller has already read.
LoadedBatch withPages(std::vector<TranscriptionRecord> records, BatchManifest manifest);

}  // namespace quillmark::storage
