#pragma once
// Window sessions. Each window of the desktop app has a session id: a random UUID the host keeps
// for the window across reloads of its page but never across closing it. While the window is
// open its heartbeat writes "qm-live:{id}" in the app database's LocalStorage table with the
// time of the beat, so another window can tell a queue whose window is gone (an orphan it may
// take over) from one whose window is still open.
//
// Times are ms since the epoch and are passed in, so callers and tests share one clock. Every
// function throws util::Error (Io) on a database failure.

#include "core/platform/app_database.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace quillmark::state {

inline constexpr std::chrono::milliseconds kHeartbeatInterval{5000};
// Three missed beats: a window busy for a moment is not taken for gone.
inline constexpr std::int64_t kSessionLiveForMs = 15000;
inline constexpr const char* kLivenessKeyPrefix = "qm-live:";

std::int64_t currentTimeMs();

void recordHeartbeat(platform::AppDatabase& database, const std::string& sessionId, std::int64_t nowMs);
// The window closed: its session is no longer live.
void endHeartbeat(platform::AppDatabase& database, const std::string& sessionId);

// The window's own session is always live; another is while its last beat is under 15 s old.
bool isSessionLive(platform::AppDatabase& database, const std::string& sessionId,
                   const std::string& ownSessionId, std::int64_t nowMs);
// The same inside a transaction (the database's own members would wait for it).
bool isSessionLive(platform::AppDatabase::Transaction& transaction, const std::string& sessionId,
                   const std::string& ownSessionId, std::int64_t nowMs);

// Removes every liveness key that is not a number or is 15 s old or older.
void pruneLiveness(platform::AppDatabase& database, std::int64_t nowMs);

// Removes every liveness key. The desktop app runs once per user, so when it starts, the windows
// that wrote them (a run that crashed a moment ago) are gone, however fresh their last beat.
void forgetAllLiveness(platform::AppDatabase& database);

}  // namespace quillmark::state
