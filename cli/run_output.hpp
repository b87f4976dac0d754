#pragma once
// How transcribe and resume show a run: on a terminal a progress bar on stderr with warnings
// and errors printed above it, otherwise every log line with its level; at the end the batch
// id on stdout (--json: the finalized manifest) and the exit status.

#include "cli/interrupt.hpp"
#include "core/processing/run_session.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace quillmark::cli {

class RunPrinter {
public:
  RunPrinter();
  // The session's listener. Thread-safe.
  processing::RunListener listener();
  // Ends the progress bar's line.
  void finish();

private:
  void print(const processing::RunUpdate& update);
  void drawBar();

  bool terminal_;
  std::mutex mutex_;
  std::optional<processing::ProcessingStats> stats_;  // guarded by mutex_
  std::string currentFile_;             // guarded by mutex_
};

// Runs `start` (which starts the session's run), cancels it on Ctrl+C, waits, prints the
// result and returns the exit status: 0 every document completed, 1 the run could not start,
// 3 some failed, 130 cancelled.
int finishRun(processing::RunSession& session, RunPrinter& printer, const InterruptStop& interrupt, bool json);

}  // namespace quillmark::cli
