/*
 * Decides whether a folder of the batches folder is a usable batch, checking in a fixed order. A
 * link to a sibling batch folder is refused first. The manifest is read next, and a missing
 * manifest is weighed against the page records. Last, the manifest's id is compared with the
 * folder name. Each damage case builds its BatchCheck through damaged(), with a reason sentence
 * that DamagedBatchError later puts in its message; the undamaged case returns the manifest for
 * callers to use.
 */
#include "core/storage/batch_check.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/damaged_records.hpp"
#include "core/storage/layout.hpp"

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;

// Counts .json files in the transcriptions subfolder, leaving out kept damaged records. If the
// subfolder is missing or unreadable, error is set, the loop runs zero times and the count is 0.
int countPageRecords(const fs::path& batchFolder) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    if (entry.path().extension() == kJsonExtension && !isKeptDamagedRecord(entry.path())) ++count;
  }
  return count;
}

// The batch folder a link in `batches` leads to, when that is another folder of `batches`.
std::optional<std::string> linkedBatch(const fs::path& workingFolder, const fs::path& folder) {
  std::error_code error;
  if (!fs::is_symlink(folder, error)) return std::nullopt;
  const fs::path target = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path batches = fs::canonical(batchesFolder(workingFolder), error);
  // Only a link whose resolved target sits directly in the canonical batches folder under a
  // different name counts: batches/b linking to batches/a gives "a". A link leading outside
  // batches, or back to its own name, is treated as an ordinary folder.
  if (error || target.parent_path() != batches || target.filename() == folder.filename()) return std::nullopt;
  return target.filename().string();
}

BatchCheck damaged(BatchDamage damage, std::string reason, std::optional<BatchManifest> manifest = std::nullopt,
                   std::optional<std::string> otherBatch = std::nullopt) {
  return {damage, std::move(reason), std::move(manifest), std::move(otherBatch)};
}

// A count of 1 gives "1 saved page remains"; 3 gives "3 saved pages remain".
std::string savedPagesText(int count) {
  return std::to_string(count) + (count == 1 ? " saved page remains" : " saved pages remain");
}

}  // namespace

std::optional<BatchCheck> checkBatch(const fs::path& workingFolder, const std::string& batchId) {
  const fs::path folder = batchFolder(workingFolder, batchId);
  std::error_code error;
  // is_directory follows links, so a link to a batch folder passes here and is caught by the next
  // check, before its manifest is read.
  if (!fs::is_directory(folder, error)) return std::nullopt;
  if (auto other = linkedBatch(workingFolder, folder)) {
    return damaged(BatchDamage::LinkToAnother, "the folder is a link to batch " + *other, std::nullopt, other);
  }
  const fs::path file = folder / kManifestFileName;
  std::optional<BatchManifest> manifest;
  try {
    const auto json = platform::readJsonFile(file);
    if (json) manifest = json->get<BatchManifest>();
  } catch (const util::Error& failure) {
    // Only failures reported as util::Error become ManifestUnreadable; the page count is added so
    // the reason says what is left.
    return damaged(BatchDamage::ManifestUnreadable, std::string("its manifest.json cannot be read (") +
                                                        failure.what() + "); " +
                                                        savedPagesText(countPageRecords(folder)));
  }
  if (!manifest) {
    const int pages = countPageRecords(folder);
    // A folder with neither a manifest nor page records is not a batch at all, so the result is
    // nullopt rather than damage.
    if (pages == 0) return std::nullopt;
    return damaged(BatchDamage::ManifestMissing, "its manifest.json is missing; " + savedPagesText(pages));
  }
  if (manifest->id != batchId) {
    // The id is copied out before the manifest is moved into the call, because the order in which
    // the arguments are evaluated is unspecified.
    std::string other = manifest->id;
    return damaged(BatchDamage::ManifestOfAnother,
                   "its manifest.json belongs to batch " + other + " (the folder was copied or renamed)",
                   std::move(manifest), other);
  }
  return BatchCheck{BatchDamage::None, {}, std::move(manifest), std::nullopt};
}

DamagedBatchError::DamagedBatchError(std::string batchId, const BatchCheck& check)
    : util::Error(util::ErrorKind::Format, "Batch " + batchId + " is damaged: " + check.reason),
      batchId_(std::move(batchId)),
      damage_(check.damage) {}

}  // namespace quillmark::storage
