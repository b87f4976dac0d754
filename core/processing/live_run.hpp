#pragma once
// The live run: create the batch, cut the queued documents into pages, send them through the
// workers, make the versions, retry the pages that timed out, and end with a finalized batch
// (or, when cancelled before any page finished, none).

#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"
#include "core/storage/records.hpp"

#include <optional>
#include <string>

namespace quillmark::processing {

// Runs on the session's run thread and returns when the run has ended; every outcome is
// reported through the session (fields, log, view). Never throws for a failure of the run.
void runLive(RunSession& session, const LiveRunRequest& request);

// The steps before a run of the queue (live or as provider batch jobs): the working folder and
// the queue checked, the batch created, made current and logged. std::nullopt (logged,
// isProcessing cleared) when it cannot start.
std::optional<storage::BatchManifest> createRunBatch(RunSession& session, const LiveRunRequest& request);

// Remembers the request's pending source folder for the new batch, logging the outcome.
void rememberSource(RunSession& session, const LiveRunRequest& request, const std::string& batchId);

}  // namespace quillmark::processing
