/*
 * Gives each batch record its JSON conversions by listing its keys once, in an eachField overload,
 * and handing that list to the shared writer and reader of record_fields. Writing passes a const
 * record and a FieldWriter. Reading passes a mutable record and a lambda that calls
 * FieldReader::read. One list therefore fixes the key names, their write order, and which stored
 * keys end up in `extra`.
 */
#include "core/storage/records.hpp"

#include "core/storage/record_fields.hpp"

namespace quillmark::storage {

// Each record's keys, listed once in the order they are written and read. Keys unknown to a
// record travel in its `extra` and are written after these.

void eachField(RecordOf<ManifestFile> auto& file, auto&& field) {
  // The order of these calls is the key order of the written object, because Json is an
  // ordered_json and writeFields inserts keys one after another.
  field("id", file.id);
  field("originalName", file.originalName);
  field("type", file.type);
  field("pageCount", file.pageCount);
  field("edits", file.edits);
  field("status", file.status);
  field("error", file.error);
  field("transcriptionFile", file.transcriptionFile);
}

// Also written nested under the manifest's "stats" key, through the to_json overload below.
void eachField(RecordOf<BatchStats> auto& stats, auto&& field) {
  field("total", stats.total);
  field("completed", stats.completed);
  field("failed", stats.failed);
  field("endTime", stats.endTime);
  field("totalCost", stats.totalCost);
}

// `files` and `stats` convert through the ManifestFile and BatchStats overloads, so each nested
// file and the stats object keep their own unknown keys in their own `extra`.
void eachField(RecordOf<BatchManifest> auto& manifest, auto&& field) {
  field("id", manifest.id);
  field("name", manifest.name);
  field("createdAt", manifest.createdAt);
  field("updatedAt", manifest.updatedAt);
  field("status", manifest.status);
  field("provider", manifest.provider);
  field("threadCount", manifest.threadCount);
  field("files", manifest.files);
  field("stats", manifest.stats);
  field("remote", manifest.remote);
}

// Renaming a key here changes the stored format: a record holding the old key would read it into
// `extra` and leave this field at its default.
void eachField(RecordOf<TranscriptionRecord> auto& record, auto&& field) {
  field("fileId", record.fileId);
  field("fileName", record.fileName);
  field("transcription", record.transcription);
  field("model", record.model);
  field("provider", record.provider);
  field("timestamp", record.timestamp);
  field("pageNumber", record.pageNumber);
  field("parentFileName", record.parentFileName);
  field("thumbnail", record.thumbnail);
  field("sourceFileName", record.sourceFileName);
  field("sourceFileSize", record.sourceFileSize);
  field("sourceLastModified", record.sourceLastModified);
  field("cost", record.cost);
  field("positions", record.positions);
  field("edits", record.edits);
  field("stoppedEarly", record.stoppedEarly);
  field("editedAt", record.editedAt);
}

// Carries the same result fields as a page record; versions.cpp copies them between the two types
// field by field, so a field added here is not carried across unless those copies change too.
void eachField(RecordOf<VersionRecord> auto& version, auto&& field) {
  field("versionId", version.versionId);
  field("fileId", version.fileId);
  field("model", version.model);
  field("provider", version.provider);
  field("transcription", version.transcription);
  field("timestamp", version.timestamp);
  field("cost", version.cost);
  field("positions", version.positions);
  field("stoppedEarly", version.stoppedEarly);
  field("edits", version.edits);
}

// BatchSummary has no `extra` member, so its list serves writing only.
void eachField(RecordOf<BatchSummary> auto& summary, auto&& field) {
  field("id", summary.id);
  field("name", summary.name);
  field("createdAt", summary.createdAt);
  field("status", summary.status);
  field("fileCount", summary.fileCount);
  field("completedCount", summary.completedCount);
  field("failedCount", summary.failedCount);
  field("totalCost", summary.totalCost);
  field("remote", summary.remote);
}


// Each line binds nlohmann's conversion hooks to writeRecord or readRecord. Reading throws
// util::Error (Format) when the value is not an object or a known key has the wrong type; a
// missing or null key leaves the field at its default.
void to_json(Json& json, const ManifestFile& file) { writeRecord(json, file); }
void from_json(const Json& json, ManifestFile& file) { readRecord(json, file); }
void to_json(Json& json, const BatchStats& stats) { writeRecord(json, stats); }
void from_json(const Json& json, BatchStats& stats) { readRecord(json, stats); }
void to_json(Json& json, const BatchManifest& manifest) { writeRecord(json, manifest); }
void from_json(const Json& json, BatchManifest& manifest) { readRecord(json, manifest); }
void to_json(Json& json, const TranscriptionRecord& record) { writeRecord(json, record); }
void from_json(const Json& json, TranscriptionRecord& record) { readRecord(json, record); }
void to_json(Json& json, const VersionRecord& version) { writeRecord(json, version); }
void from_json(const Json& json, VersionRecord& version) { readRecord(json, version); }
// Only to_json exists for the summary: with no `extra` to merge, writeFields stands in for
// writeRecord, and nothing reads a summary back.
void to_json(Json& json, const BatchSummary& summary) { writeFields(json, summary); }

}  // namespace quillmark::storage
