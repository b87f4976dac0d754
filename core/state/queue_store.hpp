#pragma once
// The queue of each window session, kept in the app database's Sessions table so it outlives a
// reload, a crash or a restart, and a window that is gone can hand its queue to another one:
//
//   "queueSessions"                 {session id: {updatedAt, count, sourceName}}
//   "pendingQueue:{S}"              the entry ids in queue order
//   "pendingQueueEntry:{S}:{id}"    one persisted entry
//   "pendingSourceDirectory:{S}"    the folder the documents came from
//   "pendingQueue", "pendingSourceDirectory"   the single queue of older installations, a list
//                                   of whole entries, read as session "legacy"
//
// Each entry is its own row so that a status change of one document among thousands writes that
// document alone. File contents are never stored; a restore finds the files again by name.
//
// Every function works inside a transaction the caller opens with AppDatabase::transact, so a
// queue write and its index entry land together. They throw util::Error: Invalid for a session
// id that is not one ([A-Za-z0-9-], as UUIDs are), Io on a database failure.

#include "core/platform/app_database.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::state {

using Transaction = platform::AppDatabase::Transaction;

inline constexpr const char* kQueueSessionsKey = "queueSessions";
inline constexpr const char* kLegacySessionId = "legacy";
// A queue nobody has touched for a week is dropped at the next start.
inline constexpr std::int64_t kQueueSessionMaxAgeMs = 7LL * 24 * 60 * 60 * 1000;

// A document in the form the queue keeps it: `id`, `name`, `size`, `type`, `pageCount`,
// `status`, `thumbnail`, `sourceFileName` (the file's own name when unset), `sourceFileSize`,
// `sourceLastModified`, `edits`. Anything else of the queue document (its path, a transcription)
// is left out. Throws util::Error (Invalid) when `queueFile` has no text id.
nlohmann::json persistedQueueEntry(const nlohmann::json& queueFile);

// What changed in a queue since its last save.
struct QueueChange {
  std::optional<std::vector<std::string>> order;  // every id in queue order, when that changed
  std::vector<nlohmann::json> entries;            // new or changed documents (any form above)
};

struct QueueSession {
  std::string sid;
  std::int64_t updatedAt = 0;
  int count = 0;
  std::optional<std::string> sourceName;
};

// Applies `change` to the queue of `sid`. A queue left empty is cleared (clearQueue); otherwise
// the session's index entry gets `updatedAt` now and `count`, keeping its `sourceName`.
void saveQueueChange(Transaction& transaction, const std::string& sid, const QueueChange& change, std::int64_t nowMs);
// Replaces the whole queue.
void saveQueue(Transaction& transaction, const std::string& sid, const std::vector<nlohmann::json>& entries,
               std::int64_t nowMs);
std::vector<nlohmann::json> readQueue(Transaction& transaction, const std::string& sid);

void setPendingSourceFolder(Transaction& transaction, const std::string& sid, const std::filesystem::path& folder,
                            std::int64_t nowMs);
std::optional<std::filesystem::path> pendingSourceFolder(Transaction& transaction, const std::string& sid);

// Each clears one half of the session, and drops its index entry when the other half is gone too.
void clearQueue(Transaction& transaction, const std::string& sid);
void clearPendingSourceFolder(Transaction& transaction, const std::string& sid);
// Both halves and the index entry.
void deleteQueueSession(Transaction& transaction, const std::string& sid);

// Every indexed session, plus the legacy queue while it holds entries (updated "now").
std::vector<QueueSession> listQueueSessions(Transaction& transaction, std::int64_t nowMs);

// Deletes every indexed session that is not live and either holds nothing or was last updated
// more than `maxAgeMs` ago.
void pruneQueueSessions(Transaction& transaction, const std::function<bool(const std::string& sid)>& isLive,
                        std::int64_t nowMs, std::int64_t maxAgeMs = kQueueSessionMaxAgeMs);

}  // namespace quillmark::state
