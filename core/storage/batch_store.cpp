/*
 * Creates, reads and rewrites a batch's manifest.json, and settles it when a run ends. Every
 * change to an existing manifest goes through changeManifest: it takes the manifest lock, reads
 * through readManifest, applies a callback and writes the result back. updateManifest,
 * saveRunManifest, renameBatch and finalizeBatch are each such a callback. finalizeBatch first
 * collects the page ids that have records and settles each file against them, because records are
 * written at once while the manifest is saved later.
 */
#include "core/storage/batch_store.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/batch_check.hpp"
#include "core/storage/batch_id.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/batch_status.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/page_texts.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::storage {
namespace {

// The error_code overload turns a failure into util::Error (Io) naming the folder, and a folder
// that already exists is not a failure. The batch folder itself is created along with its first
// subfolder.
void createFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not create " + folder.string() + ": " + error.message());
}

ManifestFile manifestFileFor(const NewBatchFile& file, const PageCounter& countPages) {
  ManifestFile entry;
  entry.id = file.id;
  entry.originalName = file.name;
  entry.type = file.type;
  entry.pageCount = file.pageCount;
  // A page count is looked up only for a PDF the queue gave none and only when a counter was
  // passed. A counter returning std::nullopt leaves the count unknown, so settleFile cannot check
  // that file page by page.
  if (file.type == "pdf" && !entry.pageCount && countPages) entry.pageCount = countPages(file);
  entry.edits = file.edits;
  return entry;
}

// Settles one file at the end of a run (see finalizeBatch).
void settleFile(ManifestFile& file, const std::set<std::string>& pageIds) {
  // A PDF with a known positive count is decided by its records alone, whatever its stored status.
  // For example, with pageCount 3 and records for pages 1 and 3, page 2 is missing, so the file
  // becomes "error".
  if (file.type == "pdf" && file.pageCount && *file.pageCount > 0) {
    if (missingPages(file, pageIds).empty()) {
      file.status = "completed";
      file.error.reset();
      return;
    }
    // Falls through so that the generic message is added only when no error is stored yet.
    file.status = "error";
  } else if (file.status == "pending" && file.type == "image" && pageIds.contains(file.id)) {
    // The manifest is saved every few seconds while the page records are written at once, so
    // a page finished just before the end may still read "pending" here.
    file.status = "completed";
    return;
  } else if (file.status == "pending") {
    file.status = "error";
  } else {
    return;
  }
  // An error the run already stored, for example from the provider, is kept. Only a missing one
  // gets the generic text.
  if (!file.error) file.error = kNotTranscribedError;
}

}  // namespace

// stats.total counts files, not pages. The folders are made before the manifest is written.
BatchManifest createBatch(const std::filesystem::path& workingFolder, const NewBatch& batch,
                          const PageCounter& countPages, std::chrono::system_clock::time_point now) {
  BatchManifest manifest;
  manifest.id = makeBatchId(now);
  const auto folder = batchFolder(workingFolder, manifest.id);
  createFolder(folder / kTranscriptionsFolderName);
  createFolder(folder / kExportsFolderName);
  for (const NewBatchFile& file : batch.files) manifest.files.push_back(manifestFileFor(file, countPages));
  manifest.name = batch.name.value_or(defaultBatchName(now));
  manifest.createdAt = manifest.updatedAt = formatIsoTime(now);
  manifest.provider = batch.provider;
  manifest.threadCount = batch.threadCount;
  manifest.stats.total = static_cast<int>(manifest.files.size());
  // This write is unlocked, which writeManifest allows only because no one else knows this batch
  // id yet.
  writeManifest(workingFolder, manifest);
  return manifest;
}

// checkBatch yields nothing for an absent batch. Any other damage throws instead of handing back a
// partial manifest.
std::optional<BatchManifest> readManifest(const std::filesystem::path& workingFolder, const std::string& batchId) {
  auto check = checkBatch(workingFolder, batchId);
  if (!check) return std::nullopt;
  if (check->damage != BatchDamage::None) throw DamagedBatchError(batchId, *check);
  return std::move(check->manifest);
}

