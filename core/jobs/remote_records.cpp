/*
 * Reads and writes the remote records of a batch. Each record type lists its keys once in an
 * eachField overload, and the shared readRecord and writeRecord walk that list, so both directions
 * of each JSON conversion use the same keys in the same order. Staging records live as one JSON
 * file per request id in the batch's remote folder, and their paths are built only from ids that
 * pass checkRequestId.
 */
#include "core/jobs/remote_records.hpp"

#include "core/jobs/request_ids.hpp"
#include "core/platform/json_file.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/record_fields.hpp"

namespace quillmark::jobs {

using storage::readRecord;
using storage::RecordOf;
using storage::writeRecord;

// Each record's keys, listed once in the order they are written and read. Keys unknown to a
// record travel in its `extra` and are written after these.

void eachField(RecordOf<RemoteJob> auto& job, auto&& field) {
  // Renaming a key here affects reading and writing at once. A record already on disk under the
  // old key would then carry it in extra instead of in the field.
  field("provider", job.provider);
  field("id", job.id);
  field("model", job.model);
  field("requestCount", job.requestCount);
  field("submittedAt", job.submittedAt);
  field("inputFile", job.inputFile);
  field("imported", job.imported);
}

void eachField(RecordOf<RemoteBatchInfo> auto& info, auto&& field) {
  field("provider", info.provider);
  field("model", info.model);
  field("versionModels", info.versionModels);
  field("requestCount", info.requestCount);
  field("jobs", info.jobs);
  field("submittedAt", info.submittedAt);
}

void eachField(RecordOf<RemoteStagingRecord> auto& record, auto&& field) {
  field("customId", record.customId);
  field("fileId", record.fileId);
  field("fileName", record.fileName);
  field("originalFileId", record.originalFileId);
  field("pageNumber", record.pageNumber);
  field("parentFileName", record.parentFileName);
  field("sourceFileName", record.sourceFileName);
  field("sourceFileSize", record.sourceFileSize);
  field("sourceLastModified", record.sourceLastModified);
  field("thumbnail", record.thumbnail);
  field("edits", record.edits);
  field("error", record.error);
}

// These overloads are in the same namespace as the record types, so nlohmann's Json(record) and
// get<T>() find them through argument-dependent lookup.
void to_json(Json& json, const RemoteJob& job) { writeRecord(json, job); }
void from_json(const Json& json, RemoteJob& job) { readRecord(json, job); }
void to_json(Json& json, const RemoteBatchInfo& info) { writeRecord(json, info); }
void from_json(const Json& json, RemoteBatchInfo& info) { readRecord(json, info); }
void to_json(Json& json, const RemoteStagingRecord& record) { writeRecord(json, record); }
void from_json(const Json& json, RemoteStagingRecord& record) { readRecord(json, record); }

std::filesystem::path stagingFile(const std::filesystem::path& batchFolder, const std::string& customId) {
  // The id is checked before it is joined to the path. An id such as "../x", one with a slash, or
  // an empty one throws instead of naming a file.
  checkRequestId(customId);
  // Example: customId "p7" gives the file p7 with the JSON extension, inside the remote folder of
  // the batch folder.
  return batchFolder / storage::kRemoteFolderName / (customId + storage::kJsonExtension);
}

void writeStagingRecord(const std::filesystem::path& batchFolder, const RemoteStagingRecord& record) {
  platform::writeJsonFile(stagingFile(batchFolder, record.customId), record);
}

std::optional<RemoteStagingRecord> readStagingRecord(const std::filesystem::path& batchFolder,
                                                     const std::string& customId) {
  // The try covers the id check in stagingFile, the file read and the conversion. Anything thrown
  // along the way, including a known key of the wrong type, gives nullopt.
  try {
    const std::optional<Json> json = platform::readJsonFile(stagingFile(batchFolder, customId));
    if (!json) return std::nullopt;
    return json->get<RemoteStagingRecord>();
  } catch (const std::exception&) {
    return std::nullopt;  // an unreadable record is a page with nothing to save it by
  }
}

std::vector<RemoteStagingRecord> loadStagingRecords(const std::filesystem::path& batchFolder) {
  std::vector<RemoteStagingRecord> records;
  std::error_code failure;
  // This is the error-code overload, so a missing remote folder yields no entries and an empty
  // list instead of throwing. The error itself is never examined.
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / storage::kRemoteFolderName, failure)) {
    if (entry.path().extension() != storage::kJsonExtension) continue;
    // The file stem is used as the custom id, so a file whose name fails checkRequestId is skipped
    // like an unreadable one.
    if (auto record = readStagingRecord(batchFolder, entry.path().stem().string())) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace quillmark::jobs
