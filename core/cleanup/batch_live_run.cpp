/*
 * Runs a planned clean-up live. LiveRun walks the plan file by file and page by page, sends each
 * page through cleanLibraryPage, saves each result at once through the library's clean-up store,
 * and reports to the listener after every change. The stop token and ended_ end the loops early;
 * ended_ is set when the budget is reached, a save is refused or the library turns out removed.
 * finish then picks the final status and logs one summary line. An exception escaping the loop
 * becomes an Error state, so runLiveCleanup returns a state instead of throwing.
 */
#include "core/cleanup/batch_live_run.hpp"

#include "core/cleanup/batch_planned_file.hpp"
#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_page_cleanup.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/engine/repetition.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"

#include <cstdio>

namespace quillmark::cleanup {
namespace {

using processing::LogEntry;

constexpr double kBudgetSlack = 1e-9;  // sums of cents are not exact in binary

// Fixed decimals for the log lines: 1.5 with 2 decimals gives "1.50".
std::string money(double dollars, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, dollars);
  return text;
}

std::string messageOf(const std::exception& failure) { return failure.what(); }

// The run's state and its reporting; every step below reads as one line of the algorithm.
class LiveRun {
public:
  // Context, request, plan and listener are held by reference and must outlive the run. filesTotal
  // counts only planned files, while fileCount counts every file chosen, so the two can differ.
  LiveRun(const library::LibraryContext& context, const LiveRunRequest& request, const PlanSummary& plan,
          const LiveRunListener& listener, std::stop_token stop)
      : context_(context), request_(request), plan_(plan), listener_(listener), stop_(std::move(stop)),
        cleanups_(context, request.library.id) {
    state_.libraryId = request.library.id;
    state_.label = request.label;
    state_.budgetUsd = request.budgetUsd;
    state_.model = engine::cleanupModelSettings(request.provider).model;
    state_.provider = request.provider.providerName;
    state_.fileCount = static_cast<long long>(plan.filesChosen);
    state_.startedAt = storage::nowIso();
    progress().filesTotal = static_cast<long long>(plan.plans.size());
    progress().pagesTotal = plan.pagesTotal;
  }

  LiveRunState run() {
    publish();
    try {
      for (const CleanupPlan& file : plan_.plans) {
        // Checking before each file lets a stop or an early end skip the rest, while finish still
        // runs and sets the status and summary.
        if (stop_.stop_requested() || ended_) break;
        cleanFile(file);
        ++progress().filesProcessed;
        progress().currentPage.reset();
        publish();
      }
      finish();
    } catch (const std::exception& failure) {
      state_.status = LiveRunStatus::Error;
      state_.errorMessage = messageOf(failure);
      tell(processing::error("Batch cleanup stopped: " + messageOf(failure)));
    }
    // A last publish lets the listener see the final status and counts.
    publish();
    return state_;
  }

private:
  LiveRunProgress& progress() { return state_.progress; }

  void cleanFile(const CleanupPlan& file) {
    progress().currentFile = file.relativePath;
    const auto read =
        readPlannedFile({context_.workingFolder, request_.library.id, request_.root}, file.relativePath, stop_);
    // An empty read skips the file without counting its pages; a reported problem fails all its
    // pages at once.
    if (!read) return;
    if (!read->problem.empty()) return failWholeFile(file, read->problem);
    for (const PlannedPage& planned : file.pages) {
      // Stop is checked before each page, so once stop is requested at most the page in hand is
      // finished.
      if (stop_.stop_requested() || ended_) return;
      cleanPage(file, read->document, read->pdf, planned.pageNumber);
      publish();
      // The budget is checked only after a page's cost is added, so the run can overshoot by one
      // page: at $0.98 of $1 spent, a $0.05 page stops it at $1.03.
      checkBudget();
    }
  }

  void failWholeFile(const CleanupPlan& file, const std::string& reason) {
    const std::string message = "Could not read the file: " + reason;
    // Each page of an unreadable file counts as both processed and failed, but only one failure
    // line is listed for the whole file.
    progress().pagesProcessed += static_cast<long long>(file.pages.size());
    progress().pagesFailed += static_cast<long long>(file.pages.size());
    progress().lastError = message;
    listFailure("Skipped " + file.relativePath + ": " + message);
    publish();
  }

