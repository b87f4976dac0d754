#pragma once
// The JSON records of a batch on disk: the manifest with its files, one record per finished
// page, one per extra model result, and the row the batch list shows. Each record keeps the
// keys it does not know in `extra`, so a record written by a newer version survives a
// read-modify-write by this one.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::storage {

using Json = nlohmann::ordered_json;

struct ManifestFile {
  std::string id;
  std::string originalName;
  std::string type;  // "image" or "pdf"
  std::optional<int> pageCount;
  std::optional<Json> edits;
  std::string status = "pending";  // "pending", "completed", "error"
  std::optional<std::string> error;
  std::optional<std::string> transcriptionFile;
  Json extra = Json::object();
};

struct BatchStats {
  int total = 0;
  int completed = 0;
  int failed = 0;
  std::optional<long long> endTime;  // ms since the epoch
  std::optional<double> totalCost;
  Json extra = Json::object();
};

struct BatchManifest {
  std::string id;
  std::string name;
  std::string createdAt;
  std::string updatedAt;
  std::string status = "pending";  // "pending", "submitted", "completed", "error"
  std::string provider;
  int threadCount = 0;
  std::vector<ManifestFile> files;
  BatchStats stats;
  std::optional<Json> remote;
  Json extra = Json::object();
};

struct TranscriptionRecord {
  std::string fileId;
  std::string fileName;
  std::string transcription;
  std::string model;
  std::string provider;
  std::string timestamp;
  std::optional<int> pageNumber;
  std::optional<std::string> parentFileName;
  std::optional<std::string> thumbnail;
  std::optional<std::string> sourceFileName;
  std::optional<long long> sourceFileSize;
  std::optional<long long> sourceLastModified;
  std::optional<double> cost;
  std::optional<Json> positions;
  std::optional<Json> edits;
  std::optional<std::string> stoppedEarly;
  std::optional<std::string> editedAt;
  Json extra = Json::object();
};

struct VersionRecord {
  std::string versionId;
  std::string fileId;
  std::string model;
  std::string provider;
  std::string transcription;
  std::string timestamp;
  std::optional<double> cost;
  std::optional<Json> positions;
  std::optional<std::string> stoppedEarly;
  std::optional<Json> edits;
  Json extra = Json::object();
};

struct BatchSummary {
  std::string id;
  std::string name;
  std::string createdAt;
  std::string status;  // derived from the files on disk
  int fileCount = 0;
  int completedCount = 0;
  int failedCount = 0;
  std::optional<double> totalCost;
  std::optional<Json> remote;
};

// Conversions throw util::Error (Format) naming the key when a known key has the wrong type.
void to_json(Json& json, const ManifestFile& file);
void from_json(const Json& json, ManifestFile& file);
void to_json(Json& json, const BatchStats& stats);
void from_json(const Json& json, BatchStats& stats);
void to_json(Json& json, const BatchManifest& manifest);
void from_json(const Json& json, BatchManifest& manifest);
void to_json(Json& json, const TranscriptionRecord& record);
void from_json(const Json& json, TranscriptionRecord& record);
void to_json(Json& json, const VersionRecord& version);
void from_json(const Json& json, VersionRecord& version);
void to_json(Json& json, const BatchSummary& summary);

}  // namespace quillmark::storage
