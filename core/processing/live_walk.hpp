#pragma once
// The walk of a live run over its queued documents: each PDF is opened once and cut into page
// tasks (rendered only when a worker takes them), each image becomes one task.

#include "core/processing/run_parts.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"

namespace quillmark::processing {

// Schedules every page of `request.queue` on `parts`, honouring the page limit, pause and
// cancel ("Processing cancelled by user"). Counts every item it yields, a PDF that failed to
// open included, and raises the run's totals when the count passes them.
void walkQueue(RunSession& session, const LiveRunRequest& request, RunParts& parts);

// The pages the walk will send, as far as the batch's manifest knows them before any PDF is
// rendered (a PDF of unknown length counts 1), within the page limit. The run's totals start
// here, so that they count pages from the first moment, as its completed count does.
int plannedPageTotal(const storage::BatchManifest& manifest, std::optional<int> pageLimit);

}  // namespace quillmark::processing