  void cleanPage(const CleanupPlan& file, const library::DocumentText& document, const std::filesystem::path& pdf,
                 int pageNumber) {
    progress().currentPage = pageNumber;
    publish();
    // Counted as attempted before the call; a cancellation undoes this below.
    ++progress().pagesProcessed;
    const library::PageText* text = pageWithText(document, pageNumber);
    // The text layer read now may no longer have the planned page.
    if (!text) return failPage(file, pageNumber, "The page has no text any more");
    const LibraryPageRequest page = libraryPageRequest(request_.provider, *text, pdf, stop_);
    try {
      // The removed check lets cleaning notice a library removed with its clean-ups; that ends the
      // whole run rather than one page.
      const LibraryPageResult result = cleanLibraryPage([this] { return cleanups_.isRemoved(); }, page);
      addCost(result.cost);
      store(document.docHash, pageNumber, result, page.byColumn, text->text);
    } catch (const RemovedLibraryError& failure) {
      // Every failure that carries a cost still adds it, so the spend includes paid calls that
      // failed.
      addCost(failure.cost());
      endWithError(messageOf(failure));
    } catch (const engine::CleanupError& failure) {
      addCost(failure.cost());
      // Once stop is requested, a failure is neither counted nor listed as a page failure.
      if (!stop_.stop_requested()) failPage(file, pageNumber, messageOf(failure));
    } catch (const util::CancelledError&) {
      --progress().pagesProcessed;  // the page was not attempted to the end; the run ends
    } catch (const std::exception& failure) {
      if (!stop_.stop_requested()) failPage(file, pageNumber, messageOf(failure));
    }
  }

  void store(const std::string& docHash, int pageNumber, const LibraryPageResult& result, bool byColumn,
             const std::string& ocrText) {
    const CleanupRecord record = cleanupRecordOf(docHash, pageNumber, result);
    // A refused save counts the page as failed and ends the run with an error; the loops stop at
    // their next check.
    if (!saveCleanup(cleanups_, cleanups_.places(), request_.library.id, record, cleanups_.log())) {
      ++progress().pagesFailed;
      progress().lastError = kSaveRefusedMessage;
      endWithError(kSaveRefusedMessage);
      return;
    }
    ++progress().pagesCleaned;
    // Only pages cleaned by column can count as short, when lengthRatio falls under
    // kShortCleanupRatio, e.g. 0.5 against 0.6.
    if (byColumn && engine::lengthRatio(ocrText, result.cleanedText) < kShortCleanupRatio) ++progress().pagesShort;
  }

  void failPage(const CleanupPlan& file, int pageNumber, const std::string& message) {
    ++progress().pagesFailed;
    progress().lastError = message;
    listFailure("Cleanup failed on " + file.relativePath + " page " + std::to_string(pageNumber) + ": " + message);
  }

  void listFailure(const std::string& line) {
    ++failuresListed_;
    // The first kListedFailures failures are logged, the next one brings a single notice, and
    // later ones are only counted.
    if (failuresListed_ <= kListedFailures) {
      tell(processing::warning(line));
    } else if (failuresListed_ == kListedFailures + 1) {
      tell(processing::warning(
          "More pages are failing for the same reason. Further failures are counted but not listed."));
    }
  }

  // Nothing is interrupted: the page and file loops see ended_ at their next check.
  void endWithError(const std::string& message) {
    ended_ = true;
    state_.status = LiveRunStatus::Error;
    state_.errorMessage = message;
  }

  void addCost(const std::optional<double>& cost) {
    if (cost) progress().accumulatedCostUsd += *cost;
  }

  void checkBudget() {
    // A local server reports no cost: its spend stays 0 and the budget never stops it.
    if (ended_ || progress().accumulatedCostUsd + kBudgetSlack < request_.budgetUsd) return;
    progress().budgetReached = true;
    ended_ = true;
  }

