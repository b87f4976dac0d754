// quillmark-cli library cleanup-batch and cleanup-jobs as a user runs them, against the fake
// batch APIs: the estimate, a send killed while its second job is on its way, and the poll
// after the restart that collects what was confirmed and fails what never was.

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
  std::vector<std::pair<std::string, std::string>> batchEnvironment() const {
    auto environment = this->environment();
    environment.emplace_back("QUILLMARK_ENDPOINT_ANTHROPIC", server.baseUrl());
    return environment;
  }
  ProcessResult runBatch(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--working-folder", (home / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments, batchEnvironment());
  }
  nlohmann::ordered_json records() const {
    return platform::readJsonFile(home / "work" / "library" / "remote-cleanups.json").value_or(nlohmann::ordered_json());
  }

  testing::FakeBatchServer server;
};

TEST_F(CleanupBatchVerbs, ASendKilledWhileAJobIsOnItsWayIsCollectedAfterTheRestart) {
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
  arguments.insert(arguments.end(), {"--yes", "--working-folder", (home / "work").string()});
  testing::ChildProcess sender(QUILLMARK_CLI_PATH, arguments, batchEnvironment(), home.path());
  for (int wait = 0; wait < 3000 && server.submissionsStarted() < 1; ++wait) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server.submissionsStarted(), 1);
  sender.signal(SIGKILL);
  sender.wait();
  const auto killed = records();
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_TRUE(killed[0]["uploading"].get<bool>());
  EXPECT_EQ(killed[0]["jobs"][0]["id"], "");  // recorded before it left, never confirmed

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

}  // namespace
}  // namespace quillmark::cli
