// Batch clean-up of library folders for the dialog and the summary cards. A window gathers
// its scope and plans it (its own, replaced by the next gathering), then runs it live (one
// live run for the whole app) or sends it as provider jobs (the window's own send). Every
// change goes to all windows as "qm:library-cleanup" {live?, records?, uploads?}; the
// gathering's count and the planning's progress go to the asking window as
// "qm:library-cleanup-found" {found} and "qm:library-cleanup-counting" {text}.

#include "host/src/bridge/command_arguments.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/core_context.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/job_checks.hpp"
#include "host/src/bridge/library_cleanup_checks.hpp"
#include "host/src/bridge/library_context.hpp"

#include "core/catalogue/price_lookup.hpp"
#include "core/cleanup/batch_collect.hpp"
#include "core/cleanup/batch_estimate.hpp"
#include "core/cleanup/batch_live_run.hpp"
#include "core/cleanup/batch_record_file.hpp"
#include "core/cleanup/batch_scope.hpp"
#include "core/cleanup/batch_sending.hpp"
#include "core/engine/default_prompts.hpp"
#include "core/frontend/cleanup_request.hpp"
#include "core/library/list_libraries.hpp"
#include "core/platform/credential_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

#include <map>
#include <mutex>
#include <thread>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
// Broadcast to every window through emit; the two events below go only to the asking window
// through emitTo.
constexpr const char* kEvent = "qm:library-cleanup";
constexpr const char* kFoundEvent = "qm:library-cleanup-found";
constexpr const char* kCountingEvent = "qm:library-cleanup-counting";

// What one window has gathered and planned for its dialog.
struct WindowPlan {
  // Found by id or name among the registered libraries when the scope is gathered.
  library::LibraryFolder library;
  std::filesystem::path root;
  cleanup::CleanupScope scope;
  // Empty until library_cleanup_plan succeeds; planOf refuses a window without it, so estimate,
  // start and send all need a plan first.
  std::optional<cleanup::PlanSummary> plan;
};

// Everything of the batch clean-up that outlives one command.
class CleanupBatches {
public:
  // Keeps the last non-null pointer, so a null from tests never erases a known one; until some
  // command calls this, emit and emitTo send nothing.
  void know(HostServices* services) {
    if (services) services_ = services;
  }

  void emit(Json payload) {
    if (services_) services_->emitEvent(std::nullopt, kEvent, payload);
  }
  void emitTo(const std::string& window, const char* name, Json payload) {
    if (services_) services_->emitEvent(window, name, payload);
  }

  // A new gathering or planning of the window stops the one before.
  std::stop_token restartPlanning(const std::string& window) {
    // operator[] makes a fresh, unstopped source for a window seen for the first time, so the
    // request_stop on it does nothing; a known window's older gathering or planning is told to
    // stop before its source is replaced.
    std::lock_guard lock(mutex_);
    planning_[window].request_stop();
    planning_[window] = std::stop_source();
    return planning_[window].get_token();
  }
  // The source is not replaced here; the next restartPlanning hands out a fresh token, so a
  // cancelled dialog can plan again.
  void stopPlanning(const std::string& window) {
    std::lock_guard lock(mutex_);
    planning_[window].request_stop();
  }

  void setPlan(const std::string& window, WindowPlan plan) {
    std::lock_guard lock(mutex_);
    plans_[window] = std::move(plan);
  }
  // The window's gathered scope; planOf also needs its plan.
  WindowPlan planOfScope(const std::string& window) {
    std::lock_guard lock(mutex_);
    const auto found = plans_.find(window);
    if (found == plans_.end()) {
      throw util::Error(util::ErrorKind::Invalid, "No PDFs to clean in what you selected.", "Operation");
    }
    return found->second;
  }
  WindowPlan planOf(const std::string& window) {
    std::lock_guard lock(mutex_);
    const auto found = plans_.find(window);
    if (found == plans_.end() || !found->second.plan) {
      throw util::Error(util::ErrorKind::Invalid, "No PDFs to clean in what you selected.", "Operation");
    }
    return found->second;
  }

  // Takes mutex_, which is not recursive, so callers must not hold it; that is why progress and
  // end-of-run emits happen after their lock scopes close.
  Json liveJson() {
    std::lock_guard lock(mutex_);
    return live_ ? Json(nlohmann::ordered_json(cleanup::toJson(*live_))) : Json();
  }
  Json uploadsJson() {
    std::lock_guard lock(mutex_);
    Json uploads = Json::object();
    for (const auto& [id, progress] : uploads_) uploads[id] = {{"prepared", progress.first}, {"total", progress.second}};
    return uploads;
  }

