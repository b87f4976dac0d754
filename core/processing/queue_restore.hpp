#pragma once
// Bringing a window's queue back: at start (its own queue after a reload, or the offer of a
// queue whose window is gone) and from the restore card. A queue is restored by finding its
// documents again by name at the top level of the folder they came from.
//
// A restore takes the offered session's queue and writes it as the window's own in one
// transaction of the app database, so two windows that restore the same queue at once never
// both get it: the second finds it empty (`takenElsewhere`).
//
// All functions may be called from any thread; times are ms since the epoch.

#include "core/platform/app_database.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::processing {

enum class RestoreReason { Orphan, Permission };  // "orphan", "permission"

const char* restoreReasonName(RestoreReason reason);

// The queue a window may take over, shown on its restore card.
struct RestoreOffer {
  int count = 0;
  std::string sid;
  RestoreReason reason = RestoreReason::Orphan;
  std::optional<std::string> sourceName;
};

struct RestoredQueue {
  std::vector<nlohmann::json> files;  // queue documents (path in the folder, status "queued")
  int withEdits = 0;                  // of `files`, those with image edits
  std::vector<std::string> missing;   // names not found in the folder
  bool takenElsewhere = false;        // the offered queue was empty: another window restored it
  std::optional<std::filesystem::path> folder;  // the window's source folder now, when any was found
};

// Restores the queue of `offeredSid` from `folder` as the queue of `ownSid` (they may be the
// same). Found documents become the window's queue and `folder` its source folder; the offered
// session, when another's, is deleted. When nothing is found the offered session is deleted.
// Throws util::Error on a database failure, with nothing changed.
RestoredQueue restoreQueueFromFolder(platform::AppDatabase& database, const std::filesystem::path& folder,
                                     const std::string& offeredSid, const std::string& ownSid, std::int64_t nowMs);

// The restore card's button: the offered session's folder when it can be read, then as above;
// std::nullopt when no folder is stored or it cannot be read (nothing changed).
std::optional<RestoredQueue> restoreOfferedQueue(platform::AppDatabase& database, const std::string& offeredSid,
                                                 const std::string& ownSid, std::int64_t nowMs);

// What a window's start found for its queue; at most one of the first three is set.
struct StartupQueue {
  std::optional<RestoredQueue> restored;  // its own queue, back from its readable folder
  std::optional<RestoreOffer> offer;
  bool droppedWithoutFolder = false;      // its own queue had no folder and was cleared
  std::optional<std::string> failure;     // what went wrong; the window's queue and folder were cleared
};

// Prunes dead liveness keys and stale sessions, then restores the window's own queue or finds
// the newest queue of a window that is gone to offer. Never throws.
StartupQueue restoreQueueAtStart(platform::AppDatabase& database, const std::string& ownSid, std::int64_t nowMs);

}  // namespace quillmark::processing
