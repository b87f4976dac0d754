/*
 * Derives a batch's shown status and its count of complete documents from the manifest together
 * with the set of page ids found on disk. summarizeBatch counts complete documents with
 * isDocumentComplete, which uses missingPages for PDFs of known length. derivedStatus then
 * reconciles the manifest's stored status with that count.
 */
#include "core/storage/batch_status.hpp"

#include <algorithm>

namespace quillmark::storage {
namespace {

std::string pdfPageId(const std::string& fileId, int page) { return fileId + "-page-" + std::to_string(page); }

bool hasKnownPageCount(const ManifestFile& file) { return file.type == "pdf" && file.pageCount.has_value(); }

std::string derivedStatus(const BatchManifest& manifest, const std::set<std::string>& pageIds, int completeCount) {
  const std::string& status = manifest.status;
  const int fileCount = static_cast<int>(manifest.files.size());
  // A stored "submitted" is never overridden.
  if (status == "submitted") return status;
  const bool someComplete = completeCount > 0 && completeCount < fileCount;
  // A stored "completed" becomes "pending" only for a local batch in which some PDF of known page
  // count lacks a page; missingPages returns nothing for any other file.
  if (status == "completed" && !manifest.remote && completeCount < fileCount) {
    const bool pdfMissingPages = std::any_of(manifest.files.begin(), manifest.files.end(), [&](const auto& file) {
      return !missingPages(file, pageIds).empty();
    });
    if (pdfMissingPages) return "pending";
  }
  // Some but not all complete: 2 of 4 with a stored "processing" shows "pending"; any other stored
  // status stands.
  if (someComplete) return status == "processing" ? "pending" : status;
  // All complete: the status becomes "error" if any file records one, else "completed". An empty
  // batch never gets here and keeps its stored status.
  if (fileCount > 0 && completeCount == fileCount && status != "completed" && status != "error") {
    const bool anyError = std::any_of(manifest.files.begin(), manifest.files.end(),
                                      [](const auto& file) { return file.status == "error"; });
    return anyError ? "error" : "completed";
  }
  return status;
}

}  // namespace

std::vector<int> missingPages(const ManifestFile& file, const std::set<std::string>& pageIds) {
  std::vector<int> missing;
  if (!hasKnownPageCount(file)) return missing;
  // Page count 3 with ids saved for pages 1 and 3 gives {2}; a count of 0 gives none.
  for (int page = 1; page <= *file.pageCount; ++page) {
    if (!pageIds.contains(pdfPageId(file.id, page))) missing.push_back(page);
  }
  return missing;
}

bool isDocumentComplete(const ManifestFile& file, const std::set<std::string>& pageIds,
                        const std::string& batchStatus) {
  if (file.type != "pdf") return pageIds.contains(file.id);
  // A known count of 0 is never complete, even though no page is missing.
  if (file.pageCount) return *file.pageCount > 0 && missingPages(file, pageIds).empty();
  // With the page count unknown, all of these are required: page 1 saved, the file marked
  // completed and the batch settled as completed or error.
  return pageIds.contains(pdfPageId(file.id, 1)) && file.status == "completed" &&
         (batchStatus == "completed" || batchStatus == "error");
}

BatchSummary summarizeBatch(const BatchManifest& manifest, const std::set<std::string>& pageIds) {
  const int completeCount = static_cast<int>(std::count_if(
      manifest.files.begin(), manifest.files.end(),
      [&](const ManifestFile& file) { return isDocumentComplete(file, pageIds, manifest.status); }));
  return BatchSummary{.id = manifest.id,
                      .name = manifest.name,
                      .createdAt = manifest.createdAt,
                      .status = derivedStatus(manifest, pageIds, completeCount),
                      .fileCount = static_cast<int>(manifest.files.size()),
                      .completedCount = completeCount,
                      .failedCount = manifest.stats.failed,
                      .totalCost = manifest.stats.totalCost,
                      .remote = manifest.remote};
}

}  // namespace quillmark::storage
