/*
 * Fetches the maintained model list, stores it in the app database when it is newer, and reads
 * back what is stored. refreshRemoteModels first checks the time of the last fetch.
 * fetchModelsList then downloads and validates the reply, and storeIfNewer compares versions and
 * writes the list, its version and the fetch time. Reads parse the stored JSON text and treat
 * missing or unparsable values as absent. activeModels and loadStoredModelPrices pass the stored
 * list to the pickers and the pricing index, with the built-in list as the fallback.
 */
#include "core/catalogue/remote_models.hpp"

#include "core/catalogue/built_in_models.hpp"
#include "core/catalogue/price_lookup.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/endpoints.hpp"
#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

#include <cmath>
#include <sstream>

namespace quillmark::catalogue {
namespace {

using platform::KeyValueTable;
using Json = nlohmann::json;

struct FetchedList {
  Json version;  // kept as sent, so 3 is stored as 3 and not 3.0
  std::vector<CatalogueEntry> models;
};

util::Error fetchFailure(const std::string& message) {
  return util::Error(util::ErrorKind::Provider, message);
}

FetchedList fetchModelsList(const RemoteModelsContext& context) {
  platform::HttpRequest request;
  request.url = platform::serviceBaseUrl(platform::Service::Config) + "/models.json";
  // The URL never changes between versions, so no-cache headers ask for a fresh copy rather than a
  // cached one.
  request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
  request.timeout = kModelsFetchTimeout;
  const platform::HttpResponse response = context.http.send(request, context.stop);
  // A request that got no response (a timeout, a connection failure or an allow-list refusal)
  // becomes a Provider error that carries the transport message.
  if (!response.completed()) throw fetchFailure(response.transportMessage);
  if (response.status < 200 || response.status > 299) {
    throw fetchFailure("Server returned " + std::to_string(response.status));
  }
  // The body is parsed without exceptions. Malformed text gives a discarded value, which fails the
  // is_object check and reports the same format error.
  const Json reply = Json::parse(response.body, nullptr, false);
  if (!reply.is_object() || !reply.contains("version") || !reply["version"].is_number() ||
      !reply.contains("models") || !reply["models"].is_array()) {
    throw fetchFailure("Invalid models data format");
  }
  // The models array can pass this check and still convert to no entries; storeIfNewer then
  // declines to store it.
  return {reply["version"], catalogueEntriesFromJson(reply["models"])};
}

std::optional<Json> storedJson(platform::AppDatabase& database, const char* key) {
  const auto text = database.get(KeyValueTable::LocalStorage, key);
  if (!text) return std::nullopt;
  Json value = Json::parse(*text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

void storeLastFetch(platform::AppDatabase& database, std::chrono::system_clock::time_point now) {
  // Stored as milliseconds since the epoch, so lastModelsFetch can read it back as an integer JSON
  // number.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  database.set(KeyValueTable::LocalStorage, kLastModelsFetchKey, std::to_string(ms));
}

bool checkedRecently(platform::AppDatabase& database, std::chrono::system_clock::time_point now) {
  const auto last = lastModelsFetch(database);
  if (!last) return false;
  const std::chrono::system_clock::time_point lastTime{std::chrono::milliseconds(*last)};
  // A last fetch 20 minutes ago counts as recent; one 30 or more minutes ago does not. A stored
  // time in the future also counts as recent, because the difference is negative.
  return now - lastTime < kModelsRefreshMinimumAge;
}

ModelsRefreshResult storeIfNewer(const FetchedList& list, const RemoteModelsContext& context) {
  ModelsRefreshResult result;
  result.success = true;
  // fetchModelsList has already checked that version is a number, so this conversion has a number
  // to read.
  result.version = list.version.get<double>();
  const auto storedVersion = storedRemoteModelsVersion(context.database);
  // Stores only when no version is stored yet or this one is strictly higher, and only when some
  // entries survived conversion. An equal version is left alone, and updated stays false.
  if ((!storedVersion || *result.version > *storedVersion) && !list.models.empty()) {
    context.database.set(KeyValueTable::LocalStorage, kRemoteModelsKey, catalogueEntriesToJson(list.models).dump());
    context.database.set(KeyValueTable::LocalStorage, kRemoteModelsVersionKey, list.version.dump());
    result.updated = true;
  }
  // Every answered check records the time, whether or not it stored anything, so the next unforced
  // check waits the minimum age.
  storeLastFetch(context.database, context.now);
  return result;
}

ModelsRefreshResult succeededUnchanged() {
  ModelsRefreshResult result;
  result.success = true;
  return result;
}

ModelsRefreshResult failed(const std::string& message) {
  ModelsRefreshResult result;
  result.error = message;
  return result;
}

void logFailure(const std::string& message) {
  util::logWarning(util::kAppTag, "Remote models fetch failed: " + message);
}

}  // namespace

nlohmann::ordered_json modelsRefreshResultToJson(const ModelsRefreshResult& result) {
  nlohmann::ordered_json json{{"success", result.success}};
  if (!result.success) {
    json["error"] = result.error;
    return json;
  }
  if (result.version) {
    const double version = *result.version;
    // Whole versions are written as integers: 3.0 appears as 3, and 3.5 stays 3.5.
    json["version"] = std::trunc(version) == version ? nlohmann::ordered_json(static_cast<long long>(version))
                                                     : nlohmann::ordered_json(version);
  }
  json["updated"] = result.updated;
  return json;
}

std::string modelsVersionText(double version) {
  std::ostringstream text;
  // Fifteen significant digits print 3.5 as "3.5" and 3 as "3", with no trailing zeros or binary
  // noise.
  text.precision(15);
  text << version;
  return text.str();
}

ModelsRefreshResult refreshRemoteModels(bool forced, const RemoteModelsContext& context) {
  // An unforced call within the minimum age returns success without touching the network or the
  // database contents.
  if (!forced && checkedRecently(context.database, context.now)) return succeededUnchanged();
  try {
    return storeIfNewer(fetchModelsList(context), context);
  } catch (const util::CancelledError&) {
    // Cancellation reaches the caller as an exception, not as a failed result.
    throw;
  } catch (const util::Error& error) {
    // Database errors (Io) also propagate. Only fetch and format failures become results.
    if (error.kind() == util::ErrorKind::Io) throw;
    // A failing endpoint is not asked again within the minimum age either.
    storeLastFetch(context.database, context.now);
    // Only unforced failures are logged; a forced one is reported through the returned result
    // alone.
    if (!forced) logFailure(error.what());
    return failed(error.what());
  }
}

std::vector<CatalogueEntry> storedRemoteModels(platform::AppDatabase& database) {
  const auto list = storedJson(database, kRemoteModelsKey);
  // No stored list, or text that does not parse, gives an empty list.
  return list ? catalogueEntriesFromJson(*list) : std::vector<CatalogueEntry>{};
}

std::optional<double> storedRemoteModelsVersion(platform::AppDatabase& database) {
  const auto version = storedJson(database, kRemoteModelsVersionKey);
  // A stored version that is not a JSON number is treated as absent, so the next fetched list is
  // stored whatever its version.
  if (!version || !version->is_number()) return std::nullopt;
  return version->get<double>();
}

std::optional<std::int64_t> lastModelsFetch(platform::AppDatabase& database) {
  const auto last = storedJson(database, kLastModelsFetchKey);
  if (!last || !last->is_number()) return std::nullopt;
  return last->get<std::int64_t>();
}

std::vector<CatalogueEntry> activeModels(platform::AppDatabase& database) {
  auto remote = storedRemoteModels(database);
  // An empty stored list, including one with no valid entries, falls back to the built-in list.
  return remote.empty() ? builtInModels() : remote;
}

void loadStoredModelPrices(platform::AppDatabase& database) { useModelPrices(storedRemoteModels(database)); }

}  // namespace quillmark::catalogue
