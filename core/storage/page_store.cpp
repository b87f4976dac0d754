/*
 * Reads and writes a batch's page records and finds the image edits that apply to a page. Access
 * to one page goes through transcriptionFile, which checks the id. saveEditedTranscription and
 * editsForPage take that page's lock so they cannot interleave with another save of the same page.
 * An unreadable record is logged and treated as absent.
 */
#include "core/storage/page_store.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/damaged_records.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

namespace quillmark::storage {
namespace {

// The image-edits record of a page sent as it was.
Json defaultEdits() {
  // Every adjustment is neutral, which is what a page sent unchanged had.
  return Json{{"rotation", 0}, {"deskewAngle", 0},    {"brightness", 0},   {"contrast", 0},
              {"grayscale", false}, {"sharpen", 0}, {"localContrast", 0}};
}

// A line-box record's frame (rotation, deskew, crop) laid over the default edits.
std::optional<Json> editsFromFrame(const std::optional<Json>& positions) {
  if (!positions || !positions->is_object()) return std::nullopt;
  const auto frame = positions->find("frame");
  if (frame == positions->end() || !frame->is_object()) return std::nullopt;
  Json edits = defaultEdits();
  // Only these three keys come from the frame. Brightness, contrast and the rest stay at their
  // defaults.
  for (const char* key : {"rotation", "deskewAngle", "crop"}) {
    if (frame->contains(key)) edits[key] = (*frame)[key];
  }
  return edits;
}

template <typename Record>
std::optional<Record> readRecordFile(const std::filesystem::path& file) {
  try {
    const auto json = platform::readJsonFile(file);
    // A missing file is std::nullopt without a log line.
    if (!json) return std::nullopt;
    return json->get<Record>();
  } catch (const util::Error& error) {
    // A parse failure is logged and also read as std::nullopt, so callers see it the same as a
    // missing file.
    util::logError("Error reading " + file.filename().string() + ": " + error.what());
    return std::nullopt;
  }
}

}  // namespace

platform::FileLock lockPage(const std::filesystem::path& batchFolder, const std::string& pageId) {
  return lockBatchPage(batchFolder, pageId);
}

std::optional<TranscriptionRecord> readTranscription(const std::filesystem::path& batchFolder,
                                                     const std::string& pageId) {
  return readRecordFile<TranscriptionRecord>(transcriptionFile(batchFolder, pageId));
}

void writeTranscription(const std::filesystem::path& batchFolder, const std::string& pageId,
                        const TranscriptionRecord& record) {
  platform::writeJsonFile(transcriptionFile(batchFolder, pageId), Json(record));
}

std::vector<TranscriptionRecord> loadTranscriptions(const std::filesystem::path& batchFolder) {
  std::vector<TranscriptionRecord> records;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / kTranscriptionsFolderName, error)) {
    // Kept damaged copies are skipped, and as in keepDamagedRecords a record without a fileId
    // takes its file's name.
    if (entry.path().extension() != kJsonExtension || isKeptDamagedRecord(entry.path())) continue;
    auto record = readRecordFile<TranscriptionRecord>(entry.path());
    if (!record) continue;
    if (record->fileId.empty()) record->fileId = entry.path().stem().string();
    records.push_back(std::move(*record));
  }
  return records;
}

TranscriptionRecord saveEditedTranscription(const std::filesystem::path& batchFolder, const std::string& pageId,
                                            const std::string& text, const std::optional<Json>& positions) {
  // Checked first, so a missing batch reports "Batch … not found" rather than a missing
  // transcription.
  if (!std::filesystem::is_directory(batchFolder)) {
    throw util::Error(util::ErrorKind::Invalid, "Batch " + batchFolder.filename().string() + " not found");
  }
  // The lock spans the read, the change and the write, so a concurrent save of this page cannot be
  // lost in between.
  const auto lock = lockPage(batchFolder, pageId);
  auto record = readTranscription(batchFolder, pageId);
  if (!record) throw util::Error(util::ErrorKind::Invalid, "Transcription " + pageId + " not found");
  record->transcription = text;
  // Absent positions keep the stored ones, while editedAt is refreshed on every save.
  if (positions) record->positions = positions;
  record->editedAt = nowIso();
  writeTranscription(batchFolder, pageId, *record);
  return *record;
}

std::optional<Json> findPageEdits(const std::filesystem::path& batchFolder, const std::vector<ManifestFile>& files,
                                  const std::optional<TranscriptionRecord>& record, const std::string& pageId,
                                  bool searchVersions) {
  // The first source found wins, in this order: the record's own edits, the manifest file's edits,
  // the record's frame, then the versions.
  if (record && record->edits) return record->edits;
  for (const ManifestFile& file : files) {
    if (file.id == pageId && file.edits) return file.edits;
  }
  if (record) {
    if (auto edits = editsFromFrame(record->positions)) return edits;
  }
  if (!searchVersions) return std::nullopt;
  // Versions are taken in listVersions order, each giving its explicit edits before its frame.
  for (const VersionRecord& version : listVersions(batchFolder, pageId)) {
    if (version.edits) return version.edits;
    if (auto edits = editsFromFrame(version.positions)) return edits;
  }
  return std::nullopt;
}

std::optional<Json> editsForPage(const std::filesystem::path& batchFolder, const std::vector<ManifestFile>& files,
                                 const std::string& pageId) {
  // The record is read under the page lock, so no save of this page can run during the read.
  const auto lock = lockPage(batchFolder, pageId);
  return findPageEdits(batchFolder, files, readTranscription(batchFolder, pageId), pageId);
}

}  // namespace quillmark::storage
