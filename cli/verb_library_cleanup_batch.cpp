// quillmark-cli library cleanup-batch|cleanup-jobs: whole folders of a library cleaned with AI
// under a budget, page by page or as provider batch jobs at half the price, and the batch
// clean-ups waiting at the provider, collected as the desktop app collects them.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/status_line.hpp"
#include "cli/verb_library.hpp"
#include "core/catalogue/price_lookup.hpp"
#include "core/cleanup/batch_collect.hpp"
#include "core/cleanup/batch_estimate.hpp"
#include "core/cleanup/batch_live_run.hpp"
#include "core/cleanup/batch_record_file.hpp"
#include "core/cleanup/batch_scope.hpp"
#include "core/cleanup/batch_sending.hpp"
#include "core/engine/default_prompts.hpp"
#include "core/library/list_libraries.hpp"
#include "core/util/error.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace quillmark::cli {
namespace {

using Json = nlohmann::ordered_json;

// Budget in dollars used when --budget is not given.
constexpr double kDefaultBudget = 1.00;
// Upper bound in dollars that budgetOf accepts.
constexpr double kMaxBudget = 1'000'000;
// Exit status of cleanup-jobs poll when some jobs are still waiting at the provider.
constexpr int kExitStillWaiting = 4;

// Parsed form of library cleanup-batch: LIB, the --folder subpaths (empty selects the whole
// library), the budget, the --batch, --reclean and --yes switches, and the provider flags.
struct BatchOptions {
  std::string library;
  std::vector<std::string> folders;
  double budget = kDefaultBudget;
  bool batch = false;
  bool reclean = false;
  bool yes = false;
  ProviderFlags provider;
};

// Formats dollars with the given number of decimals, e.g. money(1.5, 2) gives "1.50".
std::string money(double dollars, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, dollars);
  return text;
}

// Parses --budget as a plain decimal. The whole text must be a finite number above 0 and at most
// kMaxBudget, so "2.50" gives 2.5, while "2.50$", "0", "-1" and "inf" all raise the same
// UsageError.
double budgetOf(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // end points just past the last character strtod used, so any character left there means text
  // trailing the number.
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 || value > kMaxBudget) {
    throw UsageError{"--budget takes a positive amount of dollars, such as 2.50"};
  }
  return value;
}

// Prints what a run would clean and its estimated cost, as one JSON "estimate" line or as two text
// lines. It runs with and without --yes, so the estimate is always shown before anything is spent.
void printEstimate(const cleanup::CleanupScope& scope, const ProviderChoice& choice,
                   const cleanup::CleanupEstimate& estimate, const BatchOptions& options, bool json) {
  const bool batch = options.batch;
  const std::string line = cleanup::estimateLine(estimate, choice.model.model);
  if (json) {
    Json out{{"type", "estimate"}, {"label", scope.label}, {"files", scope.files.size()}, {"pages", estimate.pages},
             {"provider", choice.provider}, {"model", choice.model.model}, {"batch", batch},
             {"reclean", options.reclean}};
    // An estimate without a price is written as JSON null rather than left out.
    out["dollars"] = estimate.dollars ? Json(*estimate.dollars) : Json();
    printJsonLine(out);
    return;
  }
  printLine("About to clean " + std::to_string(scope.files.size()) + " PDFs of " + scope.label + " using " +
            state::providerLabel(choice.provider) + " (" + choice.model.model + "). Pages already cleaned will " +
            (options.reclean ? "be re-cleaned." : "be skipped."));
  const bool priced = estimate.dollars.has_value();
  // The batch-price and approximation notes are added only when the estimate has a price.
  printLine(line + (priced && batch ? " at batch prices" : "") + (priced ? ". Approximate, from each page's OCR text length." : ""));
}

// A status line on a terminal: "{attempted} / {total} pages · ${spend} / ${budget}".
class LiveBar {
public:
  // Whether stderr is a terminal is read once, here. When it is not, show and finish do nothing,
  // so piped stderr gets no status lines.
  LiveBar(double budget) : terminal_(::isatty(STDERR_FILENO) == 1), budget_(budget) {}
  void show(const cleanup::LiveRunProgress& progress) const {
    if (!terminal_) return;
    // Gives e.g. "12 / 40 pages · $0.0310 / $1.00", then " · 2 failed" and the current file when
    // there is one; the spend has four decimals and the budget two.
    std::string line = std::to_string(progress.pagesProcessed) + " / " + std::to_string(progress.pagesTotal) +
                       " pages \u00b7 $" + money(progress.accumulatedCostUsd, 4) + " / $" + money(budget_, 2);
    if (progress.pagesFailed > 0) line += " \u00b7 " + std::to_string(progress.pagesFailed) + " failed";
    // The file name passes through terminalSafe before it is written to the terminal.
    if (progress.currentFile) line += " " + terminalSafe(*progress.currentFile);
    showStatus(line);
  }
  void finish() const {
    if (terminal_) endStatus();
  }

private:
  bool terminal_;
  double budget_;
};