  // Only one live run exists app-wide: a Running state is refused, and any ended state is replaced
  // by a fresh one built from the request. plan.plan must be set, which planOf guarantees.
  void startLive(const library::LibraryContext& context, WindowPlan plan, cleanup::LiveRunRequest request) {
    std::jthread previous;
    {
      std::lock_guard lock(mutex_);
      if (live_ && live_->status == cleanup::LiveRunStatus::Running) {
        throw util::Error(util::ErrorKind::Invalid, "A batch cleanup is already running.", "Operation");
      }
      live_.emplace();
      live_->libraryId = request.library.id;
      live_->label = request.label;
      live_->budgetUsd = request.budgetUsd;
      live_->provider = request.provider.providerName;
      // A model chosen in the dialog wins over the provider's primary model.
      live_->model = request.provider.modelOverride.value_or(request.provider.primaryModel.model);
      live_->fileCount = static_cast<long long>(plan.plan->filesChosen);
      live_->startedAt = storage::nowIso();
      previous = std::move(liveThread_);
    }
    // The run before has ended and only tells the windows so; it takes the lock to do that.
    if (previous.joinable()) previous.join();
    std::lock_guard lock(mutex_);
    // Everything the thread needs is captured by value; runLiveCleanup returns the final state,
    // which replaces live_ (progress included) before the end is broadcast.
    liveThread_ = std::jthread([this, context, plan = std::move(plan), request = std::move(request)](std::stop_token stop) {
      const cleanup::LiveRunListener listener{[this](const cleanup::LiveRunProgress& progress) { liveProgress(progress); },
                                              context.log};
      cleanup::LiveRunState ended = cleanup::runLiveCleanup(context, request, *plan.plan, listener, stop);
      {
        std::lock_guard done(mutex_);
        live_ = std::move(ended);
      }
      emit({{"live", liveJson()}});
    });
  }
  // Reaches the run through its stop token; with no run ever started the jthread has no stop state
  // and this does nothing.
  void stopLive() {
    std::lock_guard lock(mutex_);
    liveThread_.request_stop();
  }
  void clearLive() {
    std::lock_guard lock(mutex_);
    // A running run is never cleared here, only one that has ended.
    if (live_ && live_->status != cleanup::LiveRunStatus::Running) live_.reset();
  }

  // One send per window: a thread that is still sending is refused. Assigning a new jthread over a
  // finished one joins it first, which cannot block for long because sendDone_ is set true only as
  // the thread's last step under the lock.
  void startSend(const std::string& window, const library::LibraryContext& context, WindowPlan plan,
                 cleanup::SendRequest request) {
    std::lock_guard lock(mutex_);
    auto& sender = senders_[window];
    if (sender.joinable() && !sendDone_[window]) {
      throw util::Error(util::ErrorKind::Invalid, "This window is already sending a batch.", "Operation");
    }
    sendDone_[window] = false;
    sender = std::jthread([this, window, context, plan = std::move(plan), request = std::move(request)](std::stop_token stop) {
      send(context, *plan.plan, request, stop);
      std::lock_guard done(mutex_);
      sendDone_[window] = true;
    });
  }
  void stopSend(const std::string& window) {
    std::lock_guard lock(mutex_);
    // contains avoids creating an empty entry for a window that never sent.
    if (senders_.contains(window)) senders_[window].request_stop();
  }

private:
  // Runs on the live thread through the run's listener; the state is updated under the lock and
  // broadcast after it is released.
  void liveProgress(const cleanup::LiveRunProgress& progress) {
    {
      std::lock_guard lock(mutex_);
      if (live_) live_->progress = progress;
    }
    emit({{"live", liveJson()}});
  }

