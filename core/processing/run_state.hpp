#pragma once
// What a window's store holds of its run, as typed values: the run's own flags, the task and
// counters the processing view shows, the batch being made, the test run's cost per page and
// the wait a provider imposed. They become JSON only where they leave for the window (the
// bridge's run event and run_state), with the keys the interface reads.

#include "core/storage/records.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::processing {

struct TaskProgress {
  int total = 0;
  int completed = 0;
  int failed = 0;
  double totalCost = 0;
};

enum class TaskStatus { Processing, Paused };

// The run's line in the processing view.
struct ActiveTask {
  std::string batchId;
  std::string batchName;
  TaskStatus status = TaskStatus::Processing;
  TaskProgress progress;
  std::optional<std::string> currentFile;  // the page a worker last started, while one runs
};

// The page counters of a run, kept after it ends for the summary.
struct ProcessingStats {
  std::string batchId;
  int total = 0;
  int completed = 0;
  int failed = 0;
  int versionsCompleted = 0;
  double totalCost = 0;
  long long startTime = 0;  // ms since the epoch
  std::optional<long long> endTime;
};

// A test run's cost per page, which the Start button's estimate uses afterwards.
struct TestRunCalibration {
  std::string provider;
  std::vector<std::string> models;
  int pages = 0;
  double costPerPage = 0;
};

// The wait between attempts the processing view counts down.
struct RetryCountdown {
  std::string message;
  std::string fileName;
  long long until = 0;  // ms since the epoch
};

// A store field an update replaces: left as it is unless assigned, null once cleared.
template <class T>
class FieldChange {
public:
  FieldChange& operator=(T value) {
    changed_ = true;
    value_ = std::move(value);
    return *this;
  }
  void clear() {
    changed_ = true;
    value_.reset();
  }
  bool changed() const { return changed_; }
  const std::optional<T>& value() const { return value_; }
  void applyTo(std::optional<T>& field) const {
    if (changed_) field = value_;
  }

private:
  bool changed_ = false;
  std::optional<T> value_;
};

// The fields one update replaces; those left alone keep their value in the store.
struct RunFields {
  std::optional<bool> isProcessing;
  std::optional<bool> pauseProcessing;
  std::optional<bool> cancelProcessing;
  FieldChange<ActiveTask> activeTask;
  FieldChange<ProcessingStats> processingStats;
  FieldChange<storage::BatchManifest> currentBatch;
  FieldChange<TestRunCalibration> testRunCalibration;
  std::optional<RetryCountdown> retryWait;  // the run never clears it; a new run's page does
};

// The run fields of a window's store.
struct RunState {
  bool isProcessing = false;
  bool pauseProcessing = false;
  bool cancelProcessing = false;
  std::optional<ActiveTask> activeTask;
  std::optional<ProcessingStats> processingStats;
  std::optional<storage::BatchManifest> currentBatch;
  std::optional<TestRunCalibration> testRunCalibration;
  std::optional<RetryCountdown> retryWait;

  void apply(const RunFields& changes);
};

// The fields `changes` replaces, null for a cleared one.
nlohmann::ordered_json runFieldsToJson(const RunFields& changes);
// isProcessing, pauseProcessing, cancelProcessing, activeTask, processingStats, currentBatch,
// testRunCalibration (null when unset), and retryWait once a wait was shown.
nlohmann::ordered_json runStateToJson(const RunState& state);

}  // namespace quillmark::processing
