#pragma once
// How `library` shows what it does: a library as a row or a JSON line, the messages it logs
// on stderr, and the progress of a build as a bar on a terminal.

#include "core/library/library_folder.hpp"
#include "core/library/library_log.hpp"
#include "core/library/library_progress.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::cli {

// "{id}\t{name}\t{N PDFs|not yet scanned}\t{indexed time|not indexed}\t{folder}", or --json
// {"type": "library", ...record, "path"}.
void printLibrary(const library::LibraryFolder& library, const std::optional<std::filesystem::path>& root, bool json);

// {"type": type, ...fields}: a JSON line of `library --json`.
nlohmann::ordered_json typedLine(const char* type, const nlohmann::ordered_json& fields);

// Log lines on stderr: "quillmark-cli: {message}". Thread-safe.
library::LibraryLog stderrLog();

// The bar of a count or build, redrawn on stderr when stderr is a terminal. Thread-safe.
class LibraryProgressBar {
public:
  LibraryProgressBar();
  void show(const library::LibraryProgress& progress);
  // Log lines on stderr above the bar.
  library::LibraryLog log();
  // Ends the bar's line.
  void finish();

private:
  bool terminal_;
};

}  // namespace quillmark::cli
