/*
 * Runs provider batch-job checks on a dedicated thread. The first check is untimed and later
 * checks are timed, one per interval, until the destructor requests stop. A failed check is logged
 * and the loop carries on.
 */
#include "host/src/app/job_poll_schedule.hpp"

#include "host/src/bridge/job_checks.hpp"

#include <cstdio>

namespace quillmark::host {

JobPollSchedule::JobPollSchedule(HostServices& services, std::chrono::milliseconds interval)
    : services_(services), interval_(interval), thread_([this](std::stop_token stop) { run(stop); }) {}

JobPollSchedule::~JobPollSchedule() {
  thread_.request_stop();
  thread_.join();
}

void JobPollSchedule::run(std::stop_token stop) {
  bool timed = false;  // the first check runs whatever the last session found
  while (!stop.stop_requested()) {
    try {
      checkProviderJobs(&services_, timed);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[Quillmark] Batch check failed: %s\n", error.what());
    }
    timed = true;
    std::unique_lock lock(mutex_);
    // The predicate never holds and nothing notifies wake_, so the wait ends only at the interval
    // or at a stop request.
    wake_.wait_for(lock, stop, interval_, [] { return false; });
  }
}

}  // namespace quillmark::host
