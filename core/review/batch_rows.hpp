#pragma once
// The rows of My Transcriptions: which buttons a saved batch offers and the badge beside its
// name. The buttons depend on the window's own task (the run it shows in its task bar) and on
// whether a run holds the batch in any window or process, so two windows never resume the
// same batch and a batch being sent is never resumed live.

#include "core/storage/records.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::review {

// The window's active task, as its store holds it.
struct ActiveTask {
  std::string batchId;
  bool paused = false;  // else processing
};

// In the order the row shows them.
enum class RowAction {
  ViewProgress,  // "View Progress": the active task is this batch and processing
  ResumeTask,    // "Resume": the active task is this batch and paused
  RetryFailed,   // "Retry failed": no active task, a failed batch with failed documents
  Resume,        // "Resume": no active task, an unfinished batch
  CheckNow,      // "Check now": a batch waiting at the provider
  StopJob,       // "Stop job"
  Export,
  Rename,
  Delete,
};

// "view-progress", "resume-task", "retry-failed", "resume", "check-now", "stop-job", "export",
// "rename", "delete".
const char* rowActionName(RowAction action);

// `runHeld`: a run, a send or an import holds the batch's run lock somewhere.
std::vector<RowAction> rowActions(const storage::BatchSummary& batch, const std::optional<ActiveTask>& activeTask,
                                  bool runHeld);

// "in progress" (pending, processing), "waiting at {provider}" (submitted as provider jobs),
// else the status word.
std::string rowBadge(const storage::BatchSummary& batch);

// The summary's fields with `badge`, `actions` (names above) and `running` (runHeld).
nlohmann::ordered_json rowToJson(const storage::BatchSummary& batch, const std::optional<ActiveTask>& activeTask,
                                 bool runHeld);

}  // namespace quillmark::review
