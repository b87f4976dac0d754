#pragma once
// The locks of one batch, kept in a file inside the batch folder ("batch.lock"), so that every
// window and quillmark-cli process that can see the batch sees them, whichever user data folder
// it was started with, and a folder reached through a link shares the original's locks.
//
// - The run lock is held for a whole run or resume, and by deletion and repair while they
//   work: one of them at a time, and never while another holds it.
// - The manifest lock is held for each read-modify-write of manifest.json (a run's saves, a
//   rename, the final settling), so no change made by one writer is lost to another.
// - A page lock is held for each read-modify-write of one page record (the editor's saves, its
//   versions, an imported result); other pages stay free.

#include "core/platform/file_lock.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::storage {

inline constexpr const char* kBatchLockFileName = "batch.lock";

// Never waits: std::nullopt while another run, deletion or repair holds the batch. Throws
// util::Error (Io) when the lock file cannot be made (a folder that is gone or read-only).
std::optional<platform::FileLock> tryLockBatchRun(const std::filesystem::path& batchFolder);
// Whether a run, deletion or repair of the batch is under way in any process.
bool isBatchRunLocked(const std::filesystem::path& batchFolder);

// Waits for the holder, which keeps it only for one read and write. Throws util::Error (Io).
platform::FileLock lockBatchManifest(const std::filesystem::path& batchFolder);

// Waits for the holder, which keeps it only for one read and write. Throws util::Error (Io).
platform::FileLock lockBatchPage(const std::filesystem::path& batchFolder, const std::string& pageId);

}  // namespace quillmark::storage
