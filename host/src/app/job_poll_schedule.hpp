#pragma once
// Collecting provider batch jobs while the app runs: a check when the host starts and then
// every minute, on the schedule's own thread. A timed check costs no requests once nothing is
// waiting; "Check now" and a finished send check at once through jobs_check.

#include "core/jobs/job_poller.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillmark::host {

class HostServices;

class JobPollSchedule {
public:
  // `services` is borrowed and must outlive the schedule.
  explicit JobPollSchedule(HostServices& services, std::chrono::milliseconds interval = jobs::JobPoller::kInterval);
  // Joins the thread; a check in flight finishes first.
  ~JobPollSchedule();

  JobPollSchedule(const JobPollSchedule&) = delete;
  JobPollSchedule& operator=(const JobPollSchedule&) = delete;

private:
  void run(std::stop_token stop);

  HostServices& services_;
  const std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: starts after what it uses exists, stops before it goes
};

}  // namespace quillmark::host