  void send(const library::LibraryContext& context, const cleanup::PlanSummary& plan,
            const cleanup::SendRequest& request, std::stop_token stop) {
    // startSend has already checked that the provider offers batch processing, so the dereference
    // below holds.
    const auto service = jobs::batchServiceOf(request.provider.providerName);
    // No stop token: a job on its way when Stop comes is let through and recorded with its id.
    const auto jobService = jobs::createJobService(*service, request.provider.apiKey);
    cleanup::SendListener listener;
    // Keyed by id: each entry holds prepared and total, e.g. {"abc": {prepared: 3, total: 10}} in
    // the "uploads" event.
    listener.progress = [this](const std::string& id, long long prepared, long long total) {
      {
        std::lock_guard lock(mutex_);
        uploads_[id] = {prepared, total};
      }
      emit({{"uploads", uploadsJson()}});
    };
    listener.recorded = [this, &context](const cleanup::RemoteCleanupRecord&) { emitRecords(context.workingFolder); };
    listener.log = context.log;
    std::optional<cleanup::RemoteCleanupRecord> record;
    // A failure is logged to the library log rather than thrown, since no command waits on this
    // thread.
    try {
      record = cleanup::sendCleanupBatch(context, request, plan, *jobService, listener, stop);
    } catch (const std::exception& failure) {
      library::tell(context.log, processing::stamped(processing::error(std::string("Batch was not sent: ") + failure.what())));
    }
    {
      std::lock_guard lock(mutex_);
      // The entry of a batch that was recorded is removed so its card stops showing upload
      // progress.
      if (record) uploads_.erase(record->id);
    }
    emit({{"uploads", uploadsJson()}});
    emitRecords(context.workingFolder);
    // A check right after a successful send lets the new jobs appear in "qm:jobs" without waiting
    // for the next timed check.
    if (record) checkProviderJobs(services_, false);
  }

public:
  void emitRecords(const std::filesystem::path& workingFolder) {
    // Reads the record file again and broadcasts the full list, not just the changed record.
    try {
      emit({{"records", Json(nlohmann::ordered_json(cleanup::loadRemoteCleanups(workingFolder)))}});
    } catch (const std::exception&) {
      // An unreadable record file shows nothing new; the next change tries again.
    }
  }

private:
  HostServices* services_ = nullptr;
  std::mutex mutex_;
  // Per window: the stop source of its current gathering or planning.
  std::map<std::string, std::stop_source> planning_;
  // Per window: the latest gathering, replaced by the next one.
  std::map<std::string, WindowPlan> plans_;
  // The app's one live run, kept after it ends until clearLive drops it.
  std::optional<cleanup::LiveRunState> live_;
  std::map<std::string, std::pair<long long, long long>> uploads_;
  // Per window: true once its sender thread has finished, false while it runs.
  std::map<std::string, bool> sendDone_;
  // Last: their threads end (asked to stop and joined) before the state they use goes.
  std::jthread liveThread_;
  std::map<std::string, std::jthread> senders_;
};

// A function-local static: one instance for the whole app, made on first use.
CleanupBatches& batches() {
  static CleanupBatches all;
  return all;
}

std::vector<std::string> stringsOf(const Json& args, const char* key) {
  // A missing key gives an empty list.
  return optionalArg<std::vector<std::string>>(args, key).value_or(std::vector<std::string>{});
}

// Counts jobs not yet imported in this library's unfinished records; e.g. two unfinished records
// with three and two jobs, one of them imported, give 4.
int waitingJobs(const std::filesystem::path& workingFolder, const std::string& libraryId) {
  int waiting = 0;
  for (const auto& record : cleanup::loadRemoteCleanups(workingFolder)) {
    if (record.libraryId != libraryId || record.finished()) continue;
    for (const auto& job : record.jobs) waiting += job.imported ? 0 : 1;
  }
  return waiting;
}

// library_cleanup_gather {id, folders[], files[]} -> {label, fileCount, waitingJobs}
Json gather(const Json& args, CommandContext& command) {
  // Called first so the found-count events below have somewhere to go.
  batches().know(command.services);
  const library::LibraryContext context = libraryContextFor(command);
  const auto libraries = library::listLibraries(context);
  WindowPlan plan;
  plan.library = library::findLibraryByIdOrName(libraries, args.at("id").get<std::string>());
  plan.root = library::readableRoot(context, plan.library);
  // Stops any earlier gathering or planning of this window; the token lets a later gather, plan or
  // cancel stop this one.
  const std::stop_token stop = batches().restartPlanning(command.windowLabel);
  const std::string window = command.windowLabel;
  // The found count goes to this window only; warnings go to the library log.
  plan.scope = cleanup::gatherScope(
      plan.root, plan.library.name, {stringsOf(args, "folders"), stringsOf(args, "files")},
      {[window](std::int64_t found) { batches().emitTo(window, kFoundEvent, {{"found", found}}); },
       [&context](const std::string& message) { library::tell(context.log, processing::stamped(processing::warning(message))); }},
      stop);
  // Built before the move below, since plan is moved into the store.
  Json reply{{"label", plan.scope.label}, {"fileCount", plan.scope.files.size()},
             {"waitingJobs", waitingJobs(context.workingFolder, plan.library.id)}};
  // Replaces the whole entry, so a plan made from an earlier gathering is dropped and must be made
  // again.
  batches().setPlan(command.windowLabel, std::move(plan));
  return reply;
}

