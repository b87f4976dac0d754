#pragma once
// The records of a batch sent as provider batch jobs: the manifest's `remote` part with its
// jobs, and one staging record per sent page (remote/p{N}.json in the batch folder), which
// says what the page was so its result can be saved when it comes back. Unknown keys are kept
// in `extra`, so a record written by a newer version survives a read-modify-write.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::jobs {

using Json = nlohmann::ordered_json;

struct RemoteJob {
  std::string provider;  // "anthropic" or "google"
  // Anthropic: the message batch id; Google: the batch operation's name. Empty while the job
  // is being submitted: the record is written before the job leaves, so a crash in between
  // leaves a job the import knows was never confirmed, never one nobody knows about.
  std::string id;
  std::string model;
  int requestCount = 0;
  std::string submittedAt;
  std::optional<std::string> inputFile;  // Google: the uploaded input file's name
  bool imported = false;
  Json extra = Json::object();

  bool confirmed() const { return !id.empty(); }
};

struct RemoteBatchInfo {
  std::string provider;
  std::string model;  // the primary model
  std::vector<std::string> versionModels;
  int requestCount = 0;  // requests sent so far, all jobs together
  std::vector<RemoteJob> jobs;
  std::string submittedAt;
  Json extra = Json::object();
};

struct RemoteStagingRecord {
  std::string customId;  // "p{N}"
  std::string fileId;    // the page id
  std::string fileName;
  std::string originalFileId;
  std::optional<int> pageNumber;
  std::optional<std::string> parentFileName;
  std::string sourceFileName;
  std::optional<long long> sourceFileSize;
  std::optional<long long> sourceLastModified;
  std::optional<std::string> thumbnail;  // 200-pixel JPEG data URL of the sent image
  std::optional<Json> edits;
  std::optional<std::string> error;  // after an import that had no result for the page
  Json extra = Json::object();
};

// Conversions throw util::Error (Format) naming the key when a known key has the wrong type.
void to_json(Json& json, const RemoteJob& job);
void from_json(const Json& json, RemoteJob& job);
void to_json(Json& json, const RemoteBatchInfo& info);
void from_json(const Json& json, RemoteBatchInfo& info);
void to_json(Json& json, const RemoteStagingRecord& record);
void from_json(const Json& json, RemoteStagingRecord& record);

// batches/{id}/remote/{customId}.json. The id is checked as a request id first.
std::filesystem::path stagingFile(const std::filesystem::path& batchFolder, const std::string& customId);
// Throws util::Error (Io).
void writeStagingRecord(const std::filesystem::path& batchFolder, const RemoteStagingRecord& record);
// std::nullopt when missing or unreadable.
std::optional<RemoteStagingRecord> readStagingRecord(const std::filesystem::path& batchFolder,
                                                     const std::string& customId);
// Every readable staging record of the batch, in no particular order.
std::vector<RemoteStagingRecord> loadStagingRecords(const std::filesystem::path& batchFolder);

}  // namespace quillmark::jobs
