#pragma once
// A batch clean-up run page by page while the user watches ("Now"): one page at a time (a
// split page's parts four at a time), each saved the moment it is back, the spend checked
// against the budget after every page. Failed pages keep their old clean-ups and are counted;
// the first five are listed in the log.

#include "core/cleanup/batch_plan.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/library/library_log.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::cleanup {

inline constexpr double kShortCleanupRatio = 0.6;  // fewer words than this share of the OCR's
inline constexpr int kListedFailures = 5;

struct LiveRunProgress {
  long long filesTotal = 0;
  long long filesProcessed = 0;
  long long pagesTotal = 0;
  long long pagesProcessed = 0;  // attempted
  long long pagesCleaned = 0;
  long long pagesFailed = 0;
  long long pagesSkipped = 0;  // worked out at the end
  long long pagesShort = 0;
  double accumulatedCostUsd = 0;
  bool budgetReached = false;
  std::optional<std::string> currentFile;
  std::optional<int> currentPage;
  std::optional<std::string> lastError;
};

// "running", "budget-reached", "cancelled", "done", "error"
enum class LiveRunStatus { Running, BudgetReached, Cancelled, Done, Error };
const char* liveRunStatusName(LiveRunStatus status);

// The run as the interface shows it (`libraryBatchCleanup`).
struct LiveRunState {
  std::string libraryId;
  std::string label;
  double budgetUsd = 0;
  std::string mode = "text-image";
  std::string model;
  std::string provider;
  long long fileCount = 0;
  std::string startedAt;
  LiveRunStatus status = LiveRunStatus::Running;
  std::optional<std::string> errorMessage;
  LiveRunProgress progress;
};

nlohmann::ordered_json toJson(const LiveRunProgress& progress);
nlohmann::ordered_json toJson(const LiveRunState& state);

struct LiveRunListener {
  std::function<void(const LiveRunProgress& progress)> progress;  // after every change
  library::LibraryLog log;                                        // lines for the Activity Log
};

struct LiveRunRequest {
  library::LibraryFolder library;
  std::filesystem::path root;  // the library folder, readable now
  std::string label;           // the scope, as messages name it
  double budgetUsd = 0;
  // The provider, key, model and prompt; the page's text, image and mode are filled in here.
  engine::CleanupPageRequest provider;
};

// Runs on the calling thread until the plan is done, the budget is reached, `stop` fires or
// the library turns out removed with its clean-ups. Never throws: an unexpected failure ends
// the run as "error" with "Batch cleanup stopped: {message}" logged.
LiveRunState runLiveCleanup(const library::LibraryContext& context, const LiveRunRequest& request,
                            const PlanSummary& plan, const LiveRunListener& listener, std::stop_token stop);

}  // namespace quillmark::cleanup
