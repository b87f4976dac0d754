#pragma once
// A batch's manifest: creating a batch, reading and writing its manifest, and closing it at
// the end of a run. Every function takes the working folder and a batch id (checked with
// checkBatchId) and is safe to call from any thread or process: every change of an existing
// manifest is one read-modify-write under the batch's manifest lock (changeManifest), so a
// rename made while a run saves its progress is kept by both.

#include "core/storage/records.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillmark::storage {

inline constexpr const char* kNotTranscribedError = "Not transcribed before the run stopped";

// A queued document as the run hands it over.
struct NewBatchFile {
  std::string id;
  std::string name;
  std::string type;  // "image" or "pdf"
  std::optional<int> pageCount;
  std::optional<Json> edits;  // only when the document has edits
};

struct NewBatch {
  std::vector<NewBatchFile> files;
  std::string provider;
  int threadCount = 0;
  std::optional<std::string> name;  // the default name when absent
};

// Counts a PDF's pages when the queue did not know them; std::nullopt when counting failed.
using PageCounter = std::function<std::optional<int>(const NewBatchFile&)>;

// Creates the batch folder with `transcriptions` and `exports`, writes and returns the manifest.
// Throws util::Error (Io) when the folders or the manifest cannot be written.
BatchManifest createBatch(const std::filesystem::path& workingFolder, const NewBatch& batch,
                          const PageCounter& countPages = {},
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// std::nullopt when there is no such batch (checkBatch). Throws DamagedBatchError for a batch
// whose manifest is missing, unreadable or another batch's, or that is a link to another batch.
std::optional<BatchManifest> readManifest(const std::filesystem::path& workingFolder, const std::string& batchId);

// Writes `manifest` into the folder of `manifest.id`, unlocked: for a batch nobody else knows
// yet, or a caller holding the manifest lock. Throws util::Error (Io) on failure.
void writeManifest(const std::filesystem::path& workingFolder, const BatchManifest& manifest);

// Reads the manifest, lets `change` alter it and writes it back, all under the batch's manifest
// lock; the id stays the folder's name. std::nullopt when the batch is missing; throws as
// readManifest does, and util::Error (Io) when it cannot be written.
std::optional<BatchManifest> changeManifest(const std::filesystem::path& workingFolder, const std::string& batchId,
                                            const std::function<void(BatchManifest&)>& change);

// A running batch's progress (its files and counts) written over the manifest, keeping the name
// it has on disk, which a rename may have changed since the run began. Throws as changeManifest
// does, and util::Error (Invalid) when the batch is gone.
void saveRunManifest(const std::filesystem::path& workingFolder, const BatchManifest& run);

// Merges the top-level keys of `changes` into the manifest, refreshes `updatedAt` and writes it.
// std::nullopt when the batch is missing. Throws util::Error (Format) when the merged manifest
// no longer has the right shape.
std::optional<BatchManifest> updateManifest(const std::filesystem::path& workingFolder, const std::string& batchId,
                                            const Json& changes);

// Throws util::Error (Invalid) for a blank name.
std::optional<BatchManifest> renameBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                         const std::string& name);

// Settles every file's status at the end of a run, recounts the stats and marks the batch
// "completed" or "error". A total cost above 0 replaces the stored one. std::nullopt when the
// batch is missing.
std::optional<BatchManifest> finalizeBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                           std::optional<double> totalCost = std::nullopt);

// The page ids of the batch's transcription records. Each record is read without its pictures
// (page_texts), which are most of its bytes; an unreadable one is skipped.
std::set<std::string> transcribedPageIds(const std::filesystem::path& batchFolder);

}  // namespace quillmark::storage
