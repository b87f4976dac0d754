#pragma once
// A program started in the background, so a test can interrupt or kill it halfway through
// (Ctrl+C, a crash) and then look at what it left behind. Its output goes to files.

#include "tests/support/run_process.hpp"

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::testing {

class ChildProcess {
public:
  // `outputFolder` receives out.txt and err.txt. `environment` as for runProcess.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::pair<std::string, std::string>>& environment,
               const std::filesystem::path& outputFolder);
  // Kills the program when it is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void signal(int number);
  // Waits for the end: exit status (128 + signal when killed) and what it printed.
  ProcessResult wait();

private:
  pid_t pid_ = -1;
  std::filesystem::path outputFolder_;
};

}  // namespace quillmark::testing
