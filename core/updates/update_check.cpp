/*
 * Decides whether an automatic update check is due, asks the update host for its description and
 * turns a newer version into an UpdateOffer. The time of the last check is stored as epoch
 * milliseconds in decimal text under kLastUpdateCheckKey in the LocalStorage table.
 * checkForUpdateWhenDue reads that value, writes the new time, then fetches, so the time is
 * recorded even when the request fails. Transport and status failures throw Provider errors, while
 * a description that does not parse or is not newer simply gives no offer.
 */
#include "core/updates/update_check.hpp"

#include "core/platform/app_database.hpp"
#include "core/platform/endpoints.hpp"
#include "core/platform/http_client.hpp"
#include "core/updates/app_version.hpp"
#include "core/util/error.hpp"

#include <charconv>
#include <cstdint>

namespace quillmark::updates {
namespace {

std::int64_t epochMilliseconds(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// Only the whole text counts as a number: empty text, a leading space or plus sign, or trailing
// characters give nullopt.
std::optional<std::int64_t> readMilliseconds(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// The description's notes go out as "body", and the running version goes with them so the page can
// show both.
nlohmann::ordered_json UpdateOffer::toJson() const {
  return {{"version", description.version},
          {"currentVersion", currentVersion},
          {"date", description.date},
          {"body", description.notes}};
}

bool updateCheckDue(platform::AppDatabase& database, std::chrono::system_clock::time_point now) {
  const auto stored = database.get(platform::KeyValueTable::LocalStorage, kLastUpdateCheckKey);
  // A value that is missing or cannot be read is treated as if no check was ever made.
  const auto last = stored ? readMilliseconds(*stored) : std::nullopt;
  if (!last) return true;
  // With the last check at 1,000,000 ms, a `now` of 4,600,000 gives 3,600,000, equal to the
  // interval, so the check is due, and 4,599,999 is not.
  return epochMilliseconds(now) - *last >= kUpdateCheckInterval.count();
}

void recordUpdateCheck(platform::AppDatabase& database, std::chrono::system_clock::time_point now) {
  try {
    database.set(platform::KeyValueTable::LocalStorage, kLastUpdateCheckKey,
                 std::to_string(epochMilliseconds(now)));
  } catch (const util::Error&) {
    // Not kept: the next start checks again, which is all it costs.
  }
}

std::optional<UpdateOffer> fetchUpdateOffer(const UpdateCheckContext& context) {
  platform::HttpRequest request;
  request.url = platform::serviceBaseUrl(platform::Service::Updates) + kUpdateDescriptionPath;
  request.timeout = kUpdateCheckTimeout;
  const platform::HttpResponse response = context.http.send(request, context.stop);
  // No response at all (a transport failure) is reported with the client's own message.
  if (!response.completed()) {
    throw util::Error(util::ErrorKind::Provider,
                      "Could not reach the update server: " + response.transportMessage);
  }
  if (response.status != 200) {
    throw util::Error(util::ErrorKind::Provider,
                      "The update server returned " + std::to_string(response.status));
  }
  auto description = parseUpdateDescription(response.body);
  // isNewerVersion is also false when either version cannot be read, so a running version that
  // does not parse never produces an offer.
  if (!description || !isNewerVersion(description->version, context.runningVersion)) return std::nullopt;
  return UpdateOffer{std::move(*description), context.runningVersion};
}

std::optional<UpdateOffer> checkForUpdateWhenDue(const UpdateCheckContext& context) {
  if (!updateCheckDue(context.database, context.now)) return std::nullopt;
  // Recorded before the fetch, so a failed or cancelled request still uses up this hour's check.
  recordUpdateCheck(context.database, context.now);
  return fetchUpdateOffer(context);
}

}  // namespace quillmark::updates
