/*
 * Reads and rewrites the record file. Reading parses the whole array, keeps every readable record,
 * and holds each unreadable entry aside unchanged. An update reads, edits and writes under one
 * named lock, so writers in other windows or processes cannot interleave. The unreadable entries
 * are written after the records, so nothing from the file is lost.
 */
#include "core/cleanup/batch_record_file.hpp"

#include "core/jobs/batch_locks.hpp"
#include "core/library/library_paths.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/platform/json_file.hpp"
#include "core/platform/named_lock.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::cleanup {
namespace {

struct RecordFile {
  std::vector<RemoteCleanupRecord> records;
  std::vector<RecordJson> unreadable;  // written back as they were
};

RecordFile readRecordFile(const std::filesystem::path& workingFolder) {
  RecordFile file;
  const std::filesystem::path path = remoteCleanupsFile(workingFolder);
  std::error_code missing;
  // A missing file, or one whose existence cannot be checked, reads as no records.
  if (!std::filesystem::exists(path, missing)) return file;
  std::string text;
  platform::readFileInto(path, text);
  // Parsed into std::map objects: a record's items may hold 100,000 request ids.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  // Parsing without exceptions turns malformed text into a discarded value, which is not an array.
  // Malformed text and a valid non-array therefore both end in this Format error.
  if (!json.is_array()) throw util::Error(util::ErrorKind::Format, path.string() + " is not a list of records");
  for (auto& entry : json) {
    try {
      file.records.push_back(readRemoteCleanupRecord(entry));
    } catch (const std::exception&) {
      // The entry is kept raw, and on the next update it moves to the end of the file after the
      // readable records.
      file.unreadable.emplace_back(entry);
    }
  }
  return file;
}

}  // namespace

std::string cleanupSendLockName(const std::string& recordId) { return jobs::sendLockName("cleanup-" + recordId); }

std::filesystem::path remoteCleanupsFile(const std::filesystem::path& workingFolder) {
  return workingFolder / library::kLibraryFolderName / kRemoteCleanupsFileName;
}

std::vector<RemoteCleanupRecord> loadRemoteCleanups(const std::filesystem::path& workingFolder) {
  return readRecordFile(workingFolder).records;
}

std::vector<RemoteCleanupRecord> updateRemoteCleanups(const std::filesystem::path& workingFolder,
                                                      const RecordsChange& change) {
  // The lock spans the read, the change and the write. If `change` throws, the guard releases the
  // lock before anything is written.
  const platform::NamedLockGuard lock = platform::NamedLocks::shared().acquire(kRemoteCleanupsLockName);
  RecordFile file = readRecordFile(workingFolder);
  change(file.records);
  RecordJson json = RecordJson::array();
  for (const auto& record : file.records) json.push_back(record);
  for (auto& entry : file.unreadable) json.push_back(std::move(entry));
  std::error_code ignored;  // a folder that cannot be made fails the write below, in its words
  std::filesystem::create_directories(remoteCleanupsFile(workingFolder).parent_path(), ignored);
  platform::writeJsonFile(remoteCleanupsFile(workingFolder), json);
  // The records are returned as edited, without the unreadable entries.
  return std::move(file.records);
}

RemoteCleanupRecord* findRecord(std::vector<RemoteCleanupRecord>& records, const std::string& id) {
  // The first record with a matching id is returned, so a duplicate id later in the file is never
  // found.
  const auto found = std::find_if(records.begin(), records.end(), [&](const auto& record) { return record.id == id; });
  return found == records.end() ? nullptr : &*found;
}

}  // namespace quillmark::cleanup
