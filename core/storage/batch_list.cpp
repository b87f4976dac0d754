/*
 * Lists the batches folder by running checkBatch on each subfolder and sorting the results into
 * sound summaries and damaged entries. It also loads one batch by pairing its manifest with its
 * transcription records. Both withPages overloads end in the same step, which fills empty
 * providers and puts the records in display order.
 */
#include "core/storage/batch_list.hpp"

#include "core/storage/batch_status.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/page_texts.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <memory>

namespace quillmark::storage {
namespace {

bool newerFirst(const BatchSummary& a, const BatchSummary& b) {
  // A createdAt that does not parse becomes the earliest possible time, so such rows sort after
  // every dated one.
  const auto timeA = parseIsoTime(a.createdAt).value_or(Clock::time_point::min());
  const auto timeB = parseIsoTime(b.createdAt).value_or(Clock::time_point::min());
  return timeA > timeB;
}

}  // namespace

BatchListing listAllBatches(const std::filesystem::path& workingFolder) {
  BatchListing listing;
  std::error_code error;
  // If the batches folder cannot be opened, error is set, the loop is skipped and the listing is
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator(batchesFolder(workingFolder), error)) {
    // is_directory follows links, so a linked folder reaches checkBatch and is reported there as
    // damaged.
    if (!entry.is_directory(error)) continue;
    const std::string id = entry.path().filename().string();
    std::optional<BatchCheck> check;
    try {
      check = checkBatch(workingFolder, id);
    } catch (const util::Error&) {
      // Any util::Error from checkBatch skips the folder, so it appears in neither list.
      continue;  // a name no batch id can have
    }
    if (!check) continue;
    if (check->damage != BatchDamage::None) {
      listing.damaged.push_back({id, check->damage, check->reason});
      continue;
    }
    listing.batches.push_back(summarizeBatch(*check->manifest, transcribedPageIds(entry.path())));
  }
  // stable_sort keeps directory order among rows with equal times.
  std::stable_sort(listing.batches.begin(), listing.batches.end(), newerFirst);
  std::sort(listing.damaged.begin(), listing.damaged.end(),
            [](const DamagedBatch& a, const DamagedBatch& b) { return a.id < b.id; });
  return listing;
}

std::vector<BatchSummary> listBatches(const std::filesystem::path& workingFolder) {
  return listAllBatches(workingFolder).batches;
}

std::optional<LoadedBatch> loadBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  auto manifest = readManifest(workingFolder, batchId);
  if (!manifest) return std::nullopt;
  return withPages(batchFolder(workingFolder, batchId), std::move(*manifest));
}

LoadedBatch withPages(const std::filesystem::path& batchFolder, BatchManifest manifest) {
  return withPages(loadTranscriptions(batchFolder), std::move(manifest));
}

LoadedBatch withPages(std::vector<TranscriptionRecord> records, BatchManifest manifest) {
  // Records without a provider take the manifest's provider, or "unknown" when the manifest names
  // none either.
  const std::string fallbackProvider = manifest.provider.empty() ? "unknown" : manifest.provider;
  for (TranscriptionRecord& record : records) {
    if (record.provider.empty()) record.provider = fallbackProvider;
  }
  sortForDisplay(records);
  return LoadedBatch{std::move(manifest), std::move(records)};
}

}  // namespace quillmark::storage
