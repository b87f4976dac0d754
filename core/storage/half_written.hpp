#pragma once
// Saves a killed process left half-written in a batch folder: every record is written to
// ".{name}.{uuid}.tmp" beside it and renamed when complete (platform/atomic_file), so a kill
// mid-write leaves such a file behind. They are never read as records; removing them keeps
// the folder to what the batch holds.

#include "core/platform/file_lock.hpp"

#include <filesystem>

namespace quillmark::storage {

// Removes the batch's half-written page records and manifest. `runLock` is the batch's run
// lock, held by the caller, so no run is writing a fresh page meanwhile; each page record's
// leftover goes under that page's lock and the manifest's under the manifest lock, so a save
// still under way elsewhere (the editor's, an imported result) is waited for, never cut.
// Leftovers among the versions, whose page cannot be told from the name alone, go once an
// hour old (platform/stale_partials). Failures are ignored: a leftover harms nothing.
// Returns how many went.
int removeHalfWrittenSaves(const std::filesystem::path& batchFolder, const platform::FileLock& runLock);

}  // namespace quillmark::storage
