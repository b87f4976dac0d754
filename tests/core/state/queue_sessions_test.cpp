// Window sessions and the persisted queue in the app database: liveness, the queue rows and
// their index, clearing one half of a session, pruning, and the queue of older installations.

#include "core/state/queue_store.hpp"
#include "core/state/window_sessions.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::state {
namespace {

using Json = nlohmann::json;
using platform::AppDatabase;
using platform::KeyValueTable;

// A fixed clock value in milliseconds, so every time in these tests is an offset from it and no
// result depends on the real clock.
constexpr std::int64_t kNow = 1'700'000'000'000;
// One day in milliseconds (86,400,000), used to place sessions on either side of the one-week
// pruning limit (8 days against 6).
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

// Each test gets a fresh app database in its own temporary folder, so no rows carry over between
// tests.
class QueueSessions : public ::testing::Test {
protected:
  // Forwards the lambda to database->transact and hands back whatever the lambda returns, so a
  // test can read results out of a transaction.
  template <typename Work>
  auto inTransaction(Work work) {
    return database->transact(work);
  }
  // When the index row is absent this parses "{}", so callers get an empty object instead of an
  // error; whether the row exists at all is checked separately with get.
  Json index() { return Json::parse(database->get(KeyValueTable::Sessions, kQueueSessionsKey).value_or("{}")); }
  // Collects the "name" of each entry readQueue returns for sid, keeping the stored order, so
  // tests can compare both content and order.
  std::vector<std::string> names(const std::string& sid) {
    std::vector<std::string> found;
    for (const Json& entry : inTransaction([&](Transaction& t) { return readQueue(t, sid); })) {
      found.push_back(entry["name"]);
    }
    return found;
  }

