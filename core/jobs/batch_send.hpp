#pragma once
// Sending a window's queue as provider batch jobs ("Batch · ½ price"): the batch is created,
// each page is prepared, staged (remote/p{N}.json) and added to one submitter per model, and
// jobs go out as they fill. The whole send holds the send lock "quillmark-send-transcription"
// and the batch's run lock, so no other window or process sends at the same time or imports,
// resumes or deletes the batch before its last job is recorded.

#include "core/jobs/batch_service.hpp"
#include "core/jobs/job_service.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"

#include <functional>

namespace quillmark::jobs {

struct BatchSendOptions {
  JobServiceFactory services = defaultJobServices();
  JobLimits limits = {};
  // Called once the send has ended with jobs at the provider: the poller should check now.
  std::function<void()> onSent;
};

// Starts the send on the session's thread. False, with nothing started, while the session has
// a run alive. `request.provider` gives the provider, its key (settings.apiKey) and models; the
// worker count, page limit and line positions are not used (batch jobs never ask for line
// positions).
bool startBatchSend(processing::RunSession& session, processing::LiveRunRequest request,
                    BatchSendOptions options = {});

// The send itself, on the calling thread; every outcome is reported through the session.
void sendTranscriptionBatch(processing::RunSession& session, const processing::LiveRunRequest& request,
                            const BatchSendOptions& options);

}  // namespace quillmark::jobs
