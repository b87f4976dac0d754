// Bringing a window's queue back: by name from its folder, the decision a window makes at start,
// two windows restoring one queue at once, and the unfinished batch offered as paused.

#include "core/processing/paused_batch.hpp"
#include "core/processing/queue_restore.hpp"
#include "core/processing/run_lock.hpp"
#include "core/state/queue_store.hpp"
#include "core/state/window_sessions.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/page_store.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace quillmark::processing {
namespace {

using Json = nlohmann::json;
using platform::AppDatabase;
using Transaction = AppDatabase::Transaction;

// A fixed instant in milliseconds that every saved queue and heartbeat is dated against, so each
// age in these tests is an exact offset from it.
constexpr std::int64_t kNow = 1'700'000'000'000;
// Milliseconds in a day: 24 * 60 * 60 * 1000 = 86,400,000, so the eight-day case dates its queue
// 691,200,000 ms before kNow.
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

// The saved size of 1, status "completed" and type "image" differ from what a restore should
// report (5 bytes, "queued", "pdf" for three.pdf), so the tests can see which fields are
// recomputed and which, like the thumbnail, are carried over. An edited entry gains a rotation,
// which restore counts in withEdits.
Json entry(const std::string& id, const std::string& name, bool edited = false) {
  Json document = {{"id", id}, {"name", name}, {"size", 1}, {"type", "image"}, {"status", "completed"},
                   {"thumbnail", "data:image/jpeg;base64,AA=="}};
  if (edited) document["edits"] = {{"rotation", 90}};
  return document;
}

// Each test gets a fresh temporary folder holding the Letters source folder and its own app.db, so
// saved sessions never leak between tests.
class QueueRestore : public ::testing::Test {
public:
  void SetUp() override {
    // Only one.jpg, two.png and three.pdf exist in Letters; any other name in a saved queue has
    // nothing to match.
    std::filesystem::create_directories(letters);
    // Five bytes each, which is the size a restored entry reports in place of the saved one.
    for (const char* name : {"one.jpg", "two.png", "three.pdf"}) std::ofstream(letters / name) << "12345";
  }
  // A window's queue as it left it: documents, folder, last update.
  void leaveQueue(const std::string& sid, const std::vector<Json>& entries,
                  const std::optional<std::filesystem::path>& source, std::int64_t at) {
    // The queue and its folder are written in one transact call, the way a window would leave
    // them.
    database->transact([&](Transaction& t) {
      state::saveQueue(t, sid, entries, at);
      // With no source, no pending folder is recorded; that is the state the start decision
      // reports as "dropped" and restoreOfferedQueue refuses.
      if (source) state::setPendingSourceFolder(t, sid, *source, at);
    });
  }
  // An empty result means the session holds no queue, whether it never had one or it was taken.
  std::vector<Json> queueOf(const std::string& sid) {
    return database->transact([&](Transaction& t) { return state::readQueue(t, sid); });
  }

