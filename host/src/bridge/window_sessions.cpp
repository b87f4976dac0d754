/*
 * Keeps one session id per window label in a process-wide map guarded by a single mutex.
 * windowSessionId creates the id on first use and writes its first heartbeat, endWindowSession
 * removes it and ends its heartbeat, and beatWindowSessions rewrites the heartbeat of every listed
 * session. All three hold the lock for their whole body, including the database writes.
 */
#include "host/src/bridge/window_sessions.hpp"

#include "core/platform/app_database.hpp"
#include "core/state/window_sessions.hpp"
#include "core/util/uuid.hpp"

#include <cstdint>
#include <map>
#include <mutex>

namespace quillmark::host {
namespace {

struct Sessions {
  std::mutex lock;
  std::map<std::string, std::string> byWindow;
};

Sessions& sessions() {
  static Sessions all;
  return all;
}

}  // namespace

std::string windowSessionId(const std::string& windowLabel) {
  auto& all = sessions();
  std::lock_guard guard(all.lock);
  // try_emplace inserts an empty id only for a new label, so later calls for the same window (a
  // page reload) return the stored id, and only the first call generates one and writes a
  // heartbeat.
  auto [found, made] = all.byWindow.try_emplace(windowLabel);
  if (made) {
    found->second = util::randomUuid();
    state::recordHeartbeat(platform::AppDatabase::shared(), found->second, state::currentTimeMs());
  }
  return found->second;
}

// Beats and ends are written under the lock, so a beat can never land after its window's end.
void endWindowSession(const std::string& windowLabel) {
  auto& all = sessions();
  std::lock_guard guard(all.lock);
  const auto found = all.byWindow.find(windowLabel);
  if (found == all.byWindow.end()) return;
  // The id is copied out before erase, because erase destroys the string the iterator points at.
  const std::string sid = found->second;
  all.byWindow.erase(found);
  state::endHeartbeat(platform::AppDatabase::shared(), sid);
}

void beatWindowSessions() {
  auto& all = sessions();
  std::lock_guard guard(all.lock);
  // One timestamp is taken for the whole pass, so every session beaten here records the same time.
  const std::int64_t now = state::currentTimeMs();
  for (const auto& [label, sid] : all.byWindow) state::recordHeartbeat(platform::AppDatabase::shared(), sid, now);
}

}  // namespace quillmark::host
