/*
 * Deletes leftover partial export files from a folder, leaving the scan and the deletion to
 * platform::removeStalePartials and deciding here which names count.
 */
#include "core/results/stale_partials.hpp"

#include <array>
#include <string_view>

namespace quillmark::results {
namespace {

namespace fs = std::filesystem;

// The extensions of the files exports produce.
constexpr std::array<std::string_view, 4> kExportExtensions = {".pdf", ".csv", ".txt", ".zip"};

// A name counts when its last extension is kPartialSuffix and the one before it is an export
// extension, as with "report.pdf" followed by the suffix.
bool isOurPartial(const std::string& name) {
  const fs::path file = name;
  if (file.extension() != kPartialSuffix) return false;
  const std::string extension = file.stem().extension().string();
  for (const std::string_view ours : kExportExtensions) {
    if (extension == ours) return true;
  }
  return false;
}

}  // namespace

int removeStalePartials(const fs::path& folder, fs::file_time_type now) {
  return platform::removeStalePartials(folder, isOurPartial, now);
}

}  // namespace quillmark::results
