/*
 * Derives the buttons and badge of one batch row from its stored summary, the window's active task
 * and whether a run holds the batch. rowActions builds the list in display order and consults
 * addResume only when the window has no task. rowBadge turns the status and provider into a label,
 * and rowToJson merges both into the summary's JSON for the view.
 */
#include "core/review/batch_rows.hpp"

#include "core/state/providers.hpp"

namespace quillmark::review {
namespace {

bool isSubmitted(const storage::BatchSummary& batch) { return batch.status == "submitted"; }

bool isUnfinished(const storage::BatchSummary& batch) {
  const bool underWay = batch.status == "pending" || batch.status == "processing" || batch.status == "paused";
  // A paused batch with every file completed, say 5 of 5, offers no Resume.
  return underWay && batch.completedCount < batch.fileCount;
}

std::string remoteProvider(const storage::BatchSummary& batch) {
  // Empty when there is no remote object, or when its provider is missing or not a string.
  if (!batch.remote || !batch.remote->is_object()) return {};
  const auto provider = batch.remote->find("provider");
  return provider != batch.remote->end() && provider->is_string() ? provider->get<std::string>() : std::string();
}

// Retry and resume start a live run from disk: never beside another run of the window, nor
// on a batch a run holds elsewhere.
void addResume(std::vector<RowAction>& actions, const storage::BatchSummary& batch, bool runHeld) {
  if (runHeld) return;
  // Retry takes precedence over Resume: status "error" with 2 failed gives RetryFailed only, while
  // "paused" with 3 of 5 done gives Resume.
  if (batch.status == "error" && batch.failedCount > 0) actions.push_back(RowAction::RetryFailed);
  else if (isUnfinished(batch)) actions.push_back(RowAction::Resume);
}

}  // namespace

const char* rowActionName(RowAction action) {
  switch (action) {
    case RowAction::ViewProgress: return "view-progress";
    case RowAction::ResumeTask: return "resume-task";
    case RowAction::RetryFailed: return "retry-failed";
    case RowAction::Resume: return "resume";
    case RowAction::CheckNow: return "check-now";
    case RowAction::StopJob: return "stop-job";
    case RowAction::Export: return "export";
    case RowAction::Rename: return "rename";
    case RowAction::Delete: return "delete";
  }
  return "";
}

std::vector<RowAction> rowActions(const storage::BatchSummary& batch, const std::optional<ActiveTask>& activeTask,
                                  bool runHeld) {
  std::vector<RowAction> actions;
  // When the window's task is another batch, this row gets neither the progress button nor any
  // resume button.
  const bool ownTask = activeTask && activeTask->batchId == batch.id;
  if (ownTask && !activeTask->paused) actions.push_back(RowAction::ViewProgress);
  if (ownTask && activeTask->paused) actions.push_back(RowAction::ResumeTask);
  if (!activeTask) addResume(actions, batch, runHeld);
  if (isSubmitted(batch)) {
    actions.push_back(RowAction::CheckNow);
    actions.push_back(RowAction::StopJob);
  }
  // Export, Rename and Delete are offered on every row, always last.
  actions.insert(actions.end(), {RowAction::Export, RowAction::Rename, RowAction::Delete});
  return actions;
}

std::string rowBadge(const storage::BatchSummary& batch) {
  if (batch.status == "pending" || batch.status == "processing") return "in progress";
  if (isSubmitted(batch) && batch.remote) {
    const std::string provider = remoteProvider(batch);
    const auto* info = state::lookupProvider(provider);
    // A provider unknown to lookupProvider is shown by its raw id; a submitted batch without
    // remote data falls through to the plain status word.
    return "waiting at " + (info ? std::string(info->shortLabel) : provider);
  }
  return batch.status;
}

nlohmann::ordered_json rowToJson(const storage::BatchSummary& batch, const std::optional<ActiveTask>& activeTask,
                                 bool runHeld) {
  // Built through the summary's own JSON conversion, so the added keys follow its fields and
  // replace any field of the same name.
  nlohmann::ordered_json row(batch);
  row["badge"] = rowBadge(batch);
  row["running"] = runHeld;
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (RowAction action : rowActions(batch, activeTask, runHeld)) names.push_back(rowActionName(action));
  row["actions"] = std::move(names);
  return row;
}

}  // namespace quillmark::review