// A log that writes each entry to stderr as "level: message".
library::LibraryLog logToStderr() {
  return [](const processing::LogEntry& entry) { printErrorLine(entry.level + ": " + entry.message); };
}

// Maps the end state of a live run to an exit status. Cancelled gives kExitCancelled and Error
// gives kExitFailed. Any other state gives kExitSomeFailed if a page failed, else kExitSuccess, so
// a run that stops at the budget counts as success.
int exitOf(const cleanup::LiveRunState& state) {
  switch (state.status) {
    case cleanup::LiveRunStatus::Cancelled: return kExitCancelled;
    case cleanup::LiveRunStatus::Error: return kExitFailed;
    default: return state.progress.pagesFailed > 0 ? kExitSomeFailed : kExitSuccess;
  }
}

// Cleans the pages one by one through runLiveCleanup, updating the bar from its progress. When
// JSON output is asked for, it then prints the final state as a "run" line.
int runLive(const library::LibraryContext& context, const cleanup::LiveRunRequest& request,
            const cleanup::PlanSummary& plan, const InterruptStop& interrupt, bool json) {
  const LiveBar bar(request.budgetUsd);
  // bar is captured by reference; it lives until this function ends, which is after runLiveCleanup
  // has returned.
  const cleanup::LiveRunListener listener{[&bar](const cleanup::LiveRunProgress& progress) { bar.show(progress); },
                                          logToStderr()};
  const cleanup::LiveRunState state = cleanup::runLiveCleanup(context, request, plan, listener, interrupt.token());
  bar.finish();
  if (json) printJsonLine(typedLine("run", cleanup::toJson(state)));
  return exitOf(state);
}

// Sends the planned pages as provider batch jobs and prints the record this creates, or just its
// id in text mode. Ctrl+C exits kExitCancelled even when a record was printed; a record marked
// stopped, or no record at all, exits kExitFailed.
int sendBatch(const library::LibraryContext& context, const cleanup::SendRequest& request,
              const cleanup::PlanSummary& plan, const InterruptStop& interrupt, bool json) {
  // The batch service of the request's provider; the job service below is built from it and the
  // request's API key.
  const auto service = jobs::batchServiceOf(request.provider.providerName);
  // No stop token: a job already on its way is let through, so it is recorded with its id.
  const auto jobService = jobs::createJobService(*service, request.provider.apiKey);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  cleanup::SendListener listener;
  // Shows the number of pages prepared out of the total, on a terminal only; the first argument is
  // ignored.
  listener.progress = [terminal](const std::string&, long long prepared, long long total) {
    if (terminal) showStatus("Pages prepared " + std::to_string(prepared) + " / " + std::to_string(total));
  };
  listener.log = logToStderr();
  const auto record = cleanup::sendCleanupBatch(context, request, plan, *jobService, listener, interrupt.token());
  // The status line is closed before the record is printed, so the id starts on its own line.
  if (terminal) endStatus();
  if (record && json) printJsonLine(typedLine("record", Json(*record)));
  if (record && !json) printLine(record->id);
  if (interrupt.interrupted()) return kExitCancelled;
  return record && !record->stopped ? kExitSuccess : kExitFailed;
}