  testing::TempFolder folder;
  // Declared after folder, so the folder exists before the database file is opened inside it;
  // members are built in declaration order.
  std::unique_ptr<AppDatabase> database = AppDatabase::Open(folder / "app.db");
};

// The entry carries path and transcription on purpose: the stored row drops both and keeps name
// and lastModified as sourceFileName and sourceLastModified.
Json document(const std::string& id, const std::string& name) {
  return {{"id", id}, {"name", name}, {"path", "/scans/" + name}, {"size", 10}, {"type", "image"},
          {"status", "queued"}, {"lastModified", 5}, {"transcription", "not kept"}};
}

TEST_F(QueueSessions, LivenessFollowsTheLastBeat) {
  // 14,999 ms old counts as live and 15,000 ms does not, so the cutoff is 15 s and exclusive.
  recordHeartbeat(*database, "fresh", kNow - 14999);
  recordHeartbeat(*database, "stale", kNow - 15000);
  // A liveness row whose value is not a number; the session counts as not live.
  database->set(KeyValueTable::LocalStorage, "qm-live:garbled", "soon");
  EXPECT_TRUE(isSessionLive(*database, "fresh", "mine", kNow));
  EXPECT_FALSE(isSessionLive(*database, "stale", "mine", kNow)) << "15 s old is gone";
  EXPECT_FALSE(isSessionLive(*database, "garbled", "mine", kNow));
  EXPECT_FALSE(isSessionLive(*database, "never", "mine", kNow));
  EXPECT_TRUE(isSessionLive(*database, "mine", "mine", kNow)) << "a window's own session, beat or not";

  // Pruning removes the stale and the garbled rows and keeps only the one still inside 15 s.
  pruneLiveness(*database, kNow);
  EXPECT_EQ(database->keys(KeyValueTable::LocalStorage, kLivenessKeyPrefix), std::vector<std::string>{"qm-live:fresh"});
  endHeartbeat(*database, "fresh");
  EXPECT_FALSE(isSessionLive(*database, "fresh", "mine", kNow));
  // forgetAllLiveness clears even a beat recorded at kNow itself.
  recordHeartbeat(*database, "crashed", kNow);
  forgetAllLiveness(*database);
  EXPECT_FALSE(isSessionLive(*database, "crashed", "mine", kNow));
}

TEST_F(QueueSessions, ChangesWriteOnlyTheirRowsAndKeepTheIndex) {
  inTransaction([&](Transaction& t) {
    saveQueue(t, "s1", {document("a", "one.jpg"), document("b", "two.jpg"), document("c", "three.jpg")}, kNow);
    setPendingSourceFolder(t, "s1", "/scans/Letters", kNow + 1);
  });
  const auto rowOfC = database->get(KeyValueTable::Sessions, "pendingQueueEntry:s1:c");
  // A status change sends one document; a removal sends the order alone.
  Json done = document("b", "two.jpg");
  done["status"] = "completed";
  inTransaction([&](Transaction& t) {
    // order nullopt leaves the order as it was, and only b's row is rewritten.
    saveQueueChange(t, "s1", {.order = std::nullopt, .entries = {done}}, kNow + 2);
    // An order without "a" removes a from the queue, and a's row is deleted with it.
    saveQueueChange(t, "s1", {.order = std::vector<std::string>{"c", "b"}, .entries = {}}, kNow + 3);
  });
  EXPECT_EQ(names("s1"), (std::vector<std::string>{"three.jpg", "two.jpg"}));
  EXPECT_EQ(database->get(KeyValueTable::Sessions, "pendingQueueEntry:s1:c"), rowOfC);
  EXPECT_FALSE(database->get(KeyValueTable::Sessions, "pendingQueueEntry:s1:a")) << "a removed document's row goes";
  const Json stored = inTransaction([&](Transaction& t) { return readQueue(t, "s1"); })[1];
  EXPECT_EQ(stored["status"], "completed");
  EXPECT_EQ(stored["sourceFileName"], "two.jpg");
  EXPECT_EQ(stored["sourceLastModified"], 5);
  EXPECT_FALSE(stored.contains("path") || stored.contains("transcription")) << stored;
  // updatedAt is the time of the last change (kNow + 3), count is 2 after the removal, and
  // sourceName is the last part of "/scans/Letters".
  EXPECT_EQ(index()["s1"], (Json{{"updatedAt", kNow + 3}, {"count", 2}, {"sourceName", "Letters"}}));
}

TEST_F(QueueSessions, ClearingOneHalfKeepsTheSessionUntilBothAreGone) {
  inTransaction([&](Transaction& t) {
    saveQueue(t, "s1", {document("a", "one.jpg")}, kNow);
    setPendingSourceFolder(t, "s1", "/scans/Letters", kNow);
    // An empty order empties the queue while the source folder is still set.
    saveQueueChange(t, "s1", {.order = std::vector<std::string>{}, .entries = {}}, kNow);
  });
  EXPECT_TRUE(index().contains("s1")) << "an emptied queue whose folder is kept";
  EXPECT_TRUE(database->keys(KeyValueTable::Sessions, "pendingQueue").empty()) << "its rows are gone";
  inTransaction([&](Transaction& t) { clearPendingSourceFolder(t, "s1"); });
  // Clearing the folder removes the session's last half, so the session goes and, as it was the
  // only one, so does the index row.
  EXPECT_FALSE(database->get(KeyValueTable::Sessions, kQueueSessionsKey)) << "the last session leaves no index";
  EXPECT_TRUE(database->keys(KeyValueTable::Sessions).empty());
}

TEST_F(QueueSessions, PruningDropsDeadSessionsThatAreEmptyOrAWeekOld) {
  inTransaction([&](Transaction& t) {
    // old and liveold are 8 days old, recent is 6; only liveold will be reported live.
    saveQueue(t, "old", {document("a", "one.jpg")}, kNow - 8 * kDay);
    saveQueue(t, "recent", {document("b", "two.jpg")}, kNow - 6 * kDay);
    saveQueue(t, "liveold", {document("c", "three.jpg")}, kNow - 8 * kDay);
  });
  Json withEmpty = index();
  // Written straight into the index without rows: one entry with count 0 and one whose id holds a
  // colon.
  withEmpty["empty"] = {{"updatedAt", kNow}, {"count", 0}};
  withEmpty["bad:id"] = {{"updatedAt", kNow}};
  database->set(KeyValueTable::Sessions, kQueueSessionsKey, withEmpty.dump());

  inTransaction([&](Transaction& t) {
    // The predicate tells pruning which sessions are live; here only liveold is.
    pruneQueueSessions(t, [](const std::string& sid) { return sid == "liveold"; }, kNow);
  });
  std::vector<std::string> left;
  const Json after = index();
  for (const auto& [sid, entry] : after.items()) left.push_back(sid);
  // old goes for being dead and over a week old, empty for count 0, and bad:id is dropped as well;
  // liveold stays because it is live, recent because it is under a week. nlohmann::json sorts
  // object keys, so items() yields them alphabetically.
  EXPECT_EQ(left, (std::vector<std::string>{"liveold", "recent"}));
  // Pruning removes the session's queue rows too, not just its index entry.
  EXPECT_TRUE(names("old").empty());
}

TEST_F(QueueSessions, TheQueueOfOlderInstallationsIsListedAsLegacy) {
  const Json legacy = Json::array({{{"id", "x"}, {"name", "old.png"}}, {{"id", "y"}, {"name", "older.png"}}});
  // The older layout keeps the whole queue as one array under "pendingQueue" and the folder under
  // "pendingSourceDirectory".
  database->set(KeyValueTable::Sessions, "pendingQueue", legacy.dump());
  database->set(KeyValueTable::Sessions, "pendingSourceDirectory", "/scans/Parish");
  inTransaction([&](Transaction& t) { saveQueue(t, "s1", {document("a", "one.jpg")}, kNow - 5); });
  // The legacy queue appears as a session with sid "legacy" next to s1.
  const auto sessions = inTransaction([&](Transaction& t) { return listQueueSessions(t, kNow); });
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[1].sid, "legacy");
  // Its count is the array length, updatedAt is the now passed to listQueueSessions, and
  // sourceName is the last part of "/scans/Parish".
  EXPECT_EQ(sessions[1].count, 2);
  EXPECT_EQ(sessions[1].updatedAt, kNow);
  EXPECT_EQ(sessions[1].sourceName, "Parish");
  EXPECT_EQ(names("legacy"), (std::vector<std::string>{"old.png", "older.png"}));
  inTransaction([&](Transaction& t) { deleteQueueSession(t, "legacy"); });
  // Deleting the legacy session removes the old array key itself.
  EXPECT_FALSE(database->get(KeyValueTable::Sessions, "pendingQueue"));
}

TEST_F(QueueSessions, ASessionIdCannotReachAnotherSessionsRows) {
  inTransaction([&](Transaction& t) { saveQueue(t, "s1", {document("a", "one.jpg")}, kNow); });
  for (const std::string sid : {"s1:a", "", "../s1", "s1 "}) {
    EXPECT_THROW(inTransaction([&](Transaction& t) { deleteQueueSession(t, sid); }), util::Error) << sid;
  }
  EXPECT_EQ(names("s1"), std::vector<std::string>{"one.jpg"});
  // An entry without an id cannot become a stored row.
  EXPECT_THROW(persistedQueueEntry(Json{{"name", "no id.jpg"}}), util::Error);
}

}  // namespace
}  // namespace quillmark::state
