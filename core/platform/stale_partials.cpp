/*
 * Sweeps one folder's top level, removing the files the caller's predicate claims once they have
 * gone unwritten long enough, and counts the removals.
 */
#include "core/platform/stale_partials.hpp"

namespace quillmark::platform {

namespace fs = std::filesystem;

int removeStalePartials(const fs::path& folder, const std::function<bool(const std::string&)>& ours,
                        fs::file_time_type now) {
  int removed = 0;
  std::error_code error;
  // A folder that cannot be opened gives an empty loop, so the count stays 0.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || !ours(entry.path().filename().string())) continue;
    const auto written = entry.last_write_time(entryError);
    // A file exactly kStalePartialAge old is removed: only younger ones are kept.
    if (entryError || now - written < kStalePartialAge) continue;
    removed += fs::remove(entry.path(), entryError) ? 1 : 0;
  }
  return removed;
}

}  // namespace quillmark::platform
