#pragma once
// The walk of a batch send over the queue: each page rendered and prepared one at a time,
// staged, and added to every model's submitter, so a page's image is gone before the next is
// drawn and the lines wait only until their job leaves.

#include "core/jobs/batch_service.hpp"
#include "core/jobs/job_service.hpp"
#include "core/jobs/send_records.hpp"
#include "core/processing/run_ending.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::jobs {

// PDF page counts (1 when unknown) and one per image.
int pageTotal(const std::vector<images::QueueFile>& queue);

struct SendOutcome {
  int pagesSent = 0;
  std::optional<std::string> failure;  // the error that stopped the walk
};

// Walks the queue until done, cancelled or failed, then (without a cancel) flushes every
// model's submitter in model order. Never throws: a failure ends the walk and is returned.
SendOutcome sendPages(processing::RunSession& session, const processing::LiveRunRequest& request,
                      SendRecords& records, JobService& jobs, const processing::RunModels& models,
                      const JobLimits& limits);

}  // namespace quillmark::jobs
