#pragma once
// The live run: create the batch, cut the queued documents into pages, send them through the
// workers, make the versions, retry the pages that timed out, and end with a finalized batch
// (or, when cancelled before any page finished, none).

#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"

namespace quillmark::processing {

// Runs on the session's run thread and returns when the run has ended; every outcome is
// reported through the session (fields, log, view). Never throws for a failure of the run.
void runLive(RunSession& session, const LiveRunRequest& request);

}  // namespace quillmark::processing
