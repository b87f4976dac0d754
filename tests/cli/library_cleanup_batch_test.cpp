// quillmark-cli library cleanup-batch and cleanup-jobs as a user runs them, against the fake
// batch APIs: the estimate, a send killed while its second job is on its way, and the poll
// after the restart that collects what was confirmed and fails what never was; a batch through
// Gemini's batch mode collected, and cleaned pages sent again only when asked.

#include "core/platform/json_file.hpp"
#include "tests/cli/library_verbs.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/fake_batch_server.hpp"

#include <csignal>
#include <thread>

namespace quillmark::cli {
namespace {

using namespace std::chrono_literals;

class CleanupBatchVerbs : public LibraryVerbs {
protected:
  // Points both the Anthropic and the Google endpoints at the fake batch server, so no request
  // leaves the machine.
  std::vector<std::pair<std::string, std::string>> batchEnvironment() const {
    auto environment = this->environment();
    environment.emplace_back("QUILLMARK_ENDPOINT_ANTHROPIC", server.baseUrl());
    environment.emplace_back("QUILLMARK_ENDPOINT_GOOGLE", server.baseUrl());
    return environment;
  }
  ProcessResult runBatch(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--working-folder", (home / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments, batchEnvironment());
  }
  // Reads the cleanup records the program keeps. A missing file yields null, which is how a test
  // sees that nothing was recorded.
  nlohmann::ordered_json records() const {
    return platform::readJsonFile(home / "work" / "library" / "remote-cleanups.json").value_or(nlohmann::ordered_json());
  }

  testing::FakeBatchServer server;
};

TEST_F(CleanupBatchVerbs, ASendKilledWhileAJobIsOnItsWayIsCollectedAfterTheRestart) {
  // Three PDFs sit under 1880 and one under 1881. `--folder 1880` keeps only the three.
  for (int n = 1; n <= 3; ++n) writePdf("1880/issue-" + std::to_string(n) + ".pdf", {"Shipping news of the day"});
  writePdf("1881/issue.pdf", {"Not chosen"});
  addedId();
  const std::vector<std::string> send{"library", "cleanup-batch", "Gazette", "--folder", "1880", "--batch",
                                      "--provider", "anthropic", "--model", "claude-a", "--budget", "5"};

  const auto estimate = runBatch(send);
  ASSERT_EQ(estimate.exitStatus, 0) << estimate.err;
  EXPECT_NE(estimate.out.find("About to clean 3 PDFs of Gazette \u203a 1880 (3 PDFs) using Anthropic"), std::string::npos)
      << estimate.out;
  EXPECT_TRUE(records().is_null());  // nothing is sent without --yes

  // The job is held at the provider until the sender is killed.
  server.stallSubmission(0);
  auto arguments = send;
  // ChildProcess bypasses `runBatch`, so the working folder has to be appended here by hand.
  arguments.insert(arguments.end(), {"--yes", "--working-folder", (home / "work").string()});
  testing::ChildProcess sender(QUILLMARK_CLI_PATH, arguments, batchEnvironment(), home.path());
  // Polls every 10 ms for at most 3000 rounds, about 30 seconds, until the fake server has seen
  // the submission start.
  for (int wait = 0; wait < 3000 && server.submissionsStarted() < 1; ++wait) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.submissionsStarted(), 1);
  sender.signal(SIGKILL);
  sender.wait();
  const auto killed = records();
  ASSERT_EQ(killed.size(), 1u);
  // The record is written, and marked as uploading, before the provider confirms the job.
  EXPECT_TRUE(killed[0]["uploading"].get<bool>());
  EXPECT_EQ(killed[0]["jobs"][0]["id"], "");  // recorded before it left, never confirmed

  // A later `poll` settles the record whose job was never confirmed: it is no longer uploading, it
  // is stopped, all 3 PDFs are failed, and a finish time is set.
  const auto poll = runBatch({"library", "cleanup-jobs", "poll"});
  EXPECT_EQ(poll.exitStatus, 0) << poll.err;
  const auto settled = records();
  EXPECT_FALSE(settled[0]["uploading"].get<bool>());
  EXPECT_TRUE(settled[0]["stopped"].get<bool>());
  EXPECT_EQ(settled[0]["failed"], 3);
  EXPECT_TRUE(settled[0].contains("finishedAt"));
  EXPECT_NE(poll.err.find("Library cleanup of Gazette \u203a 1880 (3 PDFs) is back from Anthropic: 0 pages cleaned, 3 failed"),
            std::string::npos)
      << poll.err;
}

TEST_F(CleanupBatchVerbs, AGoogleBatchIsCollectedAndCleanedPagesAreSentAgainOnlyWithReclean) {
  for (int n = 1; n <= 3; ++n) writePdf("1880/issue-" + std::to_string(n) + ".pdf", {"Shipping news of the day"});
  addedId();
  const std::vector<std::string> google{"library",    "cleanup-batch", "Gazette", "--provider", "google",
                                        "--model", "gemini-scribe"};
  auto send = google;
  send.insert(send.end(), {"--batch", "--yes"});

  // `--batch --yes` sends at once. The fake server then holds one Google job with one request id
  // per page, c1 to c3.
  const auto sent = runBatch(send);
  ASSERT_EQ(sent.exitStatus, 0) << sent.err;
  ASSERT_EQ(server.jobs().size(), 1u);
  EXPECT_EQ(server.jobs()[0].provider, "google");
  EXPECT_EQ(server.jobs()[0].model, "gemini-scribe");
  EXPECT_EQ(server.jobs()[0].requestIds, (std::vector<std::string>{"c1", "c2", "c3"}));
  EXPECT_NE(sent.err.find("Sent 3 pages of Gazette (3 PDFs) to Google"), std::string::npos) << sent.err;

  EXPECT_EQ(runBatch({"library", "cleanup-jobs", "poll"}).exitStatus, 4);  // still running at the provider
  // Ends every job at the fake server, so the next poll can collect their results.
  server.endAllJobs();
  const auto poll = runBatch({"library", "cleanup-jobs", "poll"});
  EXPECT_EQ(poll.exitStatus, 0) << poll.err;
  EXPECT_EQ(records()[0]["cleaned"], 3);
  EXPECT_TRUE(records()[0].contains("finishedAt"));
  // After collecting, the job is deleted at the provider.
  EXPECT_TRUE(server.jobs()[0].deleted);

  // Without `--reclean` the estimate counts 0 pages, since all three are already cleaned. With
  // `--reclean` it counts all 3 again.
  for (const auto& [flags, pages] : {std::pair{std::vector<std::string>{}, 0}, {{"--reclean"}, 3}}) {
    auto estimate = google;
    estimate.insert(estimate.end(), flags.begin(), flags.end());
    estimate.push_back("--json");
    const auto printed = runBatch(estimate);
    ASSERT_EQ(printed.exitStatus, 0) << printed.err;
    EXPECT_EQ(nlohmann::json::parse(printed.out).at("pages"), pages) << ::testing::PrintToString(flags);
  }
}

}  // namespace
}  // namespace quillmark::cli
