/*
 * Turns a processing run's updates into terminal output and an exit status. The listener from
 * RunPrinter receives each RunUpdate under the printer's mutex. It records the latest stats and
 * current file, and prints log lines. On a terminal it then redraws the bar through showStatus.
 * finishRun waits for the session, ends the bar, prints the batch and maps the outcome to an exit
 * status.
 */
#include "cli/run_output.hpp"

#include "cli/output.hpp"
#include "cli/status_line.hpp"
#include "cli/verb.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stop_token>

namespace quillmark::cli {
namespace {

constexpr int kBarWidth = 30;

std::string barLine(const processing::ProcessingStats& stats, const std::string& currentFile) {
  const int total = stats.total;
  const int done = stats.completed + stats.failed;
  // Example: total 10, completed 3, failed 1 gives done 4 and filled 4*30/10 = 12. The line is
  // "[############..................] 3/10 (1 failed)".
  const int filled = total > 0 ? std::min(kBarWidth, done * kBarWidth / total) : 0;
  char text[96];
  std::snprintf(text, sizeof text, "[%s%s] %d/%d", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '.').c_str(), stats.completed, total);
  std::string line = text;
  if (const int failed = stats.failed; failed > 0) line += " (" + std::to_string(failed) + " failed)";
  if (const double cost = stats.totalCost; cost > 0) {
    std::snprintf(text, sizeof text, " $%.4f", cost);
    line += text;
  }
  if (!currentFile.empty()) line += " " + terminalSafe(currentFile);
  // Lines longer than 100 bytes are cut to 100.
  return line.size() > 100 ? line.substr(0, 100) : line;
}

}  // namespace

RunPrinter::RunPrinter() : terminal_(::isatty(STDERR_FILENO) == 1) {}

processing::RunListener RunPrinter::listener() {
  return [this](const processing::RunUpdate& update) { print(update); };
}

void RunPrinter::drawBar() { showStatus(barLine(*stats_, currentFile_)); }

void RunPrinter::print(const processing::RunUpdate& update) {
  std::lock_guard lock(mutex_);
  // Each update may carry only some fields, so stats and the current file keep their last values
  // until an update replaces them.
  if (const auto& stats = update.fields.processingStats.value()) stats_ = stats;
  if (const auto& task = update.fields.activeTask.value()) currentFile_ = task->currentFile.value_or("");
  for (const processing::LogEntry& entry : update.logs) {
    // Off a terminal every entry is printed; on a terminal only warnings, errors and successes, so
    // the bar is not buried.
    if (!terminal_ || entry.level == "warning" || entry.level == "error" || entry.level == "success") {
      printErrorLine(entry.level + ": " + entry.message);
    }
  }
  // No bar until the first stats arrive, since drawBar dereferences stats_.
  if (terminal_ && stats_) drawBar();
}

void RunPrinter::finish() {
  std::lock_guard lock(mutex_);
  endStatus();
}

int finishRun(processing::RunSession& session, RunPrinter& printer, const InterruptStop& interrupt, bool json) {
  {
    // Ctrl+C cancels as the Cancel button does: finished pages stay saved.
    std::stop_callback onInterrupt(interrupt.token(), [&session] { session.cancel(); });
    // The callback is destroyed at the end of this block, so a Ctrl+C after the wait no longer
    // calls cancel.
    session.wait();
  }
  printer.finish();
  const std::optional<storage::BatchManifest> batch = session.state().currentBatch;
  if (std::getenv("QUILLMARK_RUN_DIAGNOSTICS")) {
    printErrorLine("[Quillmark] manifest writes: " + std::to_string(session.manifestWrites()));
  }
  if (batch) {
    if (json) {
      printJsonLine(nlohmann::ordered_json(*batch));
    } else {
      printLine(batch->id);
    }
  }
  // Cancellation takes precedence: after Ctrl+C the status is 130 even when a batch was printed.
  if (interrupt.interrupted()) return kExitCancelled;
  if (!batch) return kExitFailed;
  // Any batch status other than "completed" gives 3.
  return batch->status == "completed" ? kExitSuccess : kExitSomeFailed;
}

}  // namespace quillmark::cli
