#pragma once
// library/remote-cleanups.json in the working folder: the records of every library batch
// clean-up sent as provider jobs, a JSON array. Every change is one read-modify-write under
// the named lock "quillmark-remote-cleanups", shared by every window and by quillmark-cli, so
// a window sending one batch and a window collecting another never write over each other's
// jobs. The locks of sending and collecting are named here too.

#include "core/cleanup/batch_record.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillmark::cleanup {

inline constexpr const char* kRemoteCleanupsFileName = "remote-cleanups.json";
inline constexpr const char* kRemoteCleanupsLockName = "quillmark-remote-cleanups";
// Held by whoever collects results, taken only when free: one collector at a time.
inline constexpr const char* kCleanupImportLockName = "quillmark-cleanup-import";

// "quillmark-send-cleanup-{record id}", held for the whole send: while it is held the send
// is alive, so a record still `uploading` without it was left by a sender that went away.
std::string cleanupSendLockName(const std::string& recordId);

std::filesystem::path remoteCleanupsFile(const std::filesystem::path& workingFolder);

// Every record, in the file's order; nothing when the file is missing. An entry that is not a
// readable record is left out (and kept in the file by updates). Throws util::Error (Io,
// Format) when the file cannot be read or is not a JSON array.
std::vector<RemoteCleanupRecord> loadRemoteCleanups(const std::filesystem::path& workingFolder);

using RecordsChange = std::function<void(std::vector<RemoteCleanupRecord>& records)>;

// Reads the records, lets `change` edit them and writes them back, all under the records
// lock; returns the records as written. Nothing is written when `change` throws. Throws
// util::Error as loading and writing do.
std::vector<RemoteCleanupRecord> updateRemoteCleanups(const std::filesystem::path& workingFolder,
                                                      const RecordsChange& change);

// The record with that id in `records`, or nullptr.
RemoteCleanupRecord* findRecord(std::vector<RemoteCleanupRecord>& records, const std::string& id);

}  // namespace quillmark::cleanup