void writeManifest(const std::filesystem::path& workingFolder, const BatchManifest& manifest) {
  platform::writeJsonFile(batchFolder(workingFolder, manifest.id) / kManifestFileName, Json(manifest));
}

std::optional<BatchManifest> changeManifest(const std::filesystem::path& workingFolder, const std::string& batchId,
                                            const std::function<void(BatchManifest&)>& change) {
  const auto folder = batchFolder(workingFolder, batchId);
  // A missing batch answers std::nullopt before any lock is taken.
  if (!std::filesystem::is_directory(folder)) return std::nullopt;
  // The lock lives until return, so the read, the change and the write form one step that no other
  // process can split.
  const auto lock = lockBatchManifest(folder);
  auto manifest = readManifest(workingFolder, batchId);
  if (!manifest) return std::nullopt;
  change(*manifest);
  manifest->id = batchId;  // the folder's name, whatever the change did
  writeManifest(workingFolder, *manifest);
  return manifest;
}

std::optional<BatchManifest> updateManifest(const std::filesystem::path& workingFolder, const std::string& batchId,
                                            const Json& changes) {
  // The merge works on the JSON form, so any top-level key can be replaced. A value of the wrong
  // shape makes get throw inside the callback, before the write, so the file on disk stays as it
  // was.
  return changeManifest(workingFolder, batchId, [&](BatchManifest& manifest) {
    Json merged = manifest;
    for (const auto& [key, value] : changes.items()) merged[key] = value;
    // This is set after the merge, so an "updatedAt" inside `changes` is overridden.
    merged["updatedAt"] = nowIso();
    manifest = merged.get<BatchManifest>();
  });
}

void saveRunManifest(const std::filesystem::path& workingFolder, const BatchManifest& run) {
  const auto saved = changeManifest(workingFolder, run.id, [&](BatchManifest& manifest) {
    std::string name = std::move(manifest.name);  // renamed meanwhile, perhaps from another window
    // Everything else comes from the run, including status, stats and updatedAt.
    manifest = run;
    manifest.name = std::move(name);
  });
  // changeManifest's std::nullopt is turned into an error here, because a run's progress has
  // nowhere to go without its batch.
  if (!saved) throw util::Error(util::ErrorKind::Invalid, "Batch " + run.id + " not found");
}

std::optional<BatchManifest> renameBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                         const std::string& name) {
  // A blank name is refused before anything is read or locked.
  if (util::isBlank(name)) {
    throw util::Error(util::ErrorKind::Invalid, "A batch name cannot be empty");
  }
  return updateManifest(workingFolder, batchId, Json{{"name", name}});
}

std::optional<BatchManifest> finalizeBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                           std::optional<double> totalCost) {
  // All records are scanned before the manifest lock is taken, so the scan does not hold the lock.
  // A record written after this point is not seen by the settling below.
  const auto pageIds = transcribedPageIds(batchFolder(workingFolder, batchId));
  return changeManifest(workingFolder, batchId, [&](BatchManifest& manifest) {
    int completed = 0;
    int failed = 0;
    for (ManifestFile& file : manifest.files) {
      settleFile(file, pageIds);
      // The bool adds 1 or 0 to the count.
      completed += file.status == "completed";
      failed += file.status == "error";
    }
    // One failed file marks the whole batch "error". A batch with no files ends "completed".
    manifest.status = failed > 0 ? "error" : "completed";
    manifest.stats.completed = completed;
    manifest.stats.failed = failed;
    // Milliseconds since the epoch of the system clock.
    manifest.stats.endTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    // A cost that is zero, negative or absent keeps the stored one.
    if (totalCost && *totalCost > 0) manifest.stats.totalCost = totalCost;
    manifest.updatedAt = nowIso();
  });
}

// The set drops duplicates, so two records naming the same page give one id.
std::set<std::string> transcribedPageIds(const std::filesystem::path& batchFolder) {
  std::set<std::string> pageIds;
  forEachPageText(batchFolder, [&](TranscriptionRecord&& record) { pageIds.insert(std::move(record.fileId)); });
  return pageIds;
}

}  // namespace quillmark::storage
