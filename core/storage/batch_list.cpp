#include "core/storage/batch_list.hpp"

#include "core/storage/batch_status.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/util/error.hpp"
#include "core/util/natural_order.hpp"

#include <algorithm>
#include <memory>

namespace quillmark::storage {
namespace {

bool newerFirst(const BatchSummary& a, const BatchSummary& b) {
  const auto timeA = parseIsoTime(a.createdAt).value_or(Clock::time_point::min());
  const auto timeB = parseIsoTime(b.createdAt).value_or(Clock::time_point::min());
  return timeA > timeB;
}

}  // namespace

std::vector<BatchSummary> listBatches(const std::filesystem::path& workingFolder) {
  std::vector<BatchSummary> rows;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(batchesFolder(workingFolder), error)) {
    if (!entry.is_directory(error)) continue;
    const std::string id = entry.path().filename().string();
    const auto manifest = readManifest(workingFolder, id);
    if (!manifest) continue;
    rows.push_back(summarizeBatch(*manifest, transcribedPageIds(entry.path())));
    rows.back().id = id;  // the folder is what every other operation finds the batch by
  }
  std::stable_sort(rows.begin(), rows.end(), newerFirst);
  return rows;
}

std::optional<LoadedBatch> loadBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  auto manifest = readManifest(workingFolder, batchId);
  if (!manifest) return std::nullopt;
  auto records = loadTranscriptions(batchFolder(workingFolder, batchId));
  const std::string fallbackProvider = manifest->provider.empty() ? "unknown" : manifest->provider;
  for (TranscriptionRecord& record : records) {
    if (record.provider.empty()) record.provider = fallbackProvider;
  }
  const util::NaturalOrder order;
  // Page numbers order the pages of one PDF only: compared across documents they would
  // interleave two PDFs page by page.
  std::stable_sort(records.begin(), records.end(), [&](const auto& a, const auto& b) {
    if (a.pageNumber && b.pageNumber && a.parentFileName == b.parentFileName) return *a.pageNumber < *b.pageNumber;
    return order.less(a.fileName, b.fileName);
  });
  return LoadedBatch{std::move(*manifest), std::move(records)};
}

}  // namespace quillmark::storage
