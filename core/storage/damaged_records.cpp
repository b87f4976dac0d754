/*
 * Sorts a batch's page records into readable ones and damaged ones, and renames each damaged file
 * to a kept name that never overwrites another. keepDamagedRecords first lists the candidate .json
 * files, leaving out earlier kept copies, then reads each one once through readRecord. A record
 * that fails to parse is renamed to the name keptPath finds. A file that vanished between listing
 * and reading is skipped silently.
 */
#include "core/storage/damaged_records.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/records.hpp"
#include "core/util/error.hpp"

namespace quillmark::storage {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeptMark = ".corrupt";

// The record; else why it cannot be used in `reason`, left empty for a file gone meanwhile.
std::optional<TranscriptionRecord> readRecord(const fs::path& file, std::string& reason) {
  try {
    const auto json = platform::readJsonFile(file);
    // A file gone meanwhile reads as std::nullopt with `reason` still empty.
    if (!json) return std::nullopt;
    auto record = json->get<TranscriptionRecord>();
    // A record without its own fileId takes the file's name, so "p1.json" becomes page "p1".
    if (record.fileId.empty()) record.fileId = file.stem().string();
    return record;
  } catch (const util::Error& failure) {
    reason = failure.what();
    return std::nullopt;
  }
}

// Never replaces an earlier kept copy.
fs::path keptPath(const fs::path& file) {
  const std::string stem = file.stem().string();
  fs::path candidate = file.parent_path() / (stem + kKeptMark + kJsonExtension);
  // For example, if p1.corrupt.json exists it tries p1.corrupt-2.json, then -3, and so on until a
  // name is free.
  for (int n = 2; fs::exists(candidate); ++n) {
    candidate = file.parent_path() / (stem + kKeptMark + "-" + std::to_string(n) + kJsonExtension);
  }
  return candidate;
}

}  // namespace

bool isKeptDamagedRecord(const fs::path& file) {
  // For "p1.corrupt-2.json" the stem is "p1.corrupt-2", whose extension ".corrupt-2" starts with
  // the mark.
  return file.stem().extension().string().starts_with(kKeptMark);
}

CheckedRecords keepDamagedRecords(const fs::path& batchFolder) {
  CheckedRecords checked;
  // The names are collected first, so the renames below do not change the folder while it is being
  // iterated.
  std::vector<fs::path> files;
  std::error_code error;
  // A missing transcriptions folder sets `error` and yields no entries, giving an empty result.
  for (const auto& entry : fs::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    if (entry.path().extension() == kJsonExtension && !isKeptDamagedRecord(entry.path())) files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    std::string reason;
    if (auto record = readRecord(file, reason)) {
      checked.readable.push_back(std::move(*record));
      continue;
    }
    // An empty reason means the file disappeared, so there is nothing to keep.
    if (reason.empty()) continue;
    const fs::path target = keptPath(file);
    fs::rename(file, target, error);
    if (error) {
      throw util::Error(util::ErrorKind::Io,
                        "Could not keep the damaged page record " + file.filename().string() + ": " + error.message());
    }
    checked.kept.push_back({file.filename().string(), target.filename().string(), std::move(reason)});
  }
  return checked;
}

}  // namespace quillmark::storage
