#include "core/results/stale_partials.hpp"

#include <array>
#include <string_view>

namespace quillmark::results {
namespace {

namespace fs = std::filesystem;

// The extensions of the files exports produce.
constexpr std::array<std::string_view, 4> kExportExtensions = {".pdf", ".csv", ".txt", ".zip"};

bool isOurPartial(const fs::path& file) {
  if (file.extension() != kPartialSuffix) return false;
  const std::string extension = file.stem().extension().string();
  for (const std::string_view ours : kExportExtensions) {
    if (extension == ours) return true;
  }
  return false;
}

}  // namespace

int removeStalePartials(const fs::path& folder, fs::file_time_type now) {
  int removed = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::error_code entryError;
    if (!entry.is_regular_file(entryError) || !isOurPartial(entry.path())) continue;
    const auto written = entry.last_write_time(entryError);
    if (entryError || now - written < kStalePartialAge) continue;
    removed += fs::remove(entry.path(), entryError) ? 1 : 0;
  }
  return removed;
}

}  // namespace quillmark::results
