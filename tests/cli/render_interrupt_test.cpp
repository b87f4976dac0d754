// Ctrl+C during quillmark-cli render: the run stops, the pages written so far stay whole, and
// the exit status says it was cancelled.

#include "tests/support/blank_pdf.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

// Starts the CLI with its stdout on a pipe the test reads line by line.
struct RunningCli {
  // The child's pid, which stays -1 until fork runs. out reads the child's stdout and stays
  // nullptr until fdopen.
  pid_t pid = -1;
  FILE* out = nullptr;

  // Forks and execs the CLI with its stdout on a pipe. After dup2 the child closes both pipe ends,
  // so its stdout is the only writer. The parent closes the write end, so fgets sees end of file
  // once the child exits. _exit(127) after a failed execv leaves the test process's buffers and
  // handlers untouched in the child.
  explicit RunningCli(const std::vector<std::string>& arguments) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      // argv points into the caller's strings. After fork the child has its own copy of that
      // memory, so the pointers stay valid through execv.
      std::vector<char*> argv{const_cast<char*>(QUILLMARK_CLI_PATH)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(QUILLMARK_CLI_PATH, argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    out = ::fdopen(pipeFds[0], "r");
  }

  // Returns one line including its newline, or an empty string at end of file or on a read error.
  // A line longer than the buffer comes back in pieces.
  std::string readLine() {
    char buffer[4096];
    return std::fgets(buffer, sizeof buffer, out) ? std::string(buffer) : std::string();
  }

  // Reaps the child and closes the pipe. A death by signal maps to 128 plus the signal number, so
  // SIGINT gives 130 whether the CLI exits with that status itself or is killed by the signal.
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST(RenderInterrupt, CtrlCStopsTheRunAndKeepsTheWrittenPagesWhole) {
  // Enough pages at a high DPI that the run cannot finish before the interrupt arrives.
  constexpr int kPages = 200;
  testing::TempFolder folder;
  std::ofstream(folder / "ledger.pdf", std::ios::binary) << testing::blankPdf(kPages, 600);
  RunningCli cli({"render", (folder / "ledger.pdf").string(), "--dpi", "400", "--jobs", "2",
                  "--out", (folder / "out").string()});

  // Waiting for the first "page " line proves that at least one page was written before Ctrl+C is
  // sent.
  const std::string first = cli.readLine();
  ASSERT_EQ(first.rfind("page ", 0), 0u) << first;
  ::kill(cli.pid, SIGINT);
  // Drains stdout to end of file, so the child never blocks on a full pipe and wait() can return.
  while (!cli.readLine().empty()) {
  }
  EXPECT_EQ(cli.wait(), 130);

  int written = 0;
  // Any file that does not end in .jpg, such as a partial temporary write, fails the test.
  for (const auto& entry : fs::directory_iterator(folder / "out")) {
    ASSERT_EQ(entry.path().extension(), ".jpg") << "left behind: " << entry.path();
    // imread gives an empty image, with zero columns, for a truncated or unreadable file. A full
    // width therefore shows the page was written whole.
    EXPECT_EQ(cv::imread(entry.path().string()).cols, 3333) << entry.path();
    ++written;
  }
  EXPECT_GE(written, 1);
  // At least one page and fewer than all of them: the run stopped early and did not finish.
  EXPECT_LT(written, kPages);
}

}  // namespace
}  // namespace quillmark::cli
