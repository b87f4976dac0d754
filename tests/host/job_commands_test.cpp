// A queue sent through the bridge as provider batch jobs: the send checks the jobs at once,
// every window hears the check as "qm:jobs", a window opened later starts from jobs_state, and
// the check made once the provider is done finalizes the batch.

#include "core/platform/app_database.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/working_folder.hpp"
#include "core/platform/json_file.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/window_runs.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/fake_batch_server.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Credential account stored in SetUp and deleted in TearDown.
constexpr const char* kKeyAccount = "apiKey.anthropic";
constexpr const char* kWindow = "win-3";

// Each test gets its own home and data folders, a working folder, and a fake batch server that the
// anthropic endpoint variable points at.
class JobCommands : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(home / "work");
    storage::HandleStore handles(platform::AppDatabase::shared());
    // Selects home/work as the working folder in the shared app database.
    storage::selectWorkingFolder(handles, home / "work");
    const CommandReply stored = run("credential_set", {{"account", kKeyAccount}, {"value", "key-test"}});
    ASSERT_TRUE(stored.ok) << stored.payload;
  }

  // The window's session outlives the test unless the window closes: its updates would reach
  // this test's services after they are gone.
  void TearDown() override {
    endWindowRun(kWindow);
    run("credential_delete", {{"account", kKeyAccount}});
  }

  CommandReply run(const std::string& command, const Json& args) {
    CommandContext context{kWindow, &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  // Writes count JPEG pages named letter1.jpg, letter2.jpg and so on, and lists them in order with
  // the ids queue-1, queue-2 and so on.
  Json pages(int count) const {
    Json files = Json::array();
    for (int page = 1; page <= count; ++page) {
      const auto path = home / ("letter" + std::to_string(page) + ".jpg");
      testing::writeJpeg(path);
      files.push_back({{"id", "queue-" + std::to_string(page)}, {"path", path.string()}});
    }
    return files;
  }

  testing::TempFolder home;
  // Members are built in declaration order, so these variables are set from home's path before the
  // server and services exist and are reset only after those are destroyed.
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  testing::FakeBatchServer provider;
  // The anthropic endpoint is the fake server's address, so batches go to it.
  testing::ScopedEnvironment endpoint{"QUILLMARK_ENDPOINT_ANTHROPIC", provider.baseUrl()};
  RecordingServices services;
};

TEST_F(JobCommands, ABatchSentFromAWindowIsWatchedByEveryWindowUntilItComesBack) {
  const CommandReply started = run("run_start", {{"files", pages(2)}, {"provider", "anthropic"},
                                                 {"models", {"model-a"}}, {"mode", "batch"}});
  ASSERT_TRUE(started.ok) << started.payload;
  // The check after the send is announced asynchronously, so the test waits up to 30 seconds for
  // the first qm:jobs event.
  ASSERT_TRUE(services.waitForEvents("qm:jobs", 1, std::chrono::seconds(30)));
  ASSERT_EQ(provider.jobs().size(), 1u);
  // Request ids p1 and p2 follow the order of the two pages.
  EXPECT_EQ(provider.jobs()[0].requestIds, (std::vector<std::string>{"p1", "p2"}));

  const RecordingServices::Event sent = services.eventsNamed("qm:jobs").back();
  EXPECT_FALSE(sent.window.has_value());  // every window, not only the sender
  ASSERT_EQ(sent.payload["waiting"].size(), 1u);
  const Json waiting = sent.payload["waiting"][0];
  EXPECT_EQ(waiting["state"], "running");
  EXPECT_EQ(waiting["total"], 2);
  EXPECT_EQ(waiting["provider"], "anthropic");
  // jobs_state returns the same waiting list that the event carried.
  EXPECT_EQ(Json::parse(run("jobs_state", Json::object()).payload), sent.payload["waiting"]);

  // Once the server reports every job ended, one jobs_check finalizes the batch. The batch moves
  // to finished, leaves waiting, and one log message is written.
  provider.endAllJobs();
  const CommandReply checked = run("jobs_check", Json::object());
  ASSERT_TRUE(checked.ok) << checked.payload;
  const Json report = Json::parse(checked.payload);
  const std::string batchId = waiting["batchId"];
  EXPECT_EQ(report["finished"], Json::array({batchId}));
  EXPECT_TRUE(report["waiting"].empty());
  ASSERT_EQ(report["logs"].size(), 1u);
  EXPECT_EQ(report["logs"][0]["message"], "\"" + waiting["batchName"].get<std::string>() + "\" is back from Anthropic.");
  // With nothing waiting, jobs_state is empty.
  EXPECT_TRUE(Json::parse(run("jobs_state", Json::object()).payload).empty());

  // Results stay readable by batch id after the batch has left the waiting list.
  const CommandReply results = run("jobs_batch_results", {{"batchId", batchId}});
  ASSERT_TRUE(results.ok) << results.payload;
  EXPECT_EQ(Json::parse(results.payload)["manifest"]["status"], "completed");
  // One record for each page sent.
  EXPECT_EQ(Json::parse(results.payload)["records"].size(), 2u);
}

}  // namespace
}  // namespace quillmark::host