// Resolves the library, the provider and the files, then plans and prices the clean-up and prints
// the estimate. Only with --yes does it go on to send batch jobs or run live.
int runCleanupBatch(const BatchOptions& options, const CommonOptions& common) {
  const InterruptStop interrupt;
  const library::LibraryContext context = libraryContext(common, logToStderr());
  const library::LibraryFolder folder = findLibrary(context, options.library);
  const std::filesystem::path root = library::readableRoot(context, folder);
  const ProviderChoice choice = chooseProvider(options.provider);
  // Checked before any file is scanned, so --batch with a provider that has no batch service fails
  // at once as a usage error.
  if (options.batch && !jobs::batchServiceOf(choice.provider)) {
    throw UsageError{state::providerLabel(choice.provider) + " does not offer batch processing; leave out --batch"};
  }
  const cleanup::CleanupScope scope = cleanup::gatherScope(
      root, folder.name, {options.folders, {}}, {nullptr, [](const std::string& message) { printError(message); }},
      interrupt.token());
  // An empty selection is an error rather than a run that costs nothing.
  if (scope.files.empty()) throw util::Error(util::ErrorKind::Invalid, "No PDFs to clean in what you selected.");
  const cleanup::PlanSummary plan = cleanup::planCleanup(
      context, folder, root, scope.files, !options.reclean,
      {[](const std::string& file, int, const std::string& message) { printError(file + ": " + message); }, nullptr},
      interrupt.token());
  // An empty prompt from the provider choice falls back to the default clean-up prompt, and the
  // prompt's length feeds the estimate.
  const std::string prompt = choice.cleanupPrompt.empty() ? std::string(engine::kDefaultCleanupPrompt) : choice.cleanupPrompt;
  const cleanup::CleanupEstimate estimate = cleanup::estimateCleanup(
      catalogue::modelPrices(), choice.provider, choice.model.model, plan, prompt.size(), options.batch);
  printEstimate(scope, choice, estimate, options, common.json);
  // Without --yes the command ends here with success, and the estimate is the whole output.
  if (!options.yes) return kExitSuccess;
  // The budget check applies only to --batch, where the whole spend is committed at once; an
  // estimate without a price passes it. A live run gets the budget as its stopping point instead.
  if (options.batch && estimate.dollars && *estimate.dollars > options.budget) {
    throw util::Error(util::ErrorKind::Invalid, "The estimate is over this cap. Raise the cap or select fewer files.");
  }
  engine::CleanupPageRequest provider = cleanupRequestFor(choice);
  if (options.batch) {
    // The estimate's dollars travel with the batch request.
    return sendBatch(context, {folder, root, scope.label, provider, estimate.dollars, {}}, plan, interrupt, common.json);
  }
  return runLive(context, {folder, root, scope.label, options.budget, provider}, plan, interrupt, common.json);
}

Verb cleanupBatchVerb() {
  // The flags of cleanup-batch itself; the shared provider flags are appended below, so both sets
  // fill one BatchOptions.
  std::vector<Flag<BatchOptions>> flags{
      {"--folder", "SUBPATH", "a folder inside the library, with every PDF below it; default: the\nwhole library",
       [](BatchOptions& options, const std::string& value) { options.folders.push_back(value); }, "", true},
      {"--budget", "USD", "stop once the spend reaches this many dollars (default 1.00); with\n--batch, the estimate must lie within it",
       [](BatchOptions& options, const std::string& value) { options.budget = budgetOf(value); }},
      {"--batch", "", "send the pages as provider batch jobs at about half the price (Anthropic,\nGoogle); the results are saved by cleanup-jobs poll",
       [](BatchOptions& options, const std::string&) { options.batch = true; }},
      {"--reclean", "", "also clean the pages that already have a clean-up, replacing it;\ndefault: they are skipped",
       [](BatchOptions& options, const std::string&) { options.reclean = true; }},
      {"--yes", "", "run or send; without it only the estimate is printed",
       [](BatchOptions& options, const std::string&) { options.yes = true; }},
  };
  for (auto& flag : providerFlags(&BatchOptions::provider)) flags.push_back(std::move(flag));
  return makeVerb<BatchOptions>({
      .name = "library cleanup-batch",
      .summary = "Clean the pages of whole library folders with AI under a budget",
      .operands = "LIB",
      .description = "LIB is a library's id or name. Plans the pages with text and no clean-up yet (with\n"
                     "--reclean, every page with text) in the chosen folders and prints what that will roughly\n"
                     "cost. With --yes the pages are cleaned one after another, each stored as soon as it is\n"
                     "back, until the spend reaches the budget; with --batch they are sent as provider batch\n"
                     "jobs instead.",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store. Ctrl+C stops\n"
               "as the Stop button does: pages already cleaned (or sent) are kept.",
      .exitStatus = "Exit status: 0 success (or the budget was reached), 1 failed, 2 usage error, 3 some pages\n"
                    "failed, 130 stopped with Ctrl+C.",
      .flags = std::move(flags),
      .workingFolder = true,
      .takeOperands =
          [](BatchOptions& options, std::vector<std::string> operands) {
            options.library = takeOperands("library cleanup-batch", std::move(operands), {"LIB"})[0];
          },
      .run = runCleanupBatch,
  });
}

