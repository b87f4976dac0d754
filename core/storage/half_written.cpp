/*
 * Clears the temporary files that interrupted saves leave in a batch folder. These are page
 * records in `transcriptions`, the manifest at the folder's top, and old ones in `versions`. Each
 * page or manifest leftover is removed while holding the lock its owner saves under, so a save
 * still writing that file finishes first.
 */
#include "core/storage/half_written.hpp"

#include "core/platform/atomic_file.hpp"
#include "core/platform/stale_partials.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <optional>
#include <string>

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;

// The page id of a half-written page record's file name.
std::optional<std::string> pageOfLeftover(const std::string& fileName) {
  // For example, a leftover whose target is "p1.json" gives page "p1". A target that is only
  // ".json", or that does not end in it, is not a page record.
  const auto target = platform::atomicTemporaryTarget(fileName);
  const std::string extension = kJsonExtension;
  if (!target || target->size() <= extension.size() || !target->ends_with(extension)) return std::nullopt;
  return target->substr(0, target->size() - extension.size());
}

// Removes `file` while holding the lock `lock` takes; a lock that cannot be had keeps the file.
template <typename TakeLock>
bool removeUnder(const TakeLock& lock, const fs::path& file) {
  try {
    // The lock is held across the remove. A lock that throws util::Error counts as nothing
    // removed.
    const platform::FileLock held = lock();
    std::error_code error;
    // This is true only when the file existed and is gone now, so the caller's count adds 1 or 0.
    return fs::remove(file, error);
  } catch (const util::Error&) {
    return false;
  }
}

}  // namespace

int removeHalfWrittenSaves(const fs::path& batchFolder, const platform::FileLock& /*runLock*/) {
  int removed = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    const auto pageId = pageOfLeftover(entry.path().filename().string());
    std::error_code typeError;
    // Non-temporary names and anything that is not a regular file are skipped.
    if (!pageId || !entry.is_regular_file(typeError)) continue;
    removed += removeUnder([&] { return lockBatchPage(batchFolder, *pageId); }, entry.path());
  }
  for (const auto& entry : fs::directory_iterator(batchFolder, error)) {
    // Only temporaries whose target is the manifest's name are taken from the batch folder's top.
    if (platform::atomicTemporaryTarget(entry.path().filename().string()) != kManifestFileName) continue;
    removed += removeUnder([&] { return lockBatchManifest(batchFolder); }, entry.path());
  }
  // Names in `versions` are only filtered to temporaries here. removeStalePartials decides which
  // are old enough to go.
  removed += platform::removeStalePartials(batchFolder / kVersionsFolderName, [](const std::string& name) {
    return platform::atomicTemporaryTarget(name).has_value();
  });
  return removed;
}

}  // namespace quillmark::storage
