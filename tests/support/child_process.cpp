/*
 * Runs a program in the background for tests that interrupt it. The constructor forks; the child
 * sends stdout and stderr to out.txt and err.txt in the output folder, applies the extra
 * environment and executes the program. The parent keeps only the pid. wait() reaps the child and
 * reads both files, while signal() and the destructor act only on a child that has not been reaped
 * yet.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillmark::testing {
namespace {

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::filesystem::path& outputFolder)
    : outputFolder_(outputFolder) {
  const std::string out = (outputFolder / "out.txt").string();
  const std::string err = (outputFolder / "err.txt").string();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The parent returns here, so everything below runs only in the child.
  if (pid_ != 0) return;
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(outFd, STDOUT_FILENO);
  ::dup2(errFd, STDERR_FILENO);
  // The overwrite flag is 1, so given values replace inherited ones of the same name.
  for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The program path is also argv[0], and execv needs the list to end in a null pointer.
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void ChildProcess::signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

ProcessResult ChildProcess::wait() {
  ProcessResult result;
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped, so signal() and the destructor leave the pid alone afterwards.
    pid_ = -1;
    // A normal exit gives its own status. A child ended by SIGKILL (9) reports 137, and one ended
    // by SIGINT (2) reports 130.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // The files are read even when no child was waited for, so a second wait() returns the output
  // again.
  result.out = readAll(outputFolder_ / "out.txt");
  result.err = readAll(outputFolder_ / "err.txt");
  return result;
}

}  // namespace quillmark::testing