// "{cleaned} cleaned · {failed} failed · ${cost}" and where the record stands.
std::string recordState(const cleanup::RemoteCleanupRecord& record) {
  // Counts the jobs already imported. With 4 jobs, one imported, 120 pages cleaned, 2 failed and
  // $0.30 spent, the result is "waiting 1 of 4 jobs back  120 cleaned, 2 failed  $0.3000".
  const auto imported = std::count_if(record.jobs.begin(), record.jobs.end(), [](const auto& job) { return job.imported; });
  // finished() is tested first, so a finished record never shows as sending or waiting.
  std::string state = record.finished() ? "finished"
                      : record.uploading ? "sending"
                                         : "waiting " + std::to_string(imported) + " of " +
                                               std::to_string(record.jobs.size()) + " jobs back";
  state += "  " + std::to_string(record.cleaned) + " cleaned";
  if (record.failed > 0) state += ", " + std::to_string(record.failed) + " failed";
  return state + "  $" + money(record.costUsd, 4);
}

// Prints one JSON "record" line per record, or one text line with fields two spaces apart.
void printRecords(const std::vector<cleanup::RemoteCleanupRecord>& records, bool json) {
  for (const auto& record : records) {
    if (json) {
      printJsonLine(typedLine("record", Json(record)));
      continue;
    }
    printLine(record.id + "  " + record.provider + "  " + record.model + "  " + recordState(record) + "  " + record.label);
  }
}

// Looks up the API key of the provider behind a batch service; it is the key source handed to both
// collecting and dismissing.
std::optional<std::string> keyOf(jobs::BatchService service) { return findApiKey(jobs::providerIdOf(service)); }

// Dispatches on the operands. None lists the stored records, "poll" alone collects the jobs, and
// "dismiss" with one id removes a record. Any other shape, such as "poll x" or "dismiss" alone, is
// a usage error.
int runCleanupJobs(const Operands& arguments, const CommonOptions& common) {
  const library::LibraryContext context = libraryContext(common, logToStderr());
  const std::vector<std::string>& rest = arguments.rest;
  if (rest.empty()) {
    printRecords(cleanup::loadRemoteCleanups(context.workingFolder), common.json);
    return kExitSuccess;
  }
  if (rest[0] == "poll" && rest.size() == 1) {
    const cleanup::CollectReport report = cleanup::collectCleanupJobs(context, keyOf, jobs::defaultJobServices());
    // busy means another process is collecting these records right now; the records are printed
    // all the same.
    if (report.busy) printError("another window or process is collecting these results now");
    for (const auto& entry : report.logs) printErrorLine(entry.level + ": " + entry.message);
    printRecords(report.records, common.json);
    // kExitStillWaiting lets a script repeat poll until it exits kExitSuccess.
    return report.foundWaiting ? kExitStillWaiting : kExitSuccess;
  }
  if (rest[0] == "dismiss" && rest.size() == 2) {
    cleanup::dismissCleanupRecord(context.workingFolder, rest[1], keyOf, jobs::defaultJobServices());
    return kExitSuccess;
  }
  throw UsageError{"library cleanup-jobs takes no arguments, poll, or dismiss RECORD_ID"};
}

Verb cleanupJobsVerb() {
  return makeVerb<Operands>({
      .name = "library cleanup-jobs",
      .summary = "List, collect and dismiss library clean-ups sent as provider batch jobs",
      .operands = "[poll | dismiss RECORD_ID]",
      .description = "Without a subcommand, lists every batch clean-up sent with cleanup-batch --batch (or the\n"
                     "desktop app's Batch mode): sending, waiting (jobs back of jobs sent) or finished.\n\n"
                     "  poll               asks the provider about every waiting job and saves the pages that\n"
                     "                     are back, as the desktop app does every minute\n"
                     "  dismiss RECORD_ID  removes the record and cancels its jobs still waiting; cleaned pages\n"
                     "                     stay saved",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store.",
      .exitStatus = "Exit status: 0 success (poll: everything is back), 1 failed, 2 usage error, 4 poll: jobs\n"
                    "are still waiting at the provider.",
      .workingFolder = true,
      .takeOperands = keepOperands,
      .run = runCleanupJobs,
  });
}

}  // namespace

// The entry points the header declares, forwarding to the builders in the unnamed namespace.
Verb libraryCleanupBatchVerb() { return cleanupBatchVerb(); }
Verb libraryCleanupJobsVerb() { return cleanupJobsVerb(); }

}  // namespace quillmark::cli
