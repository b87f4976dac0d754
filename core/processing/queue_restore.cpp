/*
 * Restores a window's file queue from the app database against the files still present in a source
 * folder. restoreIn reads a queue session's entries, rebuilds each one as a queued document if its
 * file is found, and moves the surviving queue to the window's own session together with its
 * folder. decideAtStart prunes stale sessions and then restores the window's own queue, offers
 * another one, or drops it. Each public entry point runs its work inside one database.transact
 * call.
 */
#include "core/processing/queue_restore.hpp"

#include "core/images/file_kind.hpp"
#include "core/state/queue_store.hpp"
#include "core/state/window_sessions.hpp"
#include "core/storage/folder_access.hpp"

#include <algorithm>

namespace quillmark::processing {
namespace {

using Json = nlohmann::json;
using Transaction = platform::AppDatabase::Transaction;

// Only a plain name at the folder's top level: a stored name like "../x" or "a/b" never leads
// the restore anywhere else.
std::optional<std::filesystem::path> fileInFolder(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path plain(name);
  // Rejects e.g. "", ".", "..", "a/b" and "../x"; only a bare name such as "scan.png" passes.
  if (name.empty() || name == "." || name == ".." || plain.has_parent_path() || plain.filename() != plain) {
    return std::nullopt;
  }
  std::error_code error;
  const auto file = folder / plain;
  // The error_code form means a missing or unreadable path yields none instead of throwing.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::string entryText(const Json& entry, const char* name) {
  const auto found = entry.find(name);
  return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The queue document an entry becomes when its file is found: the entry's own fields, the
// file's current size and kind, status "queued".
std::optional<Json> documentFor(const Json& entry, const std::filesystem::path& folder) {
  // sourceFileName is preferred over name when both are present.
  std::string name = entryText(entry, "sourceFileName");
  if (name.empty()) name = entryText(entry, "name");
  const auto file = fileInFolder(folder, name);
  const auto kind = images::classifyFileName(name);
  // An entry whose file is gone or whose name is not a known file kind is reported as missing.
  if (!file || !kind) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(*file, error);
  if (error) return std::nullopt;
  // Starts from a copy of the entry, so fields such as edits carry over into the document.
  Json document = entry;
  document["path"] = file->string();
  if (entryText(entry, "name").empty()) document["name"] = name;
  document["size"] = size;
  document["type"] = images::fileKindName(*kind);
  document["status"] = "queued";
  // The stored modification time moves into the document's lastModified field.
  if (entry.contains("sourceLastModified")) document["lastModified"] = entry["sourceLastModified"];
  return document;
}

bool hasEdits(const Json& document) {
  const auto edits = document.find("edits");
  return edits != document.end() && edits->is_object() && !edits->empty();
}

RestoredQueue restoreIn(Transaction& transaction, const std::filesystem::path& folder, const std::string& offeredSid,
                        const std::string& ownSid, std::int64_t nowMs) {
  RestoredQueue restored;
  const auto entries = state::readQueue(transaction, offeredSid);
  const bool another = offeredSid != ownSid;
  // Another window's session that is now empty was taken elsewhere; its leftover row is deleted
  // and nothing is restored.
  if (entries.empty() && another) {
    state::deleteQueueSession(transaction, offeredSid);
    restored.takenElsewhere = true;
    return restored;
  }
  for (const Json& entry : entries) {
    if (auto document = documentFor(entry, folder)) {
      restored.withEdits += hasEdits(*document) ? 1 : 0;
      restored.files.push_back(std::move(*document));
    } else {
      const std::string name = entryText(entry, "sourceFileName");
      restored.missing.push_back(name.empty() ? entryText(entry, "name") : name);
    }
  }
  // When no file was found, the offered session is deleted and no folder is recorded.
  if (restored.files.empty()) {
    state::deleteQueueSession(transaction, offeredSid);
    return restored;
  }
  // The own session is not deleted here; saveQueue writes the restored files into it.
  if (another) state::deleteQueueSession(transaction, offeredSid);
  state::saveQueue(transaction, ownSid, restored.files, nowMs);
  state::setPendingSourceFolder(transaction, ownSid, folder, nowMs);
  restored.folder = folder;
  return restored;
}

bool canRead(const std::optional<std::filesystem::path>& folder) {
  return folder && storage::hasFolderPermission(*folder, storage::FolderMode::Read);
}

std::optional<RestoreOffer> newestOrphan(Transaction& transaction, const std::string& ownSid, std::int64_t nowMs) {
  std::optional<state::QueueSession> newest;
  for (const auto& session : state::listQueueSessions(transaction, nowMs)) {
    // Sessions with no files and sessions whose window is still live are passed over; of the rest,
    // the most recently updated is offered.
    if (session.count <= 0 || state::isSessionLive(transaction, session.sid, ownSid, nowMs)) continue;
    if (!newest || session.updatedAt > newest->updatedAt) newest = session;
  }
  if (!newest) return std::nullopt;
  return RestoreOffer{.count = newest->count, .sid = newest->sid, .reason = RestoreReason::Orphan,
                      .sourceName = newest->sourceName};
}

StartupQueue decideAtStart(platform::AppDatabase& database, const std::string& ownSid, std::int64_t nowMs) {
  // Liveness is pruned before the transaction opens, so the checks inside see only current
  // windows.
  state::pruneLiveness(database, nowMs);
  return database.transact([&](Transaction& transaction) {
    state::pruneQueueSessions(
        transaction, [&](const std::string& sid) { return state::isSessionLive(transaction, sid, ownSid, nowMs); },
        nowMs);
    StartupQueue start;
    const auto own = state::readQueue(transaction, ownSid);
    // With no queue of its own, the window may be offered an orphaned queue instead.
    if (own.empty()) {
      start.offer = newestOrphan(transaction, ownSid, nowMs);
      return start;
    }
    const auto folder = state::pendingSourceFolder(transaction, ownSid);
    // A readable folder restores at once; an unreadable one leads to a permission offer; with no
    // folder recorded the queue is cleared.
    if (canRead(folder)) {
      start.restored = restoreIn(transaction, *folder, ownSid, ownSid, nowMs);
    } else if (folder) {
      start.offer = RestoreOffer{.count = static_cast<int>(own.size()), .sid = ownSid,
                                 .reason = RestoreReason::Permission, .sourceName = folder->filename().string()};
    } else {
      state::clearQueue(transaction, ownSid);
      start.droppedWithoutFolder = true;
    }
    return start;
  });
}

}  // namespace

const char* restoreReasonName(RestoreReason reason) {
  // Any reason other than Permission is named "orphan".
  return reason == RestoreReason::Permission ? "permission" : "orphan";
}

RestoredQueue restoreQueueFromFolder(platform::AppDatabase& database, const std::filesystem::path& folder,
                                     const std::string& offeredSid, const std::string& ownSid, std::int64_t nowMs) {
  return database.transact(
      [&](Transaction& transaction) { return restoreIn(transaction, folder, offeredSid, ownSid, nowMs); });
}

std::optional<RestoredQueue> restoreOfferedQueue(platform::AppDatabase& database, const std::string& offeredSid,
                                                 const std::string& ownSid, std::int64_t nowMs) {
  return database.transact([&](Transaction& transaction) -> std::optional<RestoredQueue> {
    // Checked before the folder: the window that took the queue took its folder with it.
    const bool taken = offeredSid != ownSid && state::readQueue(transaction, offeredSid).empty();
    const auto folder = state::pendingSourceFolder(transaction, offeredSid);
    if (!taken && !canRead(folder)) return std::nullopt;
    // A taken queue may have no folder; restoreIn then returns takenElsewhere before it ever uses
    // the empty path.
    return restoreIn(transaction, folder.value_or(std::filesystem::path()), offeredSid, ownSid, nowMs);
  });
}

StartupQueue restoreQueueAtStart(platform::AppDatabase& database, const std::string& ownSid, std::int64_t nowMs) {
  try {
    return decideAtStart(database, ownSid, nowMs);
  } catch (const std::exception& error) {
    StartupQueue failed;
    failed.failure = error.what();
    try {
      // After a failed decision the window's own queue session is deleted; a failure of that
      // delete is swallowed.
      database.transact([&](Transaction& transaction) { state::deleteQueueSession(transaction, ownSid); });
    } catch (const std::exception&) {
      // The queue stays for the next start; the failure above is what the window reports.
    }
    return failed;
  }
}

}  // namespace quillmark::processing
