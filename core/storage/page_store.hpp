#pragma once
// The page records of one batch folder. A run writes a fresh page without a lock (nobody else
// knows the page yet); every read-modify-write of an existing page goes through the page lock,
// held in the batch folder's lock file (storage/batch_lock), so every window and quillmark-cli
// process that sees the batch sees it, and a batch of the same name in another working folder
// does not.

#include "core/platform/file_lock.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::storage {

platform::FileLock lockPage(const std::filesystem::path& batchFolder, const std::string& pageId);

// std::nullopt when missing or unreadable (logged through util/log).
std::optional<TranscriptionRecord> readTranscription(const std::filesystem::path& batchFolder,
                                                     const std::string& pageId);
// Unlocked: for a page the caller alone knows about, or a caller already holding its lock.
// Throws util::Error (Io).
void writeTranscription(const std::filesystem::path& batchFolder, const std::string& pageId,
                        const TranscriptionRecord& record);

// Every readable record of `transcriptions`, in no particular order.
std::vector<TranscriptionRecord> loadTranscriptions(const std::filesystem::path& batchFolder);

// The editor's save, under the page lock: new text, new positions when given, `editedAt` now.
// Throws util::Error (Invalid) "Batch {id} not found" / "Transcription {page id} not found".
TranscriptionRecord saveEditedTranscription(const std::filesystem::path& batchFolder, const std::string& pageId,
                                            const std::string& text,
                                            const std::optional<Json>& positions = std::nullopt);

// The image edits a page was made with, under the page lock: the record's, the manifest
// file's, the record's frame, then the newest version's edits or frame. std::nullopt when none.
std::optional<Json> editsForPage(const std::filesystem::path& batchFolder, const std::vector<ManifestFile>& files,
                                 const std::string& pageId);

// The same search for a caller already holding the page lock; `record` may be absent.
std::optional<Json> findPageEdits(const std::filesystem::path& batchFolder, const std::vector<ManifestFile>& files,
                                  const std::optional<TranscriptionRecord>& record, const std::string& pageId,
                                  bool searchVersions = true);

}  // namespace quillmark::storage