  void finish() {
    progress().currentPage.reset();
    // Pages in the chosen files that were not planned, blank or already cleaned: 120 pages in
    // files with 100 planned gives 20.
    progress().pagesSkipped = std::max(0LL, plan_.pagesInFiles - plan_.pagesTotal);
    const std::string spend = "$" + money(progress().accumulatedCostUsd, 4);
    const std::string cleaned = std::to_string(progress().pagesCleaned);
    // Precedence is error, then cancelled, then budget, then done with failures, then done, so a
    // save refusal during a cancelled run still reports as error.
    if (state_.status == LiveRunStatus::Error) {
      tell(processing::error("Batch cleanup stopped: " + state_.errorMessage.value_or("")));
    } else if (stop_.stop_requested()) {
      state_.status = LiveRunStatus::Cancelled;
      tell(processing::info("Cancelled batch cleanup of " + request_.label + ". " + cleaned + " pages cleaned \u00b7 " +
                            spend + " spent."));
    } else if (progress().budgetReached) {
      state_.status = LiveRunStatus::BudgetReached;
      tell(processing::info("Reached $" + money(request_.budgetUsd, 2) + " cap on " + request_.label + ". " + cleaned +
                            " pages cleaned \u00b7 " + spend + " spent."));
    } else if (progress().pagesFailed > 0) {
      state_.status = LiveRunStatus::Done;
      const std::string line = "Cleaned " + cleaned + " of " + std::to_string(progress().pagesTotal) + " pages in " +
                               request_.label + " \u00b7 " + spend + " spent \u00b7 " +
                               std::to_string(progress().pagesFailed) + " failed" +
                               (progress().lastError ? ". Last failure: " + *progress().lastError : ".");
      // A run with failures logs a warning if any page was cleaned, and an error if none was.
      tell(progress().pagesCleaned > 0 ? processing::warning(line) : processing::error(line));
    } else {
      state_.status = LiveRunStatus::Done;
      tell(processing::success("Cleaned " + cleaned + " pages in " + request_.label + " \u00b7 " + spend + " spent."));
    }
    // Reached after every status in finish, including error and cancel.
    dropCleanupListing(request_.library.id);
  }

  // Each entry is stamped before it is handed to the log.
  void tell(LogEntry entry) { library::tell(listener_.log, processing::stamped(std::move(entry))); }

  void publish() {
    // The progress callback is optional; an empty one is skipped.
    if (listener_.progress) listener_.progress(state_.progress);
  }

  const library::LibraryContext& context_;
  const LiveRunRequest& request_;
  const PlanSummary& plan_;
  const LiveRunListener& listener_;
  std::stop_token stop_;
  LibraryCleanups cleanups_;
  LiveRunState state_;
  int failuresListed_ = 0;
  bool ended_ = false;
};

}  // namespace

const char* liveRunStatusName(LiveRunStatus status) {
  switch (status) {
    case LiveRunStatus::Running: return "running";
    case LiveRunStatus::BudgetReached: return "budget-reached";
    case LiveRunStatus::Cancelled: return "cancelled";
    case LiveRunStatus::Done: return "done";
    case LiveRunStatus::Error: return "error";
  }
  // Reached only for a value outside the listed statuses.
  return "error";
}

nlohmann::ordered_json toJson(const LiveRunProgress& progress) {
  nlohmann::ordered_json json{{"filesTotal", progress.filesTotal},         {"filesProcessed", progress.filesProcessed},
                              {"pagesTotal", progress.pagesTotal},         {"pagesProcessed", progress.pagesProcessed},
                              {"pagesCleaned", progress.pagesCleaned},     {"pagesFailed", progress.pagesFailed},
                              {"pagesSkipped", progress.pagesSkipped},     {"pagesShort", progress.pagesShort},
                              {"accumulatedCostUsd", progress.accumulatedCostUsd},
                              {"budgetReached", progress.budgetReached}};
  // Unset optional fields are left out of the JSON rather than written as null.
  if (progress.currentFile) json["currentFile"] = *progress.currentFile;
  if (progress.currentPage) json["currentPage"] = *progress.currentPage;
  if (progress.lastError) json["lastError"] = *progress.lastError;
  return json;
}

nlohmann::ordered_json toJson(const LiveRunState& state) {
  nlohmann::ordered_json json{{"libraryId", state.libraryId}, {"label", state.label},
                              {"budgetUsd", state.budgetUsd}, {"mode", state.mode},
                              {"model", state.model},         {"provider", state.provider},
                              {"fileCount", state.fileCount}, {"startedAt", state.startedAt},
                              {"status", liveRunStatusName(state.status)}};
  if (state.errorMessage) json["errorMessage"] = *state.errorMessage;
  json["progress"] = toJson(state.progress);
  return json;
}

LiveRunState runLiveCleanup(const library::LibraryContext& context, const LiveRunRequest& request,
                            const PlanSummary& plan, const LiveRunListener& listener, std::stop_token stop) {
  // The LiveRun is a temporary that lives only for this call, so its references to the arguments
  // stay valid.
  return LiveRun(context, request, plan, listener, std::move(stop)).run();
}

}  // namespace quillmark::cleanup
