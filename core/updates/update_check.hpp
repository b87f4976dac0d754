#pragma once
// One automatic update check: at most hourly across windows and restarts (the time of the
// last check is kept in the app database's LocalStorage table, shared by every window), then
// the description from the update host, offered only when its version is newer than ours.
// The page decides when to ask (8 s after it starts, not during a run); this is the asking.

#include "core/updates/update_description.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::platform {
class AppDatabase;
class HttpClient;
}  // namespace quillmark::platform

namespace quillmark::updates {

// Milliseconds since the epoch as decimal text.
inline constexpr const char* kLastUpdateCheckKey = "qm-last-update-check";
inline constexpr std::chrono::milliseconds kUpdateCheckInterval{3'600'000};
inline constexpr std::chrono::seconds kUpdateCheckTimeout{30};
inline constexpr const char* kUpdateDescriptionPath = "/quillmark/latest.json";

struct UpdateOffer {
  UpdateDescription description;
  std::string currentVersion;

  // {version, currentVersion, date, body}: what the page shows.
  nlohmann::ordered_json toJson() const;
};

struct UpdateCheckContext {
  platform::AppDatabase& database;
  platform::HttpClient& http;
  std::string runningVersion;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  std::stop_token stop;
};

// False when the stored time of the last check is a number under an hour in the past; a
// missing or unreadable value does not hold the check back.
bool updateCheckDue(platform::AppDatabase& database, std::chrono::system_clock::time_point now);

// Stores `now` as the last check. A database failure is ignored: it only allows one more check.
void recordUpdateCheck(platform::AppDatabase& database, std::chrono::system_clock::time_point now);

// Asks the update host. nullopt when the description is not valid JSON or its version is not
// newer than the running one. Throws util::Error (Provider) when the host cannot be reached or
// answers another status than 200, util::CancelledError when `stop` fires.
std::optional<UpdateOffer> fetchUpdateOffer(const UpdateCheckContext& context);

// The automatic check: nothing when not due; else records the time, then fetchUpdateOffer.
std::optional<UpdateOffer> checkForUpdateWhenDue(const UpdateCheckContext& context);

}  // namespace quillmark::updates
