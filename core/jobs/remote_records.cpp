#include "core/jobs/remote_records.hpp"

#include "core/jobs/request_ids.hpp"
#include "core/platform/json_file.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/record_fields.hpp"

namespace quillmark::jobs {
namespace {

using storage::FieldReader;
using storage::putExtra;
using storage::putOptional;

}  // namespace

void to_json(Json& json, const RemoteJob& job) {
  json = Json{{"provider", job.provider},
              {"id", job.id},
              {"model", job.model},
              {"requestCount", job.requestCount},
              {"submittedAt", job.submittedAt}};
  putOptional(json, "inputFile", job.inputFile);
  if (job.imported) json["imported"] = true;
  putExtra(json, job.extra);
}

void from_json(const Json& json, RemoteJob& job) {
  FieldReader reader(json);
  reader.read("provider", job.provider);
  reader.read("id", job.id);
  reader.read("model", job.model);
  reader.read("requestCount", job.requestCount);
  reader.read("submittedAt", job.submittedAt);
  reader.read("inputFile", job.inputFile);
  reader.read("imported", job.imported);
  job.extra = reader.rest();
}

void to_json(Json& json, const RemoteBatchInfo& info) {
  json = Json{{"provider", info.provider},
              {"model", info.model},
              {"versionModels", info.versionModels},
              {"requestCount", info.requestCount},
              {"jobs", info.jobs},
              {"submittedAt", info.submittedAt}};
  putExtra(json, info.extra);
}

void from_json(const Json& json, RemoteBatchInfo& info) {
  FieldReader reader(json);
  reader.read("provider", info.provider);
  reader.read("model", info.model);
  reader.read("versionModels", info.versionModels);
  reader.read("requestCount", info.requestCount);
  reader.read("jobs", info.jobs);
  reader.read("submittedAt", info.submittedAt);
  info.extra = reader.rest();
}

void to_json(Json& json, const RemoteStagingRecord& record) {
  json = Json{{"customId", record.customId},
              {"fileId", record.fileId},
              {"fileName", record.fileName},
              {"originalFileId", record.originalFileId}};
  putOptional(json, "pageNumber", record.pageNumber);
  putOptional(json, "parentFileName", record.parentFileName);
  json["sourceFileName"] = record.sourceFileName;
  putOptional(json, "sourceFileSize", record.sourceFileSize);
  putOptional(json, "sourceLastModified", record.sourceLastModified);
  putOptional(json, "thumbnail", record.thumbnail);
  putOptional(json, "edits", record.edits);
  putOptional(json, "error", record.error);
  putExtra(json, record.extra);
}

void from_json(const Json& json, RemoteStagingRecord& record) {
  FieldReader reader(json);
  reader.read("customId", record.customId);
  reader.read("fileId", record.fileId);
  reader.read("fileName", record.fileName);
  reader.read("originalFileId", record.originalFileId);
  reader.read("pageNumber", record.pageNumber);
  reader.read("parentFileName", record.parentFileName);
  reader.read("sourceFileName", record.sourceFileName);
  reader.read("sourceFileSize", record.sourceFileSize);
  reader.read("sourceLastModified", record.sourceLastModified);
  reader.read("thumbnail", record.thumbnail);
  reader.read("edits", record.edits);
  reader.read("error", record.error);
  record.extra = reader.rest();
}

std::filesystem::path stagingFile(const std::filesystem::path& batchFolder, const std::string& customId) {
  checkRequestId(customId);
  return batchFolder / storage::kRemoteFolderName / (customId + storage::kJsonExtension);
}

void writeStagingRecord(const std::filesystem::path& batchFolder, const RemoteStagingRecord& record) {
  platform::writeJsonFile(stagingFile(batchFolder, record.customId), record);
}

std::optional<RemoteStagingRecord> readStagingRecord(const std::filesystem::path& batchFolder,
                                                     const std::string& customId) {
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
  for (const auto& entry : std::filesystem::directory_iterator(batchFolder / storage::kRemoteFolderName, failure)) {
    if (entry.path().extension() != storage::kJsonExtension) continue;
    if (auto record = readStagingRecord(batchFolder, entry.path().stem().string())) records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace quillmark::jobs
