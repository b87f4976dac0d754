#pragma once
// Keeping the maintained model list current while the app runs: a check when the host starts
// and then every few hours, each on the schedule's own thread, never the GUI thread. Every
// window hears "qm:models" when a check stored a newer list, so the pickers reload.

#include "core/catalogue/remote_models.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillmark::platform {
class AppDatabase;
}

namespace quillmark::host {

class HostServices;

inline constexpr const char* kModelsChangedEvent = "qm:models";

// One check of the maintained list (see catalogue::refreshRemoteModels); when it stored a newer
// list, {version} goes to every window as "qm:models" (skipped when `services` is null). Any
// thread. Throws util::CancelledError when `stop` fires and util::Error when the database fails.
catalogue::ModelsRefreshResult refreshModelsAndAnnounce(bool forced, platform::AppDatabase& database,
                                                     HostServices* services, std::stop_token stop = {});

class ModelsRefreshSchedule {
public:
  // Starts at once with an unforced check, then one every `interval`. `services` and
  // `database` are borrowed and must outlive the schedule.
  ModelsRefreshSchedule(HostServices& services, platform::AppDatabase& database,
                        std::chrono::milliseconds interval = catalogue::kModelsRefreshInterval);
  // Cancels a check in flight and joins the thread, so nothing runs once this returns.
  ~ModelsRefreshSchedule();

  ModelsRefreshSchedule(const ModelsRefreshSchedule&) = delete;
  ModelsRefreshSchedule& operator=(const ModelsRefreshSchedule&) = delete;

private:
  void run(std::stop_token stop);
  void checkOnce(std::stop_token stop);

  HostServices& services_;
  platform::AppDatabase& database_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  // Last, so that it starts after everything it uses exists and stops before any of it goes.
  std::jthread thread_;
};

}  // namespace quillmark::host
