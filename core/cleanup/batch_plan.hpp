#pragma once
// Which pages of the chosen PDFs a batch clean-up sends: those with text, minus, when asked,
// those that already have a clean-up. Only what the estimate and the run need is kept per
// page (its number and length), never the text, so a plan of a whole library stays small;
// the run reads each document's text again, from the cache, when it gets to it.

#include "core/cleanup/library_cleanups.hpp"
#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::cleanup {

struct PlannedPage {
  int pageNumber = 0;
  std::size_t characters = 0;  // of its OCR text
};

// One PDF with pages to clean.
struct CleanupPlan {
  std::string name;
  std::string relativePath;
  std::int64_t size = 0;
  std::int64_t lastModified = 0;
  std::string docHash;
  std::vector<PlannedPage> pages;
};

struct PlanSummary {
  std::vector<CleanupPlan> plans;
  long long pagesTotal = 0;     // pages planned
  long long pagesInFiles = 0;   // pages of every chosen file that could be read
  std::size_t filesChosen = 0;  // files asked for
};

struct PlanCallbacks {
  // "Could not read its text layer: {reason}" for a file, with page 0.
  std::function<void(const std::string& file, int page, const std::string& message)> pageError;
  // After each file: "Counting pages… {done} of {total} files".
  std::function<void(std::size_t done, std::size_t total)> progress;
};

// Reads each file's text with the cache's freshness check (extracting what changed) and plans
// its pages. Index entries of files whose text changed are updated (their `textPages` above
// all) and the index written when any did. `root` is the library folder, readable now. Throws
// util::CancelledError on `stop`.
PlanSummary planCleanup(const library::LibraryContext& context, const library::LibraryFolder& library,
                        const std::filesystem::path& root, const std::vector<std::string>& files, bool skipCleaned,
                        const PlanCallbacks& callbacks = {}, std::stop_token stop = {});

// "Counting pages… {done} of {total} files"
std::string countingText(std::size_t done, std::size_t total);

}  // namespace quillmark::cleanup
