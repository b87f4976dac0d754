/*
 * Recovers and repairs damaged batches. recoverBatch builds a readable batch in memory: it either
 * reuses a copied folder's manifest under the folder's id or rebuilds one from the page records
 * through rebuiltManifest and fileOf. repairBatch takes the run lock, clears half-written saves,
 * takes the manifest lock and checks again. It then sets aside an unreadable manifest and writes
 * what recoverBatch produced. Both refuse a link to another batch.
 */
#include "core/storage/batch_repair.hpp"

#include "core/storage/batch_id.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/half_written.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"

#include <algorithm>
#include <set>

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;

// What a rebuilt manifest records for a run of unknown size.
constexpr int kRebuiltThreadCount = 2;
constexpr const char* kPdfPageMark = "-page-";

// The document a page belongs to: a PDF page's id is "{document id}-page-{n}".
std::string documentIdOf(const TranscriptionRecord& record) {
  // "doc7-page-3" gives "doc7". The cut is made at the first occurrence of the mark, and an id
  // without it is returned whole.
  const auto cut = record.fileId.find(kPdfPageMark);
  return cut == std::string::npos ? record.fileId : record.fileId.substr(0, cut);
}

ManifestFile fileOf(const TranscriptionRecord& record) {
  ManifestFile file;
  // A record counts as a PDF page only when it has both a page number and a parent file name;
  // every other record is rebuilt as a finished image.
  if (record.pageNumber && record.parentFileName) {
    file.id = documentIdOf(record);
    file.originalName = *record.parentFileName;
    file.type = "pdf";
    return file;  // "pending": how many pages it has is not known
  }
  file.id = record.fileId;
  file.originalName = record.fileName;
  file.type = "image";
  file.status = "completed";
  file.transcriptionFile = record.fileId + kJsonExtension;
  file.edits = record.edits;
  return file;
}

std::string earliestTimestamp(const std::vector<TranscriptionRecord>& records) {
  std::optional<Clock::time_point> earliest;
  for (const TranscriptionRecord& record : records) {
    const auto time = parseIsoTime(record.timestamp);
    // Records whose timestamps do not parse are ignored; when none parse, creation is set to the
    // current time.
    if (time && (!earliest || *time < *earliest)) earliest = time;
  }
  return formatIsoTime(earliest.value_or(Clock::now()));
}

BatchManifest rebuiltManifest(const std::string& batchId, const std::vector<TranscriptionRecord>& records) {
  BatchManifest manifest;
  manifest.id = batchId;
  manifest.createdAt = earliestTimestamp(records);
  manifest.updatedAt = nowIso();
  manifest.name = defaultBatchName(parseIsoTime(manifest.createdAt).value_or(Clock::now()));
  // Records arrive with providers already filled by withPages, so the first record's provider may
  // be "unknown".
  manifest.provider = records.empty() ? "" : records.front().provider;
  manifest.threadCount = kRebuiltThreadCount;
  std::set<std::string> seen;
  for (const TranscriptionRecord& record : records) {  // display order
    ManifestFile file = fileOf(record);
    // Pages of one PDF share a document id, so only the first page in display order adds an entry.
    if (seen.insert(file.id).second) manifest.files.push_back(std::move(file));
  }
  const auto count = [&](const char* status) {
    return static_cast<int>(std::count_if(manifest.files.begin(), manifest.files.end(),
                                          [&](const ManifestFile& file) { return file.status == status; }));
  };
  manifest.stats.total = static_cast<int>(manifest.files.size());
  manifest.stats.completed = count("completed");
  // fileOf sets "completed" only on images. Two images alone give total 2, completed 2 and status
  // "completed"; no records at all give 0 of 0, also "completed".
  manifest.status = manifest.stats.completed == manifest.stats.total ? "completed" : "pending";
  return manifest;
}

// Never replaces an earlier kept manifest.
fs::path keptManifestPath(const fs::path& folder) {
  fs::path candidate = folder / kKeptManifestFileName;
  // Tries manifest.corrupt.json, then manifest.corrupt-2.json, -3 and so on, up to the first name
  // not in use.
  for (int n = 2; fs::exists(candidate); ++n) candidate = folder / ("manifest.corrupt-" + std::to_string(n) + ".json");
  return candidate;
}

}  // namespace

LoadedBatch recoverBatch(const fs::path& workingFolder, const std::string& batchId, const BatchCheck& check) {
  if (check.damage == BatchDamage::LinkToAnother) throw DamagedBatchError(batchId, check);
  const fs::path folder = batchFolder(workingFolder, batchId);
  if (check.manifest) {
    BatchManifest manifest = *check.manifest;
    // A copied folder's manifest keeps its content but takes the folder's id, so the folder
    // becomes a batch of its own.
    manifest.id = batchId;
    return withPages(folder, std::move(manifest));
  }
  // An empty manifest makes withPages label records without a provider "unknown". Those are
  // relabelled below once the rebuilt manifest has a provider.
  LoadedBatch batch = withPages(folder, BatchManifest{});
  batch.manifest = rebuiltManifest(batchId, batch.transcriptions);
  for (TranscriptionRecord& record : batch.transcriptions) {
    if (record.provider == "unknown" && !batch.manifest.provider.empty()) record.provider = batch.manifest.provider;
  }
  return batch;
}

std::optional<RepairResult> repairBatch(const fs::path& workingFolder, const std::string& batchId) {
  const fs::path folder = batchFolder(workingFolder, batchId);
  auto check = checkBatch(workingFolder, batchId);
  if (!check) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
  if (check->damage == BatchDamage::None) return std::nullopt;
  if (check->damage == BatchDamage::LinkToAnother) throw DamagedBatchError(batchId, *check);
  const auto runLock = tryLockBatchRun(folder);
  // Tried before the manifest lock is awaited, so a running batch is refused at once instead of
  // waiting.
  if (!runLock) throw util::Error(util::ErrorKind::Invalid, runningRefusal(batchId, "repaired"));
  removeHalfWrittenSaves(folder, *runLock);
  // Taken after half-written saves are cleared and held until return, so the second check and the
  // write see one state.
  const auto manifestLock = lockBatchManifest(folder);
  check = checkBatch(workingFolder, batchId);  // as it stands now that nobody else writes
  if (!check || check->damage == BatchDamage::None) return std::nullopt;
  RepairResult result;
  result.repaired = check->damage;
  // Only a copy has a former id: the batch its manifest named.
  result.formerId = check->damage == BatchDamage::ManifestOfAnother ? check->otherBatch : std::nullopt;
  if (check->damage == BatchDamage::ManifestUnreadable) {
    const fs::path kept = keptManifestPath(folder);
    std::error_code error;
    // Renamed before the rewrite so the unreadable bytes survive beside the new manifest; if the
    // rename fails, nothing has been written yet.
    fs::rename(folder / kManifestFileName, kept, error);
    if (error) throw util::Error(util::ErrorKind::Io, "Could not keep the damaged manifest.json: " + error.message());
    result.keptManifest = kept.filename().string();
  }
  result.manifest = recoverBatch(workingFolder, batchId, *check).manifest;
  result.manifest.updatedAt = nowIso();
  writeManifest(workingFolder, result.manifest);
  return result;
}

}  // namespace quillmark::storage
