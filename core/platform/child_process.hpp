#pragma once
// Running another program and waiting for it, without a shell: the arguments reach it as they
// are, so no file name can turn into a command.

#include <string>
#include <vector>

namespace quillmark::platform {

// Runs `argv` (argv[0] looked up on PATH) with this process's environment and standard
// streams, waits, and returns its exit status (128 + the signal when a signal ended it).
// Throws util::Error (Io) when the program cannot be started.
int runProgramAndWait(const std::vector<std::string>& argv);

}  // namespace quillmark::platform