  // Members are initialised in declaration order, so folder must come first: letters and database
  // are both built from it.
  testing::TempFolder folder;
  std::filesystem::path letters = folder / "Letters";
  std::unique_ptr<AppDatabase> database = AppDatabase::Open(folder / "app.db");
};

// Of five entries only one.jpg and three.pdf are found; moved.jpg and notes.txt do not exist, and
// "../secret/x.jpg" is reported missing even though the file it would reach exists.
TEST_F(QueueRestore, FindsDocumentsByNameAtTheFoldersTopLevelOnly) {
  // A real file one level above Letters, so the only reason "../secret/x.jpg" can be missing is
  // that names are looked up at the folder's top level.
  std::filesystem::create_directories(folder / "secret");
  std::ofstream(folder / "secret" / "x.jpg") << "private";
  leaveQueue("gone",
             {entry("a", "one.jpg", true), entry("b", "moved.jpg"), entry("c", "three.pdf"),
              entry("d", "../secret/x.jpg"), entry("e", "notes.txt")},
             letters, kNow);

  // Restores session "gone" from Letters into session "mine".
  const RestoredQueue restored = restoreQueueFromFolder(*database, letters, "gone", "mine", kNow);
  ASSERT_EQ(restored.files.size(), 2u);
  EXPECT_EQ(restored.files[0]["path"], (letters / "one.jpg").string());
  EXPECT_EQ(restored.files[0]["status"], "queued");
  // Five bytes as written in SetUp, replacing the saved size of 1.
  EXPECT_EQ(restored.files[0]["size"], 5) << "the file's size now";
  EXPECT_EQ(restored.files[0]["thumbnail"], "data:image/jpeg;base64,AA==");
  // The second restored file is three.pdf, typed "pdf" from the file although its entry said
  // "image".
  EXPECT_EQ(restored.files[1]["type"], "pdf");
  // Only entry "a" was made with edits, so one.
  EXPECT_EQ(restored.withEdits, 1);
  // Missing names keep the order of the saved entries.
  EXPECT_EQ(restored.missing, (std::vector<std::string>{"moved.jpg", "../secret/x.jpg", "notes.txt"}));
  // Restoring moves the queue: the source session is emptied and "mine" holds only the two files
  // found.
  EXPECT_TRUE(queueOf("gone").empty()) << "the other window's session is taken";
  EXPECT_EQ(queueOf("mine").size(), 2u);
  // The folder is recorded against the new session too, so a later start of "mine" can restore
  // from it.
  const auto source = database->transact([&](Transaction& t) { return state::pendingSourceFolder(t, "mine"); });
  EXPECT_EQ(source, letters);
}

// Two connections race to restore one queue from two threads; exactly one is told it was taken
// elsewhere, and the counts show no entry was restored twice or lost.
TEST_F(QueueRestore, TwoWindowsRestoringOneQueueAtOnceNeverBothGetIt) {
  std::vector<Json> entries;
  // Every entry names one.jpg, which exists, so all 200 are restorable and the totals below must
  // come to exactly 200.
  for (int i = 0; i < 200; ++i) entries.push_back(entry("id" + std::to_string(i), "one.jpg"));
  leaveQueue("gone", entries, letters, kNow);
  // Each window of the app, and quillmark-cli, has its own connection to the database.
  auto other = AppDatabase::Open(folder / "app.db");
  std::optional<RestoredQueue> first;
  std::optional<RestoredQueue> second;
  // The first restore runs on its own thread through the fixture's connection while the second
  // runs here through the other connection.
  std::thread racer([&] { first = restoreOfferedQueue(*database, "gone", "win-a", kNow); });
  second = restoreOfferedQueue(*other, "gone", "win-b", kNow);
  racer.join();
  ASSERT_TRUE(first && second);
  // Comparing the two flags with NE means exactly one of the two results says takenElsewhere.
  EXPECT_NE(first->takenElsewhere, second->takenElsewhere);
  EXPECT_EQ(first->files.size() + second->files.size(), 200u);
  EXPECT_EQ(queueOf("win-a").size() + queueOf("win-b").size(), 200u);
}

// folder/Unplugged is never created, so the offered folder cannot be read; the restore gives an
// empty optional and the saved queue stays put.
TEST_F(QueueRestore, TheOfferedFolderMustBeReadable) {
  leaveQueue("gone", {entry("a", "one.jpg")}, folder / "Unplugged", kNow);
  EXPECT_FALSE(restoreOfferedQueue(*database, "gone", "mine", kNow));
  EXPECT_EQ(queueOf("gone").size(), 1u) << "left alone";
  leaveQueue("nofolder", {entry("a", "one.jpg")}, std::nullopt, kNow);
  // A queue saved with no folder at all is refused in the same way.
  EXPECT_FALSE(restoreOfferedQueue(*database, "nofolder", "mine", kNow));
}

// name becomes the test's name, before puts the database into the state under test, and expect is
// the outcome string Decides derives.
struct StartCase {
  const char* name;
  std::function<void(QueueRestore&)> before;
  std::string expect;  // "restored", "orphan", "permission", "dropped", "nothing"
};

// Inheriting the fixture gives each parameter its own fresh folder and database.
class StartDecision : public QueueRestore, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartDecision, Decides) {
  GetParam().before(*this);
  const StartupQueue start = restoreQueueAtStart(*database, "mine", kNow);
  // GoogleTest streams the message only when the expectation fails, so failure is dereferenced
  // only when it holds a value.
  EXPECT_FALSE(start.failure) << *start.failure;
  // Later checks overwrite earlier ones, so a result carrying several fields reads as dropped
  // before an offer, and as an offer before restored.
  std::string outcome = "nothing";
  if (start.restored) outcome = "restored";
  // The reason's name is "orphan" or "permission" in these cases.
  if (start.offer) outcome = restoreReasonName(start.offer->reason);
  if (start.droppedWithoutFolder) outcome = "dropped";
  EXPECT_EQ(outcome, GetParam().expect);
  if (outcome == "restored") {
    EXPECT_EQ(start.restored->files.size(), 2u);
  }
  if (outcome == "orphan") {
    // Of the two closed windows' queues, "dead" (20,000 ms old, two entries) is offered rather
    // than "older" (60,000 ms old, one entry).
    EXPECT_EQ(start.offer->sid, "dead");
    EXPECT_EQ(start.offer->count, 2);
    // The source name is the folder's last component, not its full path.
    EXPECT_EQ(start.offer->sourceName, "Letters");
  }
  if (outcome == "dropped") {
    EXPECT_TRUE(queueOf("mine").empty());
  }
}

// Both files exist in Letters, so a restore of kTwo finds two files.
const std::vector<Json> kTwo = {entry("a", "one.jpg"), entry("b", "two.png")};

