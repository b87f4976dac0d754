/*
 * Stores and reads window heartbeats as LocalStorage entries keyed by the liveness prefix plus the
 * session id, each holding its beat time in ms as decimal text. recordHeartbeat writes an entry,
 * endHeartbeat removes one, and isSessionLive judges a session by the age of its beat.
 * pruneLiveness and forgetAllLiveness each clear entries inside one transaction.
 */
#include "core/state/window_sessions.hpp"

#include <charconv>
#include <optional>

namespace quillmark::state {
namespace {

using platform::KeyValueTable;

std::string livenessKey(const std::string& sessionId) { return kLivenessKeyPrefix + sessionId; }

// The whole text must parse as a decimal integer: a missing entry, or text with trailing
// characters such as "12ab", yields nothing and so counts as not live.
std::optional<std::int64_t> beatTime(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::int64_t time = 0;
  const char* end = value->data() + value->size();
  const auto [stop, error] = std::from_chars(value->data(), end, time);
  if (error != std::errc() || stop != end) return std::nullopt;
  return time;
}

bool isFresh(const std::optional<std::string>& value, std::int64_t nowMs) {
  const auto time = beatTime(value);
  // The comparison is strict: with a beat at 1000 and now at 16000 the age is 15000 ms, so the
  // session is not live, while at 15999 it is. A beat later than now gives a negative age and
  // counts as live.
  return time && nowMs - *time < kSessionLiveForMs;
}

}  // namespace

std::int64_t currentTimeMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void recordHeartbeat(platform::AppDatabase& database, const std::string& sessionId, std::int64_t nowMs) {
  database.set(KeyValueTable::LocalStorage, livenessKey(sessionId), std::to_string(nowMs));
}

void endHeartbeat(platform::AppDatabase& database, const std::string& sessionId) {
  database.remove(KeyValueTable::LocalStorage, livenessKey(sessionId));
}

bool isSessionLive(platform::AppDatabase& database, const std::string& sessionId, const std::string& ownSessionId,
                   std::int64_t nowMs) {
  // Checked before any read, so the caller's own session is live even with no entry stored.
  if (sessionId == ownSessionId) return true;
  return isFresh(database.get(KeyValueTable::LocalStorage, livenessKey(sessionId)), nowMs);
}

bool isSessionLive(platform::AppDatabase::Transaction& transaction, const std::string& sessionId,
                   const std::string& ownSessionId, std::int64_t nowMs) {
  if (sessionId == ownSessionId) return true;
  // Same check, read through the open transaction.
  return isFresh(transaction.get(KeyValueTable::LocalStorage, livenessKey(sessionId)), nowMs);
}

void pruneLiveness(platform::AppDatabase& database, std::int64_t nowMs) {
  database.transact([&](platform::AppDatabase::Transaction& transaction) {
    for (const auto& key : transaction.keys(KeyValueTable::LocalStorage, kLivenessKeyPrefix)) {
      // Entries that fail to parse count as stale and are removed along with old ones.
      if (!isFresh(transaction.get(KeyValueTable::LocalStorage, key), nowMs)) {
        transaction.remove(KeyValueTable::LocalStorage, key);
      }
    }
  });
}

void forgetAllLiveness(platform::AppDatabase& database) {
  database.transact([](platform::AppDatabase::Transaction& transaction) {
    // Removes fresh entries too, unlike pruneLiveness.
    for (const auto& key : transaction.keys(KeyValueTable::LocalStorage, kLivenessKeyPrefix)) {
      transaction.remove(KeyValueTable::LocalStorage, key);
    }
  });
}

}  // namespace quillmark::state
