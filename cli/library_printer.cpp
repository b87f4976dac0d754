/*
 * Prints library records as tab-separated text or typed JSON lines, and shows indexing progress as
 * one status line on stderr. LibraryProgressBar checks once whether stderr is a terminal; show and
 * finish draw and clear the status line only then, while log always prints messages to stderr.
 */
#include "cli/library_printer.hpp"

#include "cli/output.hpp"
#include "cli/status_line.hpp"
#include "core/library/add_library.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quillmark::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr size_t kLineWidth = 100;

std::string barLine(const library::LibraryProgress& progress) {
  if (progress.phase == library::ProgressPhase::Enumerating) {
    return "Counting files… " + std::to_string(progress.enumerated) + " found";
  }
  const std::int64_t total = progress.total.value_or(0);
  // The bar fills scanned * 30 / total places, at most 30: 45 of 120 files give 11 '#' and 19 '.'.
  // An unknown or zero total leaves it empty.
  const int filled = total > 0 ? static_cast<int>(std::min<std::int64_t>(kBarWidth, progress.scanned * kBarWidth / total)) : 0;
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                     std::to_string(progress.scanned) + "/" + std::to_string(total) + " · " +
                     std::to_string(progress.built) + " built · " + std::to_string(progress.skipped) + " cached";
  if (progress.failed > 0) line += " · " + std::to_string(progress.failed) + " failed";
  if (progress.etaSeconds) {
    const auto seconds = static_cast<long long>(*progress.etaSeconds);
    char eta[64];
    // The remaining seconds print as minutes and two-digit seconds: 125 gives "2:05 left".
    std::snprintf(eta, sizeof eta, " · %lld:%02lld left", seconds / 60, seconds % 60);
    line += eta;
  }
  if (!progress.currentFile.empty()) line += " " + progress.currentFile;
  // Longer lines are cut at 100 bytes.
  return line.size() > kLineWidth ? line.substr(0, kLineWidth) : line;
}

}  // namespace

void printLibrary(const library::LibraryFolder& library, const std::optional<std::filesystem::path>& root, bool json) {
  if (json) {
    nlohmann::ordered_json line = typedLine("library", library);
    // Without a root, "path" is JSON null rather than absent.
    line["path"] = root ? nlohmann::ordered_json(root->string()) : nlohmann::ordered_json();
    printJsonLine(line);
    return;
  }
  // Text output has five tab-separated fields, with "not yet scanned", "not indexed" and "-"
  // standing in for missing values.
  printLine(library.id + "\t" + library.name + "\t" +
            (library.fileCount ? library::pdfCount(*library.fileCount) : std::string("not yet scanned")) + "\t" +
            library.lastIndexedAt.value_or("not indexed") + "\t" + (root ? root->string() : std::string("-")));
}

nlohmann::ordered_json typedLine(const char* type, const nlohmann::ordered_json& fields) {
  // ordered_json keeps insertion order, so "type" comes first; a "type" field in `fields` replaces
  // its value in place.
  nlohmann::ordered_json line{{"type", type}};
  line.update(fields);
  return line;
}

library::LibraryLog stderrLog() {
  return [](const processing::LogEntry& entry) { printError(entry.message); };
}

LibraryProgressBar::LibraryProgressBar() : terminal_(::isatty(STDERR_FILENO) == 1) {}

void LibraryProgressBar::show(const library::LibraryProgress& progress) {
  if (terminal_) showStatus(barLine(progress));
}

library::LibraryLog LibraryProgressBar::log() {
  return [](const processing::LogEntry& entry) { printError(entry.message); };
}

void LibraryProgressBar::finish() {
  if (terminal_) clearStatus();
}

}  // namespace quillmark::cli
