/*
 * Lists the working folder's sound batches, sorts them newest first and feeds their page texts
 * into one TranscriptionSearcher until it is full. Only manifests are read to order the batches.
 * Page texts are loaded one batch at a time, and a page's thumbnail is read from its stored record
 * only when the page matched.
 */
#include "core/review/batches_search.hpp"

#include "core/storage/batch_check.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/page_texts.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace quillmark::review {
namespace {

struct BatchToSearch {
  std::string id;
  std::string name;
  storage::Clock::time_point created;
};

// The sound batches, newest first; only their manifests are read.
std::vector<BatchToSearch> batchesNewestFirst(const std::filesystem::path& workingFolder) {
  std::vector<BatchToSearch> batches;
  std::error_code error;
  // A missing or unreadable batches folder leaves the iterator at its end, so the list is empty.
  for (const auto& entry : std::filesystem::directory_iterator(storage::batchesFolder(workingFolder), error)) {
    if (!entry.is_directory(error)) continue;
    std::optional<storage::BatchCheck> check;
    try {
      check = storage::checkBatch(workingFolder, entry.path().filename().string());
    } catch (const util::Error&) {
      continue;  // a folder name no batch id can have
    }
    if (!check || check->damage != storage::BatchDamage::None || !check->manifest) continue;
    const storage::BatchManifest& manifest = *check->manifest;
    batches.push_back({manifest.id, manifest.name,
                       storage::parseIsoTime(manifest.createdAt).value_or(storage::Clock::time_point::min())});
  }
  std::stable_sort(batches.begin(), batches.end(), [](const BatchToSearch& a, const BatchToSearch& b) {
    // Ties on time fall back to the id, so the order is the same on every run.
    return a.created != b.created ? a.created > b.created : a.id < b.id;
  });
  return batches;
}

}  // namespace

TranscriptionSearch searchAllBatches(const std::filesystem::path& workingFolder, std::string_view query,
                                     std::size_t limit) {
  TranscriptionSearcher searcher(query, limit);
  for (const BatchToSearch& batch : batchesNewestFirst(workingFolder)) {
    if (searcher.full()) break;
    const std::filesystem::path folder = storage::batchFolder(workingFolder, batch.id);
    // Set before the batch's pages so each hit carries the id and name of its own batch.
    searcher.setBatch(batch.id, batch.name);
    for (const storage::TranscriptionRecord& page : storage::loadPageTexts(folder)) {
      if (searcher.full()) break;
      searcher.addPage(page, [&] {
        const auto record = storage::readTranscription(folder, page.fileId);
        // A record that cannot be read gives an empty thumbnail instead of failing the search.
        return record ? record->thumbnail.value_or("") : std::string();
      });
    }
  }
  return searcher.take();
}

}  // namespace quillmark::review
