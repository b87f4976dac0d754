/*
 * Starts a program directly with posix_spawnp, blocks until it ends and folds its wait status into
 * one exit code.
 */
#include "core/platform/child_process.hpp"

#include "core/util/error.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace quillmark::platform {
namespace {

constexpr int kSignalStatusBase = 128;

}  // namespace

int runProgramAndWait(const std::vector<std::string>& argv) {
  if (argv.empty()) throw util::Error(util::ErrorKind::Internal, "No program to run");
  std::vector<char*> arguments;
  for (const auto& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp returns its error number rather than setting errno, so `started` is what feeds
  // strerror.
  const int started = posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ);
  if (started != 0) {
    throw util::Error(util::ErrorKind::Io, "Could not start " + argv[0] + ": " + std::strerror(started));
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw util::Error(util::ErrorKind::Io, "Lost track of " + argv[0]);
  }
  // A signal ends the child as 128 plus its number: SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace quillmark::platform
