#pragma once
// A library batch clean-up sent as provider batch jobs (`RemoteCleanupRecord`): what was sent
// (every request id with the page or part it carries), the jobs, what came back so far, and the
// pages whose parts are not all back yet. One record per send, kept in the working folder's
// library/remote-cleanups.json (batch_record_file). Unknown keys are kept in `extra`, so a
// record written by a newer version survives a read-modify-write.

#include "core/jobs/remote_records.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::cleanup {

using RecordJson = nlohmann::ordered_json;

// What one request carries: a whole page, or part `part` (from 0) of `parts`.
struct CleanupItem {
  std::string docHash;
  int pageNumber = 0;
  std::optional<int> part;
  std::optional<int> parts;
  bool optional = false;  // a small part: a blank answer counts as empty text
};

// A page sent in parts whose parts are not all back: one slot per part, unset until answered
// (an optional part may be answered with empty text, which is not the same as no answer).
struct PartialPage {
  std::vector<std::optional<std::string>> replies;
  double cost = 0;
  bool failed = false;
};

struct RemoteCleanupRecord {
  std::string id;
  std::string libraryId;
  std::string label;
  std::string provider;  // "anthropic" or "google"
  std::string model;
  std::string mode = "text-image";
  std::string submittedAt;
  std::string updatedAt;
  std::optional<double> estimatedCostUsd;
  std::vector<jobs::RemoteJob> jobs;
  // Request number N of the id "c{N}" -> its item; written as {"c1": ..., "c2": ...}.
  std::map<long long, CleanupItem> items;
  int cleaned = 0;
  int failed = 0;
  double costUsd = 0;
  std::optional<int> pagesPlanned;
  bool uploading = false;
  bool stopped = false;
  std::optional<std::string> lastError;
  std::map<std::string, PartialPage> partial;  // "{docHash}:{pageNumber}"
  std::optional<std::string> finishedAt;
  // Pages whose clean-up was edited or made again after their job was sent, kept as they were.
  int keptNewer = 0;
  RecordJson extra = RecordJson::object();

  bool finished() const { return finishedAt.has_value(); }
  // Distinct pages among the items.
  int pagesSent() const;
};

// "c{N}", and N back from such an id (std::nullopt for any other id).
std::string cleanupRequestId(long long number);
std::optional<long long> cleanupRequestNumber(const std::string& id);

// "{docHash}:{pageNumber}"
std::string partialKey(const std::string& docHash, int pageNumber);

void to_json(RecordJson& json, const RemoteCleanupRecord& record);
// Throws util::Error (Format) naming the key when a known key has the wrong type.
void from_json(const RecordJson& json, RemoteCleanupRecord& record);
// The same from the record file as it is parsed (objects in std::map, fast with many ids).
// Throws util::Error (Format) or nlohmann::json::exception for a value that is not a record.
RemoteCleanupRecord readRemoteCleanupRecord(nlohmann::json entry);

}  // namespace quillmark::cleanup