// The last lambda names each instantiation after its case; the eight-day case dates its queue 8 *
// kDay before kNow and expects nothing to be offered.
INSTANTIATE_TEST_SUITE_P(
    QueueAtStart, StartDecision,
    ::testing::Values(
        StartCase{"ReloadWithReadableFolderRestoresWithoutACard",
                  [](QueueRestore& t) { t.leaveQueue("mine", kTwo, t.letters, kNow - 1000); }, "restored"},
        StartCase{"OwnFolderGoneAsksForAClick",
                  [](QueueRestore& t) { t.leaveQueue("mine", kTwo, t.folder / "Unplugged", kNow); }, "permission"},
        StartCase{"OwnQueueWithoutFolderIsDropped",
                  [](QueueRestore& t) { t.leaveQueue("mine", kTwo, std::nullopt, kNow); }, "dropped"},
        StartCase{"ClosedWindowsQueueIsOffered",
                  [](QueueRestore& t) {
                    // A second, older queue alongside "dead", so the case shows which of two is
                    // offered.
                    t.leaveQueue("older", {entry("z", "one.jpg")}, t.letters, kNow - 60000);
                    t.leaveQueue("dead", kTwo, t.letters, kNow - 20000);
                  },
                  "orphan"},
        StartCase{"AWindowStillOpenKeepsItsQueue",
                  [](QueueRestore& t) {
                    t.leaveQueue("open", kTwo, t.letters, kNow);
                    // A heartbeat 4000 ms before kNow marks "open" as a live window, so its queue
                    // is not offered to "mine".
                    state::recordHeartbeat(*t.database, "open", kNow - 4000);
                  },
                  "nothing"},
        StartCase{"AQueueEightDaysOldIsPrunedNotOffered",
                  [](QueueRestore& t) { t.leaveQueue("dead", kTwo, t.letters, kNow - 8 * kDay); }, "nothing"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The newest paused batch is offered first; once a run lock is held on it, the older batch is
// offered instead of nothing.
TEST(PausedBatch, ABatchRunningElsewhereIsNotOfferedAsPaused) {
  testing::TempFolder folder;
  const auto work = folder / "work";
  // Makes a one-document batch whose creation time is set hoursAgo hours back, and returns its id.
  const auto make = [&](const char* name, int hoursAgo) {
    storage::NewBatch batch{.files = {{.id = "f1", .name = "one.jpg", .type = "image", .pageCount = {}, .edits = {}}},
                            .provider = "openai",
                            .threadCount = 1, .name = name};
    return storage::createBatch(work, batch, {}, std::chrono::system_clock::now() - std::chrono::hours(hoursAgo)).id;
  };
  const std::string older = make("older", 2);
  const std::string newer = make("newer", 1);
  ASSERT_EQ(batchToResumeAtStart(work)->id, newer);
  // The lock stays held in running until the end of the test, covering the second lookup.
  const auto running = RunLock::tryAcquire(work, newer);
  ASSERT_TRUE(running);
  const auto offered = batchToResumeAtStart(work);
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->id, older) << "the running batch is passed over, not the rest";
}

// The paused task counts pages, as the run that resumes the batch does, not documents.
TEST(PausedBatch, CountsThePagesOfItsDocuments) {
  // Total 5 is one page for each image plus the register's three; completed 2 is the saved "saved"
  // record plus register-page-1; failed 2 is the register's other two pages, because its document
  // is marked error; "waiting" is neither.
  testing::TempFolder folder;
  const auto work = folder / "work";
  storage::NewBatch batch{.files = {{.id = "saved", .name = "one.jpg", .type = "image", .pageCount = {}, .edits = {}},
                                    {.id = "register", .name = "register.pdf", .type = "pdf", .pageCount = 3, .edits = {}},
                                    {.id = "waiting", .name = "two.jpg", .type = "image", .pageCount = {}, .edits = {}}},
                          .provider = "openai",
                          .threadCount = 1,
                          .name = "Parish"};
  const std::string id = storage::createBatch(work, batch, {}).id;
  // Records are written per page id: the image uses its document id, a PDF page uses the document
  // id with "-page-N".
  for (const char* page : {"saved", "register-page-1"}) {
    storage::TranscriptionRecord record;
    record.fileId = page;
    storage::writeTranscription(storage::batchFolder(work, id), page, record);
  }
  // Index 1 is the register; marking it error turns its unsaved pages into failures rather than
  // pending work.
  storage::changeManifest(work, id, [](storage::BatchManifest& manifest) { manifest.files[1].status = "error"; });

  const PausedProgress progress = pausedProgress(work, id);
  EXPECT_EQ(progress.total, 5);
  EXPECT_EQ(progress.completed, 2);
  EXPECT_EQ(progress.failed, 2) << "the register's two unsaved pages";
}

}  // namespace
}  // namespace quillmark::processing
