#pragma once
// Whether a folder of `batches` is a batch this application may read and write. The folder's
// name is the batch's identity: every operation finds a batch by it, so a manifest naming
// another batch (a copied or renamed folder) or a link to another batch's folder is refused
// until it is repaired, instead of letting its writes land in the other batch.

#include "core/storage/records.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::storage {

enum class BatchDamage {
  None,
  ManifestMissing,     // page records without a manifest
  ManifestUnreadable,  // manifest.json is not a readable manifest
  ManifestOfAnother,   // the manifest's id is not the folder's name
  LinkToAnother,       // the folder is a link to another batch folder of the working folder
};

struct BatchCheck {
  BatchDamage damage = BatchDamage::None;
  std::string reason;                     // empty when undamaged; the system's words for it
  std::optional<BatchManifest> manifest;  // when one could be read
  std::optional<std::string> otherBatch;  // the batch a foreign manifest or a link points at
};

// std::nullopt when `batchId` names no batch: no folder, or a folder with neither a manifest
// nor a page record. Never throws for what it finds on disk; checks the id first (Invalid).
std::optional<BatchCheck> checkBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

// Thrown where a damaged batch would be read or written: "Batch {id} is damaged: {reason}".
class DamagedBatchError : public util::Error {
public:
  DamagedBatchError(std::string batchId, const BatchCheck& check);
  const std::string& batchId() const noexcept { return batchId_; }
  BatchDamage damage() const noexcept { return damage_; }
  // Whether repairing the batch in place can mend it (a link cannot be: it is removed).
  bool repairable() const noexcept { return damage_ != BatchDamage::LinkToAnother; }

private:
  std::string batchId_;
  BatchDamage damage_;
};

}  // namespace quillmark::storage
