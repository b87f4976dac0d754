// A window's persisted queue and its restore: each command works on the calling window's own
// session (the host keeps its id), so a page can name another session only as the one it was
// offered to restore or discard.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/core_context.hpp"
#include "host/src/bridge/window_sessions.hpp"

#include "core/platform/app_database.hpp"
#include "core/processing/paused_batch.hpp"
#include "core/processing/queue_restore.hpp"
#include "core/state/queue_store.hpp"
#include "core/state/window_sessions.hpp"
#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using Transaction = platform::AppDatabase::Transaction;

platform::AppDatabase& database() { return platform::AppDatabase::shared(); }

std::string ownSession(const CommandContext& context) { return windowSessionId(context.windowLabel); }

std::string offeredSession(const Json& args) {
  const auto sid = args.find("sid");
  if (sid == args.end() || !sid->is_string()) throw util::Error(util::ErrorKind::Invalid, "No session was named", "Data");
  return sid->get<std::string>();
}

Json restoredReply(const processing::RestoredQueue& restored) {
  return {{"files", restored.files},
          {"withEdits", restored.withEdits},
          {"missing", restored.missing},
          {"takenElsewhere", restored.takenElsewhere},
          {"sourceFolder", restored.folder ? Json(restored.folder->string()) : Json()}};
}

Json offerReply(const processing::RestoreOffer& offer) {
  return {{"count", offer.count},
          {"sid", offer.sid},
          {"reason", processing::restoreReasonName(offer.reason)},
          {"sourceName", offer.sourceName ? Json(*offer.sourceName) : Json()}};
}

// queue_save {order?, entries}: what changed in the window's queue since its last save; an empty
// order clears it.
Json saveQueue(const Json& args, CommandContext& context) {
  state::QueueChange change;
  if (args.contains("order") && !args["order"].is_null()) change.order = args["order"].get<std::vector<std::string>>();
  if (args.contains("entries")) change.entries = args["entries"].get<std::vector<Json>>();
  const std::string sid = ownSession(context);
  database().transact([&](Transaction& t) { state::saveQueueChange(t, sid, change, state::currentTimeMs()); });
  return Json();
}

// queue_source_folder {path}: the folder the window's documents come from; null forgets it.
Json setSourceFolder(const Json& args, CommandContext& context) {
  const std::string sid = ownSession(context);
  const Json& path = args.at("path");
  database().transact([&](Transaction& t) {
    if (path.is_string() && !path.get<std::string>().empty()) {
      state::setPendingSourceFolder(t, sid, path.get<std::string>(), state::currentTimeMs());
    } else {
      state::clearPendingSourceFolder(t, sid);
    }
  });
  return Json();
}

Json restoreAtStart(const Json&, CommandContext& context) {
  const auto start = processing::restoreQueueAtStart(database(), ownSession(context), state::currentTimeMs());
  return {{"restored", start.restored ? restoredReply(*start.restored) : Json()},
          {"offer", start.offer ? offerReply(*start.offer) : Json()},
          {"droppedWithoutFolder", start.droppedWithoutFolder},
          {"failure", start.failure ? Json(*start.failure) : Json()}};
}

}  // namespace

void addQueueCommands(CommandTable& table) {
  table.add("queue_save", saveQueue);
  table.add("queue_source_folder", setSourceFolder);
  // queue_clear {}: "Clear all" and a new batch empty both halves of the window's session.
  table.add("queue_clear", [](const Json&, CommandContext& context) {
    const std::string sid = ownSession(context);
    database().transact([&](Transaction& t) { state::deleteQueueSession(t, sid); });
    return Json();
  });
  // queue_restore_at_start {} -> {restored, offer, droppedWithoutFolder, failure}.
  table.add("queue_restore_at_start", restoreAtStart);
  // queue_restore_offered {sid} -> restored queue, or null when its folder cannot be read.
  table.add("queue_restore_offered", [](const Json& args, CommandContext& context) {
    const auto restored = processing::restoreOfferedQueue(database(), offeredSession(args), ownSession(context),
                                                          state::currentTimeMs());
    return restored ? restoredReply(*restored) : Json();
  });
  // queue_discard {sid}: the offered queue is deleted.
  table.add("queue_discard", [](const Json& args, CommandContext&) {
    const std::string sid = offeredSession(args);
    database().transact([&](Transaction& t) { state::deleteQueueSession(t, sid); });
    return Json();
  });
  // batch_to_resume {} -> BatchSummary with its paused progress in pages {total, completed,
  // failed}, or null: the unfinished batch the task bar offers paused.
  table.add("batch_to_resume", [](const Json&, CommandContext&) {
    const auto folder = coreContext().workingFolder;
    if (!folder) return Json();
    const auto batch = processing::batchToResumeAtStart(*folder);
    if (!batch) return Json();
    const processing::PausedProgress pages = processing::pausedProgress(*folder, batch->id);
    Json reply = nlohmann::ordered_json(*batch);
    reply["progress"] = {{"total", pages.total}, {"completed", pages.completed}, {"failed", pages.failed}};
    return reply;
  });
}

}  // namespace quillmark::host
