#pragma once
// What a window hears from its run: store fields replaced whole, page records to append, log
// lines to add, queue documents that changed, and the view to show.

#include "core/processing/log_entry.hpp"
#include "core/processing/progress_batcher.hpp"
#include "core/processing/run_state.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::processing {

struct RunUpdate {
  RunFields fields;
  bool clearResults = false;                    // before `results` are appended
  std::vector<nlohmann::ordered_json> results;  // page records, appended to `results`
  std::vector<LogEntry> logs;                   // stamped
  std::vector<QueueChange> queue;
  bool clearQueue = false;  // after `queue` is applied: the documents are done with
  std::optional<std::string> view;  // "processing", "results", "queue", "batches"

  // {fields, clearResults, results, logs, queue, clearQueue, view?}: the payload of the window's event.
  nlohmann::ordered_json toJson() const;
};

// Called on a run thread; it must not call back into the session that calls it.
using RunListener = std::function<void(const RunUpdate&)>;

}  // namespace quillmark::processing