// library_cleanup_plan {skipCleaned} -> {filesTotal, pagesTotal}
Json planPages(const Json& args, CommandContext& command) {
  const library::LibraryContext context = libraryContextFor(command);
  // Needs only a gathered scope; the copy lets planning run without the lock.
  WindowPlan plan = batches().planOfScope(command.windowLabel);
  const std::stop_token stop = batches().restartPlanning(command.windowLabel);
  const std::string window = command.windowLabel;
  // skipCleaned defaults to true; no file callback is given, only the counting text for this
  // window.
  plan.plan = cleanup::planCleanup(
      context, plan.library, plan.root, plan.scope.files, args.value("skipCleaned", true),
      {nullptr, [window](std::size_t done, std::size_t total) {
         batches().emitTo(window, kCountingEvent, {{"text", cleanup::countingText(done, total)}});
       }},
      stop);
  // filesTotal is the number of per-file plans, which may be fewer than the gathered files when
  // cleaned ones are skipped.
  Json reply{{"filesTotal", plan.plan->plans.size()}, {"pagesTotal", plan.plan->pagesTotal}};
  batches().setPlan(command.windowLabel, std::move(plan));
  return reply;
}

// An empty setting means the default prompt is used, so its length is what the estimate counts.
std::size_t promptLength(const frontend::AppSettings& settings) {
  return settings.cleanupPrompt.empty() ? engine::kDefaultCleanupPrompt.size() : settings.cleanupPrompt.size();
}

// library_cleanup_estimate {provider?, model?, batch} -> {dollars|null, text, pages}
Json estimate(const Json& args, CommandContext& command) {
  const WindowPlan plan = batches().planOf(command.windowLabel);
  const frontend::AppSettings settings = currentSettings();
  // The provider comes from the argument or, without one, from the settings; the model likewise
  // falls back to that provider's primary model.
  const std::string provider = frontend::runProviderId(settings, optionalArg<std::string>(args, "provider"));
  const std::string model =
      optionalArg<std::string>(args, "model").value_or(settings.provider(provider).primaryModel.model);
  const cleanup::CleanupEstimate estimate = cleanup::estimateCleanup(
      catalogue::modelPrices(), provider, model, *plan.plan, promptLength(settings), args.value("batch", false));
  Json reply{{"text", cleanup::estimateLine(estimate, model)}, {"pages", estimate.pages}};
  // null when the estimate has no dollar figure, for example when no price is known.
  reply["dollars"] = estimate.dollars ? Json(*estimate.dollars) : Json();
  return reply;
}

// The dialog cleans with the selected provider; its model picker may choose another model.
engine::CleanupPageRequest providerRequest(const Json& args) {
  return frontend::cleanupPageRequest(currentSettings(), platform::systemCredentialStore(),
                                      optionalArg<std::string>(args, "model"));
}

// library_cleanup_start {provider?, model?, budget} -> {live}
Json startLive(const Json& args, CommandContext& command) {
  batches().know(command.services);
  const double budget = args.at("budget").get<double>();
  // Written as !(budget > 0) so NaN is rejected as well as zero and negatives.
  if (!(budget > 0)) throw util::Error(util::ErrorKind::Invalid, "The budget must be a positive amount.", "Operation");
  WindowPlan plan = batches().planOf(command.windowLabel);
  cleanup::LiveRunRequest request{plan.library, plan.root, plan.scope.label, budget, providerRequest(args)};
  // Throws when a live run is already running, leaving it untouched.
  batches().startLive(libraryContextFor(command), std::move(plan), std::move(request));
  // The reply is the freshly started state, read under the lock.
  return Json{{"live", batches().liveJson()}};
}

