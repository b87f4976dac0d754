/*
 * Stores extra model results of a page as separate version files and moves results between them
 * and the page's own record. listVersions reads the matching files newest first. keepReplacedText
 * uses it to save the current text as a version before setVersionAsPrimary overwrites it.
 * deleteVersion and setVersionAsPrimary take the page lock before reading the record and hold it
 * through the write, so a concurrent save is not lost.
 */
#include "core/storage/versions.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"
#include "core/util/uuid.hpp"

#include <algorithm>

namespace quillmark::storage {
namespace {

Clock::time_point timeOf(const std::string& timestamp) {
  // An empty or unparsable timestamp maps to the earliest time, so such versions sort last in
  // listVersions.
  return parseIsoTime(timestamp).value_or(Clock::time_point::min());
}

VersionRecord versionFromRecord(const TranscriptionRecord& record) {
  // A fresh random id gives each kept copy its own file; a record without a timestamp is stamped
  // with the current time.
  return VersionRecord{.versionId = util::randomUuid(),
                       .fileId = record.fileId,
                       .model = record.model,
                       .provider = record.provider,
                       .transcription = record.transcription,
                       .timestamp = record.timestamp.empty() ? nowIso() : record.timestamp,
                       .cost = record.cost,
                       .positions = record.positions,
                       .stoppedEarly = record.stoppedEarly,
                       .edits = record.edits};
}

// Keeps the text about to be replaced, unless a version already holds the same result.
void keepReplacedText(const std::filesystem::path& batchFolder, const TranscriptionRecord& record,
                      const VersionRecord& incoming) {
  // Nothing is kept for an empty page, or when the promoted text equals the current one.
  if (record.transcription.empty() || record.transcription == incoming.transcription) return;
  const auto versions = listVersions(batchFolder, record.fileId);
  // Matches on text and model only: the same text from a different model is still kept as its own
  // version.
  const bool alreadyKept = std::any_of(versions.begin(), versions.end(), [&](const VersionRecord& version) {
    return version.transcription == record.transcription && version.model == record.model;
  });
  if (!alreadyKept) saveVersion(batchFolder, versionFromRecord(record));
}

}  // namespace

void saveVersion(const std::filesystem::path& batchFolder, const VersionRecord& version) {
  const auto file = versionFile(batchFolder, version.fileId, version.versionId);
  std::error_code error;
  // A creation error is not checked here; only the write that follows reports failure.
  std::filesystem::create_directories(file.parent_path(), error);
  platform::writeJsonFile(file, Json(version));
}

std::vector<VersionRecord> listVersions(const std::filesystem::path& batchFolder, const std::string& pageId) {
  checkPageId(pageId);
  const std::string prefix = pageId + "_";
  std::vector<VersionRecord> versions;
  std::error_code error;
  // A missing versions folder sets `error` and yields no entries, so the result is an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / kVersionsFolderName, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(kJsonExtension)) continue;
    try {
      if (const auto json = platform::readJsonFile(entry.path())) versions.push_back(json->get<VersionRecord>());
    } catch (const util::Error& failure) {
      // An unreadable file is logged and skipped, so one damaged version does not hide the rest.
      util::logError("Error reading " + name + ": " + failure.what());
    }
  }
  // Versions with equal times keep their directory order, so the order of undated ones depends on
  // the filesystem.
  std::stable_sort(versions.begin(), versions.end(), [](const VersionRecord& a, const VersionRecord& b) {
    return timeOf(a.timestamp) > timeOf(b.timestamp);
  });
  return versions;
}

void deleteVersion(const std::filesystem::path& batchFolder, const std::string& pageId, const std::string& versionId,
                   const std::vector<ManifestFile>& files) {
  const auto file = versionFile(batchFolder, pageId, versionId);
  // Locked before reading, so no other save can change the record between this read and the write
  // below.
  const auto lock = lockPage(batchFolder, pageId);
  if (auto record = readTranscription(batchFolder, pageId)) {
    // Only when the record, its manifest file and its frame hold no edits does it search again
    // with versions included. Whatever it finds, such as the newest version's edits, is pinned
    // into the record before any version file disappears.
    if (!findPageEdits(batchFolder, files, record, pageId, false)) {
      if (auto edits = findPageEdits(batchFolder, files, std::nullopt, pageId)) {
        record->edits = edits;
        writeTranscription(batchFolder, pageId, *record);
      }
    }
  }
  // Removal comes after the record update, still under the lock; a file that is already gone
  // raises no error.
  std::error_code error;
  std::filesystem::remove(file, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not delete " + file.string() + ": " + error.message());
}

TranscriptionRecord setVersionAsPrimary(const std::filesystem::path& batchFolder,
                                        const std::vector<ManifestFile>& files, const TranscriptionRecord& current,
                                        const VersionRecord& version) {
  // Falls back to the version's page id when `current` has none, and checks the id before any lock
  // path is built from it.
  const std::string& pageId = current.fileId.empty() ? version.fileId : current.fileId;
  checkPageId(pageId);
  const auto lock = lockPage(batchFolder, pageId);
  // The stored record takes precedence over `current`, so fields saved after the caller read it
  // are kept.
  TranscriptionRecord record = readTranscription(batchFolder, pageId).value_or(current);
  record.fileId = pageId;
  // Must run before the fields below are overwritten, because it saves the record's present text,
  // model and edits as a version.
  keepReplacedText(batchFolder, record, version);
  // Edits found anywhere, versions included, are pinned into the record before its text changes.
  if (!record.edits) record.edits = findPageEdits(batchFolder, files, record, pageId);
  record.model = version.model;
  record.provider = version.provider;
  record.cost = version.cost;
  record.positions = version.positions;
  record.stoppedEarly = version.stoppedEarly;
  record.transcription = version.transcription;
  // Stamped with the time of promotion, not the version's own timestamp.
  record.timestamp = nowIso();
  writeTranscription(batchFolder, pageId, record);
  return record;
}

}  // namespace quillmark::storage
