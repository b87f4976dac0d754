// quillmark-cli transcribe --batch and jobs as a user runs them, against the fake batch APIs:
// a send killed while its second job is on its way, and the poll after the restart that
// collects what was confirmed and settles what never was.

#include "core/platform/json_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/fake_batch_server.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace quillmark::cli {
namespace {

using namespace std::chrono_literals;

// Each test gets a fresh home, a working folder with an empty batches directory, two JPEG pages in
// docs and its own fake batch server.
class BatchJobVerbs : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "work" / "batches");
    std::filesystem::create_directories(folder / "docs");
    for (int n = 1; n <= 2; ++n) testing::writeJpeg(folder / "docs" / ("page-" + std::to_string(n) + ".jpg"));
  }
  // HOME points at the temporary home and the XDG variables are emptied, so the CLI's app data
  // stays inside it; the provider endpoint is redirected to the fake server with a test key.
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"HOME", home.path().string()},
            {"XDG_DATA_HOME", ""},
            {"XDG_CONFIG_HOME", ""},
            {"QUILLMARK_ENDPOINT_ANTHROPIC", server.baseUrl()},
            {"QUILLMARK_API_KEY", "key-test"}};
  }
  // Every invocation gets --working-folder appended, so batches land in work/batches.
  testing::ProcessResult cli(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--working-folder", (folder / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments, environment());
  }
  // Returns the only batch folder's name, or an empty string when there are none or several, so
  // later comparisons fail rather than picking one.
  std::string onlyBatch() const {
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "work" / "batches")) {
      ids.push_back(entry.path().filename().string());
    }
    return ids.size() == 1 ? ids[0] : "";
  }
  nlohmann::ordered_json manifest(const std::string& batchId) const {
    return *platform::readJsonFile(folder / "work" / "batches" / batchId / "manifest.json");
  }

  testing::TempFolder home;
  testing::TempFolder folder;
  testing::FakeBatchServer server;
};

TEST_F(BatchJobVerbs, SendPollAndStatusesOfAWholeBatch) {
  const auto sent = cli({"transcribe", (folder / "docs").string(), "--batch", "--provider", "anthropic", "--model",
                         "claude-a"});
  ASSERT_EQ(sent.exitStatus, 0) << sent.err;
  const std::string batchId = onlyBatch();
  EXPECT_EQ(sent.out, batchId + "\n");
  EXPECT_EQ(manifest(batchId)["status"], "submitted");

  // While jobs still run, poll exits with status 4 and reports progress: two pages give "0 of 2
  // requests done".
  const auto waiting = cli({"jobs", "poll"});
  EXPECT_EQ(waiting.exitStatus, 4) << waiting.err;
  EXPECT_EQ(waiting.out, batchId + "  running  0 of 2 requests done\n");

  // Once the fake server ends the jobs, polling by batch id imports the results and marks the
  // manifest completed.
  server.endAllJobs();
  const auto done = cli({"jobs", "poll", batchId});
  EXPECT_EQ(done.exitStatus, 0) << done.err;
  EXPECT_EQ(done.out, batchId + "  imported\n");
  EXPECT_EQ(manifest(batchId)["status"], "completed");
  const auto listed = cli({"jobs", "--json"});
  EXPECT_NE(listed.out.find("\"state\":\"imported\""), std::string::npos) << listed.out;
}

TEST_F(BatchJobVerbs, ASendKilledWhileAJobIsOnItsWayLeavesNoJobUnaccountedFor) {
  // Two models make two jobs; the second is held at the provider until the sender is killed.
  server.stallSubmission(1);
  testing::ChildProcess sender(QUILLMARK_CLI_PATH,
                               {"transcribe", (folder / "docs").string(), "--batch", "--provider", "anthropic",
                                "--model", "claude-a", "--model", "claude-b", "--working-folder",
                                (folder / "work").string()},
                               environment(), folder.path());
  // Waits up to 3000 × 10 ms, about 30 seconds, for both submissions to start, so the kill lands
  // while the second one is still held.
  for (int wait = 0; wait < 3000 && server.submissionsStarted() < 2; ++wait) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.submissionsStarted(), 2);
  // SIGKILL gives the CLI no chance to clean up, so the manifest shows only what it had written
  // before the second submission went out.
  sender.signal(SIGKILL);
  sender.wait();
  const std::string batchId = onlyBatch();
  const auto jobs = manifest(batchId)["remote"]["jobs"];
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0]["id"], "msgbatch_1");
  EXPECT_EQ(jobs[1]["id"], "");  // recorded before it left, never confirmed

  server.endAllJobs();
  // The poll after the kill still exits 0: the confirmed job's results are collected even though
  // the other job has no id.
  const auto poll = cli({"jobs", "poll"});
  EXPECT_EQ(poll.exitStatus, 0) << poll.err;
  const auto finished = manifest(batchId);
  EXPECT_EQ(finished["status"], "completed");  // the primary model's pages all came back
  EXPECT_TRUE(std::filesystem::exists(folder / "work" / "batches" / batchId / "transcriptions"));
  const auto listed = cli({"jobs"});
  // The unconfirmed job is listed under "(no id)" with the state "unconfirmed".
  EXPECT_NE(listed.out.find("(no id)  unconfirmed"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace quillmark::cli