// library_cleanup_send {provider?, model?, estimate?} -> {}
Json startSend(const Json& args, CommandContext& command) {
  batches().know(command.services);
  const library::LibraryContext context = libraryContextFor(command);
  WindowPlan plan = batches().planOf(command.windowLabel);
  engine::CleanupPageRequest provider = providerRequest(args);
  // Checked here so the caller gets the error at once instead of it landing in the log from the
  // sender thread.
  if (!jobs::batchServiceOf(provider.providerName)) {
    throw util::Error(util::ErrorKind::Invalid,
                      provider.providerName + " does not offer batch processing. Choose Now instead.", "Operation");
  }
  std::optional<double> estimated;
  // Only a number is taken; a missing estimate or any other value leaves it empty.
  if (args.contains("estimate") && args.at("estimate").is_number()) estimated = args.at("estimate").get<double>();
  cleanup::SendRequest request{plan.library, plan.root, plan.scope.label, std::move(provider), estimated, {}};
  batches().startSend(command.windowLabel, context, std::move(plan), std::move(request));
  return Json::object();
}

// library_cleanup_state {} -> {live, records, uploads}
Json state(const Json&, CommandContext& command) {
  batches().know(command.services);
  // Without a working folder the records are an empty list rather than an error.
  const auto folder = coreContext().workingFolder;
  Json records = Json::array();
  if (folder) records = Json(nlohmann::ordered_json(cleanup::loadRemoteCleanups(*folder)));
  return Json{{"live", batches().liveJson()}, {"records", records}, {"uploads", batches().uploadsJson()}};
}

// library_cleanup_dismiss {recordId} -> {records}: "Dismiss" and "Stop" of a card.
Json dismiss(const Json& args, CommandContext& command) {
  batches().know(command.services);
  const auto folder = libraryContextFor(command).workingFolder;
  // The remaining records are broadcast to every window and also returned to the asking one.
  const auto left =
      cleanup::dismissCleanupRecord(folder, args.at("recordId").get<std::string>(), storedBatchKey, jobs::defaultJobServices());
  Json records = Json(nlohmann::ordered_json(left));
  batches().emit({{"records", records}});
  return Json{{"records", records}};
}

}  // namespace

// Runs as part of the app-wide job check; the records it finds are broadcast to windows once some
// command has called know.
jobs::OtherJobsReport checkLibraryCleanups(const std::filesystem::path& workingFolder) {
  jobs::OtherJobsReport report;
  try {
    const library::LibraryContext context{workingFolder, platform::AppDatabase::shared(), {}};
    const cleanup::CollectReport collected = cleanup::collectCleanupJobs(context, storedBatchKey, jobs::defaultJobServices());
    report.foundWaiting = collected.foundWaiting;
    report.logs = collected.logs;
    batches().emit({{"records", Json(nlohmann::ordered_json(collected.records))}});
  } catch (const std::exception& failure) {
    util::logError(std::string("Library batch check failed: ") + failure.what());
    // A failed check counts as something waiting, so the failure is not taken as nothing to check
    // and the next timed check still runs.
    report.foundWaiting = true;
  }
  return report;
}

void addLibraryCleanupBatchCommands(CommandTable& table) {
  table.add("library_cleanup_gather", gather);
  table.add("library_cleanup_plan", planPages);
  table.add("library_cleanup_estimate", estimate);
  // library_cleanup_cancel_planning {}: closing the dialog stops its gathering or planning.
  table.add("library_cleanup_cancel_planning", [](const Json&, CommandContext& command) {
    batches().stopPlanning(command.windowLabel);
    return Json::object();
  });
  table.add("library_cleanup_start", startLive);
  // library_cleanup_cancel_run {}: "Cancel run"; pages already cleaned stay saved.
  table.add("library_cleanup_cancel_run", [](const Json&, CommandContext&) {
    batches().stopLive();
    return Json::object();
  });
  // library_cleanup_clear_run {}: the dialog closed after the live run ended.
  table.add("library_cleanup_clear_run", [](const Json&, CommandContext&) {
    batches().clearLive();
    // Broadcasts a null live state so every window drops its live card.
    batches().emit({{"live", nullptr}});
    return Json::object();
  });
  table.add("library_cleanup_send", startSend);
  // library_cleanup_stop_send {}: "Stop sending"; jobs already sent are collected as usual.
  table.add("library_cleanup_stop_send", [](const Json&, CommandContext& command) {
    batches().stopSend(command.windowLabel);
    return Json::object();
  });
  table.add("library_cleanup_state", state);
  table.add("library_cleanup_dismiss", dismiss);
}

}  // namespace quillmark::host
