/*
 * Closes a batch whose provider jobs are all imported. Staging records are grouped by their
 * document id and the ids of already transcribed pages are read. Then, inside one changeManifest
 * call, every manifest document is marked completed or given an error, and the counts, end time
 * and status follow from them. The remote staging folder is removed only after the manifest has
 * been written.
 */
#include "core/jobs/remote_finalize.hpp"

#include "core/jobs/remote_records.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <map>
#include <set>

namespace quillmark::jobs {
namespace {

constexpr const char* kCompleted = "completed";
constexpr const char* kError = "error";
constexpr const char* kPdf = "pdf";

using StagedPages = std::map<std::string, std::vector<RemoteStagingRecord>>;  // by document id

// A document starts as an error. It becomes completed only if it has staging records and every one
// of them has a saved page. A PDF with a known page count must also have no page left unsent.
void settleDocument(storage::ManifestFile& file, const StagedPages& staged, const std::set<std::string>& saved) {
  const auto pages = staged.find(file.id);
  file.status = kError;
  if (pages == staged.end()) {
    file.error = kNotSentError;
    return;
  }
  for (const RemoteStagingRecord& page : pages->second) {
    // The first staged page with no saved transcription decides the error: its recorded import
    // error, or else the generic no-result message.
    if (saved.contains(page.fileId)) continue;
    file.error = page.error.value_or(kNoResultError);
    return;
  }
  // A PDF whose send stopped part-way had pages that never left.
  if (file.type == kPdf && file.pageCount && static_cast<int>(pages->second.size()) < *file.pageCount) {
    file.error = kNotSentError;
    return;
  }
  file.status = kCompleted;
  file.error.reset();
}

void settleManifest(storage::BatchManifest& manifest, const StagedPages& staged, const std::set<std::string>& saved) {
  int completed = 0;
  for (storage::ManifestFile& file : manifest.files) {
    settleDocument(file, staged, saved);
    // The comparison converts to 0 or 1, so this counts the completed documents.
    completed += file.status == kCompleted;
  }
  const int failed = static_cast<int>(manifest.files.size()) - completed;
  manifest.stats.completed = completed;
  manifest.stats.failed = failed;
  manifest.stats.endTime =
      std::chrono::duration_cast<std::chrono::milliseconds>(storage::Clock::now().time_since_epoch()).count();
  // A single failed document makes the whole batch an error.
  manifest.status = failed > 0 ? kError : kCompleted;
  manifest.updatedAt = storage::nowIso();
}

}  // namespace

storage::BatchManifest finalizeRemoteBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const std::filesystem::path folder = storage::batchFolder(workingFolder, batchId);
  StagedPages staged;
  for (RemoteStagingRecord& record : loadStagingRecords(folder)) {
    staged[record.originalFileId].push_back(std::move(record));
  }
  const std::set<std::string> saved = storage::transcribedPageIds(folder);
  const std::optional<storage::BatchManifest> manifest = storage::changeManifest(
      workingFolder, batchId, [&](storage::BatchManifest& current) { settleManifest(current, staged, saved); });
  // changeManifest gives nothing when the batch is missing. The throw comes before remove_all, so
  // the staging folder is then left in place.
  if (!manifest) throw util::Error(util::ErrorKind::Io, kBatchMissingError);
  std::error_code ignored;
  // Removal errors are ignored; they do not change the manifest that was already written.
  std::filesystem::remove_all(folder / storage::kRemoteFolderName, ignored);
  return *manifest;
}

}  // namespace quillmark::jobs
