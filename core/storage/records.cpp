#include "core/storage/records.hpp"

#include "core/storage/record_fields.hpp"

namespace quillmark::storage {

void to_json(Json& json, const ManifestFile& file) {
  json = Json{{"id", file.id}, {"originalName", file.originalName}, {"type", file.type}};
  putOptional(json, "pageCount", file.pageCount);
  putOptional(json, "edits", file.edits);
  json["status"] = file.status;
  putOptional(json, "error", file.error);
  putOptional(json, "transcriptionFile", file.transcriptionFile);
  putExtra(json, file.extra);
}

void from_json(const Json& json, ManifestFile& file) {
  FieldReader reader(json);
  reader.read("id", file.id);
  reader.read("originalName", file.originalName);
  reader.read("type", file.type);
  reader.read("pageCount", file.pageCount);
  reader.read("edits", file.edits);
  reader.read("status", file.status);
  reader.read("error", file.error);
  reader.read("transcriptionFile", file.transcriptionFile);
  file.extra = reader.rest();
}

void to_json(Json& json, const BatchStats& stats) {
  json = Json{{"total", stats.total}, {"completed", stats.completed}, {"failed", stats.failed}};
  putOptional(json, "endTime", stats.endTime);
  putOptional(json, "totalCost", stats.totalCost);
  putExtra(json, stats.extra);
}

void from_json(const Json& json, BatchStats& stats) {
  FieldReader reader(json);
  reader.read("total", stats.total);
  reader.read("completed", stats.completed);
  reader.read("failed", stats.failed);
  reader.read("endTime", stats.endTime);
  reader.read("totalCost", stats.totalCost);
  stats.extra = reader.rest();
}

void to_json(Json& json, const BatchManifest& manifest) {
  json = Json{{"id", manifest.id},
              {"name", manifest.name},
              {"createdAt", manifest.createdAt},
              {"updatedAt", manifest.updatedAt},
              {"status", manifest.status},
              {"provider", manifest.provider},
              {"threadCount", manifest.threadCount},
              {"files", manifest.files},
              {"stats", manifest.stats}};
  putOptional(json, "remote", manifest.remote);
  putExtra(json, manifest.extra);
}

void from_json(const Json& json, BatchManifest& manifest) {
  FieldReader reader(json);
  reader.read("id", manifest.id);
  reader.read("name", manifest.name);
  reader.read("createdAt", manifest.createdAt);
  reader.read("updatedAt", manifest.updatedAt);
  reader.read("status", manifest.status);
  reader.read("provider", manifest.provider);
  reader.read("threadCount", manifest.threadCount);
  reader.read("files", manifest.files);
  reader.read("stats", manifest.stats);
  reader.read("remote", manifest.remote);
  manifest.extra = reader.rest();
}

void to_json(Json& json, const TranscriptionRecord& record) {
  json = Json{{"fileId", record.fileId},
              {"fileName", record.fileName},
              {"transcription", record.transcription},
              {"model", record.model},
              {"provider", record.provider},
              {"timestamp", record.timestamp}};
  putOptional(json, "pageNumber", record.pageNumber);
  putOptional(json, "parentFileName", record.parentFileName);
  putOptional(json, "thumbnail", record.thumbnail);
  putOptional(json, "sourceFileName", record.sourceFileName);
  putOptional(json, "sourceFileSize", record.sourceFileSize);
  putOptional(json, "sourceLastModified", record.sourceLastModified);
  putOptional(json, "cost", record.cost);
  putOptional(json, "positions", record.positions);
  putOptional(json, "edits", record.edits);
  putOptional(json, "stoppedEarly", record.stoppedEarly);
  putOptional(json, "editedAt", record.editedAt);
  putExtra(json, record.extra);
}

void from_json(const Json& json, TranscriptionRecord& record) {
  FieldReader reader(json);
  reader.read("fileId", record.fileId);
  reader.read("fileName", record.fileName);
  reader.read("transcription", record.transcription);
  reader.read("model", record.model);
  reader.read("provider", record.provider);
  reader.read("timestamp", record.timestamp);
  reader.read("pageNumber", record.pageNumber);
  reader.read("parentFileName", record.parentFileName);
  reader.read("thumbnail", record.thumbnail);
  reader.read("sourceFileName", record.sourceFileName);
  reader.read("sourceFileSize", record.sourceFileSize);
  reader.read("sourceLastModified", record.sourceLastModified);
  reader.read("cost", record.cost);
  reader.read("positions", record.positions);
  reader.read("edits", record.edits);
  reader.read("stoppedEarly", record.stoppedEarly);
  reader.read("editedAt", record.editedAt);
  record.extra = reader.rest();
}

void to_json(Json& json, const VersionRecord& version) {
  json = Json{{"versionId", version.versionId},
              {"fileId", version.fileId},
              {"model", version.model},
              {"provider", version.provider},
              {"transcription", version.transcription},
              {"timestamp", version.timestamp}};
  putOptional(json, "cost", version.cost);
  putOptional(json, "positions", version.positions);
  putOptional(json, "stoppedEarly", version.stoppedEarly);
  putOptional(json, "edits", version.edits);
  putExtra(json, version.extra);
}

void from_json(const Json& json, VersionRecord& version) {
  FieldReader reader(json);
  reader.read("versionId", version.versionId);
  reader.read("fileId", version.fileId);
  reader.read("model", version.model);
  reader.read("provider", version.provider);
  reader.read("transcription", version.transcription);
  reader.read("timestamp", version.timestamp);
  reader.read("cost", version.cost);
  reader.read("positions", version.positions);
  reader.read("stoppedEarly", version.stoppedEarly);
  reader.read("edits", version.edits);
  version.extra = reader.rest();
}

void to_json(Json& json, const BatchSummary& summary) {
  json = Json{{"id", summary.id},
              {"name", summary.name},
              {"createdAt", summary.createdAt},
              {"status", summary.status},
              {"fileCount", summary.fileCount},
              {"completedCount", summary.completedCount},
              {"failedCount", summary.failedCount}};
  putOptional(json, "totalCost", summary.totalCost);
  putOptional(json, "remote", summary.remote);
}

}  // namespace quillmark::storage
