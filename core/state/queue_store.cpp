/*
 * Keeps each window session's queue as separate rows in the Sessions table: an order row of ids,
 * one row per entry keyed by session and id, a folder row, and one shared JSON index of sessions.
 * Every writer updates that index in the same transaction through touchIndex or dropFromIndex, and
 * an index entry is dropped once both the queue and folder rows are gone. Reads fall back to empty
 * values on damaged rows. The legacy session uses bare keys and whole-entry lists; it can be read
 * and cleared, but saveQueueChange throws for it.
 */
#include "core/state/queue_store.hpp"

#include "core/util/error.hpp"

#include <algorithm>
#include <cctype>
#include <set>

namespace quillmark::state {
namespace {

using Json = nlohmann::json;
using platform::KeyValueTable;

constexpr KeyValueTable kTable = KeyValueTable::Sessions;
constexpr const char* kQueuePrefix = "pendingQueue";
constexpr const char* kEntryPrefix = "pendingQueueEntry:";
constexpr const char* kFolderPrefix = "pendingSourceDirectory";

bool isLegacy(const std::string& sid) { return sid == kLegacySessionId; }

// Session ids become parts of keys and key prefixes, so one id can never reach another's rows.
bool isSessionId(const std::string& sid) {
  return !sid.empty() &&
         std::all_of(sid.begin(), sid.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

void checkSessionId(const std::string& sid) {
  if (!isSessionId(sid)) throw util::Error(util::ErrorKind::Invalid, "Not a window session: " + sid);
}

std::string queueKey(const std::string& sid) {
  checkSessionId(sid);
  // The legacy session maps to the bare prefix: sid "ab-1" gives "pendingQueue:ab-1", while
  // "legacy" gives "pendingQueue".
  return isLegacy(sid) ? kQueuePrefix : std::string(kQueuePrefix) + ":" + sid;
}

std::string folderKey(const std::string& sid) {
  checkSessionId(sid);
  return isLegacy(sid) ? kFolderPrefix : std::string(kFolderPrefix) + ":" + sid;
}

// The trailing ':' stops a prefix scan for session "a" from also matching the rows of session
// "ab".
std::string entryPrefix(const std::string& sid) { return kEntryPrefix + sid + ":"; }

// Returns fallback when the row is missing, fails to parse (parse without exceptions yields a
// discarded value) or has another JSON type, such as an object where an array is expected.
Json parsedOr(const std::optional<std::string>& text, Json fallback) {
  if (!text) return fallback;
  Json parsed = Json::parse(*text, nullptr, false);
  return parsed.is_discarded() || parsed.type() != fallback.type() ? fallback : parsed;
}

Json readIndex(Transaction& transaction) {
  return parsedOr(transaction.get(kTable, kQueueSessionsKey), Json::object());
}

void writeIndex(Transaction& transaction, const Json& index) {
  if (index.empty()) transaction.remove(kTable, kQueueSessionsKey);
  else transaction.set(kTable, kQueueSessionsKey, index.dump());
}

// The session's index entry after `change`, kept otherwise; `sourceName` null when new.
void touchIndex(Transaction& transaction, const std::string& sid, std::int64_t nowMs,
                const std::function<void(Json&)>& change) {
  Json index = readIndex(transaction);
  Json& entry = index[sid];
  // A missing or non-object entry is reset to count 0 and a null sourceName before updatedAt and
  // change are applied, so change can overwrite either field.
  if (!entry.is_object()) entry = Json{{"count", 0}, {"sourceName", nullptr}};
  entry["updatedAt"] = nowMs;
  change(entry);
  writeIndex(transaction, index);
}

void dropFromIndex(Transaction& transaction, const std::string& sid) {
  Json index = readIndex(transaction);
  // Rewrites the index only when sid was present, so dropping an absent session writes nothing.
  if (index.erase(sid) > 0) writeIndex(transaction, index);
}

std::vector<std::string> storedOrder(Transaction& transaction, const std::string& sid) {
  std::vector<std::string> ids;
  // Non-string items are skipped, so a legacy row of whole entries yields no ids.
  for (const Json& item : parsedOr(transaction.get(kTable, queueKey(sid)), Json::array())) {
    if (item.is_string()) ids.push_back(item.get<std::string>());
  }
  return ids;
}

void removeEntries(Transaction& transaction, const std::string& sid) {
  for (const auto& key : transaction.keys(kTable, entryPrefix(sid))) transaction.remove(kTable, key);
}

bool hasQueue(Transaction& transaction, const std::string& sid) {
  return transaction.get(kTable, queueKey(sid)).has_value();
}

bool hasFolder(Transaction& transaction, const std::string& sid) {
  return transaction.get(kTable, folderKey(sid)).has_value();
}

template <typename T>
std::optional<T> field(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return std::nullopt;
  try {
    return found->get<T>();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::string fileNameOfPath(const Json& queueFile) {
  const auto path = field<std::string>(queueFile, "path");
  return path ? std::filesystem::path(*path).filename().string() : std::string();
}

}  // namespace

Json persistedQueueEntry(const Json& queueFile) {
  const auto id = queueFile.is_object() ? field<std::string>(queueFile, "id") : std::nullopt;
  // The id becomes part of a row key, so a non-object document or one without a non-empty text id
  // cannot be stored.
  if (!id || id->empty()) throw util::Error(util::ErrorKind::Invalid, "A queued document has no id");
  Json entry = Json::object();
  for (const char* name : {"id", "name", "size", "type", "pageCount", "status", "thumbnail", "edits"}) {
    if (queueFile.contains(name) && !queueFile[name].is_null()) entry[name] = queueFile[name];
  }
  // sourceFileName falls back to the path's file name, then to name: path "/scans/a.pdf" with no
  // sourceFileName gives "a.pdf"; an empty sourceFileName also falls through to name.
  std::string sourceName = field<std::string>(queueFile, "sourceFileName").value_or(fileNameOfPath(queueFile));
  if (sourceName.empty()) sourceName = field<std::string>(queueFile, "name").value_or("");
  entry["sourceFileName"] = sourceName;
  // Source size and modified time fall back to size and lastModified, then to null, so both keys
  // are always written.
  entry["sourceFileSize"] = queueFile.value("sourceFileSize", queueFile.value("size", Json()));
  entry["sourceLastModified"] = queueFile.value("sourceLastModified", queueFile.value("lastModified", Json()));
  return entry;
}

void saveQueueChange(Transaction& transaction, const std::string& sid, const QueueChange& change, std::int64_t nowMs) {
  const std::string key = queueKey(sid);
  if (isLegacy(sid)) throw util::Error(util::ErrorKind::Invalid, "The queue of older installations is only read");
  // Without a new order, the stored order decides which entries are kept and what count becomes.
  const std::vector<std::string> order = change.order ? *change.order : storedOrder(transaction, sid);
  // An empty order removes the queue rows, and the index entry when no folder row remains, instead
  // of storing an empty list.
  if (order.empty()) return clearQueue(transaction, sid);
  const std::set<std::string> ids(order.begin(), order.end());
  if (change.order) {
    for (const auto& id : storedOrder(transaction, sid)) {
      // Entries whose ids have left the order lose their rows; ids that stay keep their rows
      // unless change.entries rewrites them.
      if (!ids.contains(id)) transaction.remove(kTable, entryPrefix(sid) + id);
    }
    transaction.set(kTable, key, Json(order).dump());
  }
  for (const Json& document : change.entries) {
    const Json entry = persistedQueueEntry(document);
    const std::string id = entry["id"].get<std::string>();
    // A document whose id is not in the order is dropped without error, so no entry row exists
    // without its id in the order row.
    if (ids.contains(id)) transaction.set(kTable, entryPrefix(sid) + id, entry.dump());
  }
  // count is the number of ids in the order, duplicates included, not the number of entry rows
  // written.
  touchIndex(transaction, sid, nowMs, [&](Json& entry) { entry["count"] = order.size(); });
}

void saveQueue(Transaction& transaction, const std::string& sid, const std::vector<Json>& entries, std::int64_t nowMs) {
  QueueChange change{.order = std::vector<std::string>(), .entries = {}};
  for (const Json& document : entries) {
    change.entries.push_back(persistedQueueEntry(document));
    change.order->push_back(change.entries.back()["id"].get<std::string>());
  }
  // Every old entry row is removed first, so ids missing from the new list leave nothing behind.
  removeEntries(transaction, sid);
  saveQueueChange(transaction, sid, change, nowMs);
}

std::vector<Json> readQueue(Transaction& transaction, const std::string& sid) {
  std::vector<Json> entries;
  for (const Json& item : parsedOr(transaction.get(kTable, queueKey(sid)), Json::array())) {
    // Object items come from the legacy whole-entry list; string items are ids whose own rows are
    // looked up in turn.
    if (item.is_object()) {
      entries.push_back(item);
      continue;
    }
    if (!item.is_string()) continue;
    const Json entry = parsedOr(transaction.get(kTable, entryPrefix(sid) + item.get<std::string>()), Json::object());
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

void setPendingSourceFolder(Transaction& transaction, const std::string& sid, const std::filesystem::path& folder,
                            std::int64_t nowMs) {
  transaction.set(kTable, folderKey(sid), folder.string());
  // The folder's last path component becomes the index's sourceName; a path ending in a separator
  // gives an empty name.
  touchIndex(transaction, sid, nowMs, [&](Json& entry) { entry["sourceName"] = folder.filename().string(); });
}

std::optional<std::filesystem::path> pendingSourceFolder(Transaction& transaction, const std::string& sid) {
  const auto value = transaction.get(kTable, folderKey(sid));
  if (!value || value->empty()) return std::nullopt;
  return std::filesystem::path(*value);
}

void clearQueue(Transaction& transaction, const std::string& sid) {
  transaction.remove(kTable, queueKey(sid));
  removeEntries(transaction, sid);
  if (!hasFolder(transaction, sid)) dropFromIndex(transaction, sid);
}

void clearPendingSourceFolder(Transaction& transaction, const std::string& sid) {
  transaction.remove(kTable, folderKey(sid));
  if (!hasQueue(transaction, sid)) dropFromIndex(transaction, sid);
}

void deleteQueueSession(Transaction& transaction, const std::string& sid) {
  transaction.remove(kTable, queueKey(sid));
  transaction.remove(kTable, folderKey(sid));
  removeEntries(transaction, sid);
  dropFromIndex(transaction, sid);
}

std::vector<QueueSession> listQueueSessions(Transaction& transaction, std::int64_t nowMs) {
  std::vector<QueueSession> sessions;
  const Json index = readIndex(transaction);
  for (const auto& [sid, entry] : index.items()) {
    if (!entry.is_object()) {
      // A damaged index entry is still listed, with zero time and count, so it can be seen and
      // deleted.
      sessions.push_back({.sid = sid, .updatedAt = 0, .count = 0, .sourceName = std::nullopt});
      continue;
    }
    sessions.push_back({.sid = sid,
                        .updatedAt = field<std::int64_t>(entry, "updatedAt").value_or(0),
                        .count = field<int>(entry, "count").value_or(0),
                        .sourceName = field<std::string>(entry, "sourceName")});
  }
  // The legacy queue is read whole to count its entries and, having no stored time, is reported as
  // updated at nowMs.
  const auto legacy = readQueue(transaction, kLegacySessionId);
  if (!legacy.empty()) {
    const auto folder = pendingSourceFolder(transaction, kLegacySessionId);
    sessions.push_back({.sid = kLegacySessionId,
                        .updatedAt = nowMs,
                        .count = static_cast<int>(legacy.size()),
                        .sourceName = folder ? std::optional(folder->filename().string()) : std::nullopt});
  }
  return sessions;
}

void pruneQueueSessions(Transaction& transaction, const std::function<bool(const std::string& sid)>& isLive,
                        std::int64_t nowMs, std::int64_t maxAgeMs) {
  const Json index = readIndex(transaction);
  for (const auto& [sid, entry] : index.items()) {
    if (!isSessionId(sid)) {
      dropFromIndex(transaction, sid);  // an entry no session can have: it has no rows either
      continue;
    }
    if (isLive(sid)) continue;
    const bool empty = !hasQueue(transaction, sid) && !hasFolder(transaction, sid);
    // An entry without updatedAt counts as time 0, so it is older than any usual maxAgeMs: nowMs
    // 1000000000000 minus 0 far exceeds a week's 604800000.
    const std::int64_t updatedAt = entry.is_object() ? field<std::int64_t>(entry, "updatedAt").value_or(0) : 0;
    if (empty || nowMs - updatedAt > maxAgeMs) deleteQueueSession(transaction, sid);
  }
}

}  // namespace quillmark::state
