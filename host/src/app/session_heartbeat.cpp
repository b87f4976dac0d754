/*
 * Clears the stored liveness of every window once, logging instead of throwing when that fails. It
 * then starts a thread that beats the open window sessions after each kHeartbeatInterval until
 * stop is requested.
 */
#include "host/src/app/session_heartbeat.hpp"

#include "host/src/bridge/window_sessions.hpp"

#include "core/platform/app_database.hpp"
#include "core/state/window_sessions.hpp"

#include <cstdio>

namespace quillmark::host {

SessionHeartbeat::SessionHeartbeat() {
  try {
    state::forgetAllLiveness(platform::AppDatabase::shared());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[Quillmark] the windows of the last run could not be forgotten: %s\n", error.what());
  }
  // The thread starts only after the clearing, so no beat can come before it.
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

SessionHeartbeat::~SessionHeartbeat() {
  thread_.request_stop();
  thread_.join();
}

void SessionHeartbeat::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, stop, state::kHeartbeatInterval, [] { return false; });
    // A stop that ended the wait skips the beat.
    if (stop.stop_requested()) return;
    try {
      beatWindowSessions();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[Quillmark] Window heartbeat failed: %s\n", error.what());
    }
  }
}

}  // namespace quillmark::host
