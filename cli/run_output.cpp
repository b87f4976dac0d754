#include "cli/run_output.hpp"

#include "cli/output.hpp"
#include "cli/verb.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stop_token>

namespace quillmark::cli {
namespace {

constexpr int kBarWidth = 30;

std::string barLine(const nlohmann::ordered_json& stats, const std::string& currentFile) {
  const int total = stats.value("total", 0);
  const int done = stats.value("completed", 0) + stats.value("failed", 0);
  const int filled = total > 0 ? std::min(kBarWidth, done * kBarWidth / total) : 0;
  char text[96];
  std::snprintf(text, sizeof text, "[%s%s] %d/%d", std::string(filled, '#').c_str(),
                std::string(kBarWidth - filled, '.').c_str(), stats.value("completed", 0), total);
  std::string line = text;
  if (const int failed = stats.value("failed", 0); failed > 0) line += " (" + std::to_string(failed) + " failed)";
  if (const double cost = stats.value("totalCost", 0.0); cost > 0) {
    std::snprintf(text, sizeof text, " $%.4f", cost);
    line += text;
  }
  if (!currentFile.empty()) line += " " + terminalSafe(currentFile);
  return line.size() > 100 ? line.substr(0, 100) : line;
}

}  // namespace

RunPrinter::RunPrinter() : terminal_(::isatty(STDERR_FILENO) == 1) {}

processing::RunListener RunPrinter::listener() {
  return [this](const processing::RunUpdate& update) { print(update); };
}

void RunPrinter::drawBar() {
  std::fprintf(stderr, "\r\033[K%s", barLine(stats_, currentFile_).c_str());
  std::fflush(stderr);
  barShown_ = true;
}

void RunPrinter::print(const processing::RunUpdate& update) {
  std::lock_guard lock(mutex_);
  if (update.fields.contains("processingStats") && update.fields["processingStats"].is_object()) {
    stats_ = update.fields["processingStats"];
  }
  if (update.fields.contains("activeTask") && update.fields["activeTask"].is_object()) {
    currentFile_ = update.fields["activeTask"].value("currentFile", currentFile_);
  }
  for (const processing::LogEntry& entry : update.logs) {
    const std::string message = terminalSafe(entry.message);
    if (!terminal_) {
      std::fprintf(stderr, "%s: %s\n", entry.level.c_str(), message.c_str());
    } else if (entry.level == "warning" || entry.level == "error" || entry.level == "success") {
      std::fprintf(stderr, "\r\033[K%s: %s\n", entry.level.c_str(), message.c_str());
    }
  }
  if (terminal_ && stats_.is_object()) drawBar();
  std::fflush(stderr);
}

void RunPrinter::finish() {
  std::lock_guard lock(mutex_);
  if (barShown_) std::fputc('\n', stderr);
  barShown_ = false;
}

int finishRun(processing::RunSession& session, RunPrinter& printer, const InterruptStop& interrupt, bool json) {
  {
    // Ctrl+C cancels as the Cancel button does: finished pages stay saved.
    std::stop_callback onInterrupt(interrupt.token(), [&session] { session.cancel(); });
    session.wait();
  }
  printer.finish();
  const nlohmann::ordered_json batch = session.field("currentBatch");
  if (std::getenv("QUILLMARK_RUN_DIAGNOSTICS")) {
    std::fprintf(stderr, "[Quillmark] manifest writes: %d\n", session.manifestWrites());
  }
  if (batch.is_object()) {
    if (json) {
      printJsonLine(batch);
    } else {
      printLine(batch.value("id", ""));
    }
  }
  if (interrupt.interrupted()) return kExitCancelled;
  if (!batch.is_object()) return kExitFailed;
  return batch.value("status", "") == "completed" ? kExitSuccess : kExitSomeFailed;
}

}  // namespace quillmark::cli
