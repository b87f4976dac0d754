#include "host/src/app/models_refresh_schedule.hpp"

#include "host/src/bridge/host_services.hpp"

#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"

#include <cstdio>
#include <optional>

namespace quillmark::host {

catalogue::ModelsRefreshResult refreshModelsAndAnnounce(bool forced, platform::AppDatabase& database,
                                                     HostServices* services, std::stop_token stop) {
  platform::CurlHttpClient http;
  const catalogue::ModelsRefreshResult result =
      catalogue::refreshRemoteModels(forced, {database, http, std::chrono::system_clock::now(), stop});
  if (result.updated && services) {
    const nlohmann::json version = result.version ? nlohmann::json(*result.version) : nlohmann::json();
    services->emitEvent(std::nullopt, kModelsChangedEvent, {{"version", version}});
  }
  return result;
}

ModelsRefreshSchedule::ModelsRefreshSchedule(HostServices& services, platform::AppDatabase& database,
                                             std::chrono::milliseconds interval)
    : services_(services), database_(database), interval_(interval),
      thread_([this](std::stop_token stop) { run(stop); }) {}

ModelsRefreshSchedule::~ModelsRefreshSchedule() {
  // The stop request also ends the wait between checks: the condition variable watches the token.
  thread_.request_stop();
  thread_.join();
}

void ModelsRefreshSchedule::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    checkOnce(stop);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, interval_, [] { return false; });
  }
}

// A failed check is retried at the next tick; the core has already logged why it failed.
void ModelsRefreshSchedule::checkOnce(std::stop_token stop) {
  try {
    refreshModelsAndAnnounce(false, database_, &services_, stop);
  } catch (const util::CancelledError&) {
    // Quitting: the transfer was cut short on purpose.
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Quillmark] Remote models check failed: %s\n", error.what());
  }
}

}  // namespace quillmark::host
