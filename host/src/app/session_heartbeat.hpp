#pragma once
// The heartbeat of every open window's session, every 5 s on the schedule's own thread, so a
// window whose page is busy or hidden still counts as open to the others.

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillmark::host {

class SessionHeartbeat {
public:
  // Forgets the liveness of the windows of an earlier run of the app (they are gone: the app
  // runs once per user), then beats until destroyed.
  SessionHeartbeat();
  // Joins the thread.
  ~SessionHeartbeat();

  SessionHeartbeat(const SessionHeartbeat&) = delete;
  SessionHeartbeat& operator=(const SessionHeartbeat&) = delete;

private:
  void run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;  // last: starts after what it uses exists, stops before it goes
};

}  // namespace quillmark::host
