#include "core/storage/damaged_records.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/records.hpp"
#include "core/util/error.hpp"

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeptMark = ".corrupt";

// Why the record cannot be used, or empty when it can.
std::string unreadableReason(const fs::path& file) {
  try {
    const auto json = platform::readJsonFile(file);
    if (json) (void)json->get<TranscriptionRecord>();
    return {};
  } catch (const util::Error& failure) {
    return failure.what();
  }
}

// Never replaces an earlier kept copy.
fs::path keptPath(const fs::path& file) {
  const std::string stem = file.stem().string();
  fs::path candidate = file.parent_path() / (stem + kKeptMark + kJsonExtension);
  for (int n = 2; fs::exists(candidate); ++n) {
    candidate = file.parent_path() / (stem + kKeptMark + "-" + std::to_string(n) + kJsonExtension);
  }
  return candidate;
}

}  // namespace

bool isKeptDamagedRecord(const fs::path& file) {
  return file.stem().extension().string().starts_with(kKeptMark);
}

std::vector<KeptRecord> keepDamagedRecords(const fs::path& batchFolder) {
  std::vector<KeptRecord> kept;
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    if (entry.path().extension() == kJsonExtension && !isKeptDamagedRecord(entry.path())) files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    std::string reason = unreadableReason(file);
    if (reason.empty()) continue;
    const fs::path target = keptPath(file);
    fs::rename(file, target, error);
    if (error) {
      throw util::Error(util::ErrorKind::Io,
                        "Could not keep the damaged page record " + file.filename().string() + ": " + error.message());
    }
    kept.push_back({file.filename().string(), target.filename().string(), std::move(reason)});
  }
  return kept;
}

}  // namespace quillmark::storage
