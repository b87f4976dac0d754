#pragma once
// Mending a damaged batch from what its folder still holds. The page records are the batch's
// real content, so a lost or unreadable manifest is rebuilt from them, and a copied folder whose
// manifest names its original becomes a batch of its own under its folder's name.

#include "core/storage/batch_check.hpp"
#include "core/storage/batch_list.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::storage {

inline constexpr const char* kKeptManifestFileName = "manifest.corrupt.json";

// The batch as its records allow it to be read, for exports of a damaged batch: a copy's own
// manifest under the folder's id, or one rebuilt from the page records (see repairBatch).
// Nothing is written. Throws DamagedBatchError for a link to another batch.
LoadedBatch recoverBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                         const BatchCheck& check);

struct RepairResult {
  BatchManifest manifest;                 // as now written
  BatchDamage repaired = BatchDamage::None;
  std::optional<std::string> formerId;    // a copy's: the batch its manifest named
  std::optional<std::string> keptManifest;  // an unreadable manifest's new name
};

// Mends the batch in place under its run lock: a copy's manifest takes the folder's id; a
// missing or unreadable manifest (the latter kept as "manifest.corrupt.json") is rebuilt from
// the page records: one image per image page, one PDF per PDF's pages with its page count left
// unknown and its status "pending", so a resume counts its pages and sends the missing ones.
// std::nullopt when the batch needs no repair. Throws util::Error (Invalid) when there is no
// such batch or it is running, and DamagedBatchError for a link, which only removing it mends.
std::optional<RepairResult> repairBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::storage
