#pragma once
// Sending a batch clean-up as provider batch jobs ("Batch · ½ price"): each planned page, or
// each part of a split page, becomes one request c1, c2, … through the jobs module's
// BatchSubmitter, and jobs go out as they fill. The record is written before anything leaves
// and again with each job, before the job is submitted and with its id after, so whatever
// happens to this process the collector knows every job that may exist. The whole send holds
// "quillmark-send-cleanup-{record id}", which tells other windows and processes it is alive.

#include "core/cleanup/batch_plan.hpp"
#include "core/cleanup/batch_record.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/jobs/job_service.hpp"
#include "core/library/library_log.hpp"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::cleanup {

struct SendRequest {
  library::LibraryFolder library;
  std::filesystem::path root;  // the library folder, readable now
  std::string label;           // the scope
  // The provider (Anthropic or Google), key, model and prompt.
  engine::CleanupPageRequest provider;
  std::optional<double> estimatedCostUsd;
  jobs::JobLimits limits = {};
};

struct SendListener {
  // After each page: pages prepared of the pages planned.
  std::function<void(const std::string& recordId, long long prepared, long long total)> progress;
  // The record as written, after each change of this send.
  std::function<void(const RemoteCleanupRecord& record)> recorded;
  library::LibraryLog log;
};

// Sends on the calling thread until every planned page is sent, `stop` fires (nothing more is
// sent; jobs already sent stay, as they are paid for) or sending fails. Returns the record, or
// nothing when no job was sent (its record is then removed). Logs the outcome; throws only
// util::Error when the record file cannot be written at the start.
std::optional<RemoteCleanupRecord> sendCleanupBatch(const library::LibraryContext& context, const SendRequest& request,
                                                    const PlanSummary& plan, jobs::JobService& service,
                                                    const SendListener& listener, std::stop_token stop);

}  // namespace quillmark::cleanup
