// A run started through the bridge: it belongs to the calling window, whose events carry its
// progress, and the batch lock can be asked about.

#include "core/platform/app_database.hpp"
#include "core/platform/json_file.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/steady_provider.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

class RunCommands : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(home / "work");
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
    useProvider(provider.baseUrl());
  }

  // The window's session outlives the test unless the window closes, and its updates would
  // reach this test's services after they are gone.
  void TearDown() override { endWindowRun("win-2"); }

  // The local provider needs no key from the credential store.
  static void useProvider(const std::string& baseUrl) {
    state::SettingsStore store(platform::AppDatabase::shared());
    auto settings = store.settings();
    settings["providers"]["local"]["baseUrl"] = baseUrl;
    store.saveSettings(settings);
  }

  // Queue files of `count` one-page images.
  Json pages(int count) const {
    Json files = Json::array();
    for (int page = 1; page <= count; ++page) {
      const auto path = home / ("page" + std::to_string(page) + ".jpg");
      testing::writeJpeg(path);
      files.push_back({{"id", "queue-" + std::to_string(page)}, {"path", path.string()}});
    }
    return files;
  }

  CommandReply run(const std::string& command, const Json& args) {
    CommandContext context{"win-2", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  testing::SteadyProviderServer provider;
  RecordingServices services;
};

TEST_F(RunCommands, ARunReportsToItsOwnWindowUntilItEnds) {
  testing::writeJpeg(home / "page.jpg");
  const CommandReply started =
      run("run_start", {{"files", {{{"id", "queue-1"}, {"path", (home / "page.jpg").string()}}}},
                        {"provider", "local"}});
  ASSERT_TRUE(started.ok) << started.payload;
  EXPECT_EQ(Json::parse(started.payload), (Json{{"started", true}}));

  Json fields = Json::object();
  std::vector<std::string> logs;
  bool queueCompleted = false;
  for (int wait = 0; wait < 1000; ++wait) {
    fields = Json::object();
    logs.clear();
    for (const auto& event : services.events()) {
      EXPECT_EQ(event.window, "win-2");
      EXPECT_EQ(event.name, "qm:run");
      fields.update(event.payload["fields"]);
      for (const auto& entry : event.payload["logs"]) logs.push_back(entry["message"]);
      for (const auto& change : event.payload["queue"]) {
        queueCompleted = queueCompleted || (change["id"] == "queue-1" && change.value("status", "") == "completed");
      }
    }
    if (fields.value("isProcessing", true) == false && fields.contains("activeTask") && fields["activeTask"].is_null()) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(queueCompleted);
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Completed processing 1 items (0 failed)"), logs.end());
  const std::string batchId = fields["currentBatch"]["id"];
  EXPECT_EQ(fields["currentBatch"]["status"], "completed");
  EXPECT_TRUE(std::filesystem::exists(home / "work" / "batches" / batchId / "transcriptions" / "queue-1.json"));
  // The run thread lets go of the batch just after its last report.
  CommandReply held = run("run_lock_held", {{"batchId", batchId}});
  for (int wait = 0; wait < 200 && held.payload != "false"; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    held = run("run_lock_held", {{"batchId", batchId}});
  }
  EXPECT_EQ(held.payload, "false");
  const CommandReply state = run("run_state", Json::object());
  EXPECT_EQ(Json::parse(state.payload)["isProcessing"], false);
}

TEST_F(RunCommands, ClosingTheWindowStopsItsRun) {
  testing::SteadyProviderServer slow(std::chrono::seconds(3));
  useProvider(slow.baseUrl());
  ASSERT_TRUE(run("run_start", {{"files", pages(3)}, {"provider", "local"}, {"workers", 1}}).ok);
  for (int wait = 0; wait < 1000 && slow.requestCount() == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(slow.requestCount(), 1);

  endWindowRun("win-2");
  // Over when it returns: no further page was asked for, and a run cancelled before any page
  // finished leaves no batch behind.
  EXPECT_EQ(slow.requestCount(), 1);
  EXPECT_TRUE(std::filesystem::is_empty(home / "work" / "batches"));
  EXPECT_EQ(Json::parse(run("run_state", Json::object()).payload)["isProcessing"], false);
}

// The desktop refuses what the CLI refuses: a batch another run is writing cannot be deleted
// from under it, and a rename made meanwhile is not undone by the run's own saves.
TEST_F(RunCommands, ARunningBatchIsNotDeletedAndARenameMadeMeanwhileIsKept) {
  testing::SteadyProviderServer slow(std::chrono::milliseconds(800));
  useProvider(slow.baseUrl());
  ASSERT_TRUE(run("run_start", {{"files", pages(2)}, {"provider", "local"}, {"workers", 1}}).ok);
  std::string batchId;
  for (int wait = 0; wait < 1000 && (batchId.empty() || slow.requestCount() == 0); ++wait) {
    for (const auto& event : services.events()) {
      const Json& fields = event.payload["fields"];
      if (fields.contains("currentBatch") && fields["currentBatch"].is_object()) batchId = fields["currentBatch"]["id"];
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(batchId.empty());

  EXPECT_EQ(run("run_lock_held", {{"batchId", batchId}}).payload, "true");
  const CommandReply deleted = run("batch_delete", {{"batchId", batchId}});
  EXPECT_FALSE(deleted.ok);
  EXPECT_EQ(deleted.payload, "DataError: Batch " + batchId +
                                 " is being processed in another window or process; it can be deleted when that run "
                                 "has stopped");
  EXPECT_TRUE(run("batch_rename", {{"batchId", batchId}, {"name", "Renamed meanwhile"}}).ok);
  for (int wait = 0; wait < 1000 && run("run_lock_held", {{"batchId", batchId}}).payload == "true"; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto manifest = platform::readJsonFile(home / "work" / "batches" / batchId / "manifest.json");
  ASSERT_TRUE(manifest);
  EXPECT_EQ((*manifest)["name"], "Renamed meanwhile");
  EXPECT_EQ((*manifest)["status"], "completed");
}

}  // namespace
}  // namespace quillmark::host
