#pragma once
// The maintained model list: fetched as "models.json" from the configuration endpoint and kept
// in the app database's LocalStorage table, where it replaces the built-in list when its
// version is higher. The three-hourly schedule is the host's; this is one check.

#include "core/catalogue/catalogue_entry.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::platform {
class AppDatabase;
class HttpClient;
}  // namespace quillmark::platform

namespace quillmark::catalogue {

// LocalStorage keys; each value is JSON text (a list, a number, milliseconds since the epoch).
inline constexpr const char* kRemoteModelsKey = "remoteModels";
inline constexpr const char* kRemoteModelsVersionKey = "remoteModelsVersion";
inline constexpr const char* kLastModelsFetchKey = "lastModelsFetch";

// How often the host checks, and how long a check (or a failed one) holds off the next
// unforced check.
inline constexpr std::chrono::hours kModelsRefreshInterval{3};
inline constexpr std::chrono::minutes kModelsRefreshMinimumAge{30};
inline constexpr std::chrono::seconds kModelsFetchTimeout{30};

struct ModelsRefreshResult {
  bool success = false;
  bool updated = false;
  std::optional<double> version;  // the endpoint's, when it answered with a valid list
  std::string error;              // when not successful
};

// {success, version, updated} or {success: false, error}; version left out when unknown.
nlohmann::ordered_json modelsRefreshResultToJson(const ModelsRefreshResult& result);

// "3" for 3, "3.5" for 3.5: a version as the settings screen shows it after "v".
std::string modelsVersionText(double version);

struct RemoteModelsContext {
  platform::AppDatabase& database;
  platform::HttpClient& http;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  std::stop_token stop;
};

// One check. Unforced and the last fetch under 30 minutes old: success, not updated, nothing
// asked. Otherwise GET "{config endpoint}/models.json"; a list with a higher version than the
// stored one (or the first list) that holds at least one valid entry is stored with its
// version; every outcome, failures too, stores `lastModelsFetch` = now. Failures ("Server
// returned {status}", "Invalid models data format", transport and allow-list errors) are
// results, not exceptions; an unforced failure is also logged (util/log) as
// "[Quillmark] Remote models fetch failed: {message}". Throws util::CancelledError when `stop`
// fires and util::Error (Io) when the database fails.
ModelsRefreshResult refreshRemoteModels(bool forced, const RemoteModelsContext& context);

// What is stored: the valid entries of the remote list (empty when none), its version, and the
// time of the last check in milliseconds since the epoch. Throw util::Error (Io).
std::vector<CatalogueEntry> storedRemoteModels(platform::AppDatabase& database);
std::optional<double> storedRemoteModelsVersion(platform::AppDatabase& database);
std::optional<std::int64_t> lastModelsFetch(platform::AppDatabase& database);

// The list in use: the stored remote list when it holds entries, else the built-in one.
std::vector<CatalogueEntry> activeModels(platform::AppDatabase& database);

// Rebuilds the process's pricing index (modelPrices()) from a stored, non-empty remote list.
// Call once at start.
void loadStoredModelPrices(platform::AppDatabase& database);

}  // namespace quillmark::catalogue
