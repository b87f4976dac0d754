#pragma once
// BatchSubmitter: gathers the request lines of one model and submits them as jobs of at most
// 5000 requests and 100 MiB of lines. Lines are held only until their job is submitted, so
// memory is bounded by one job whatever the size of the batch. It knows nothing of what a
// request is or where its result goes: the caller names each request and records each job.
// Not thread-safe; one thread adds and flushes.

#include "core/jobs/batch_service.hpp"
#include "core/jobs/job_service.hpp"
#include "core/jobs/remote_records.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace quillmark::jobs {

// What the owner of the jobs hears. `beforeSubmit` runs before anything leaves, with the job's
// record still lacking its id, so the record is on disk before the job exists anywhere;
// `onSubmitted` follows with the id; `onAbandoned` when the submission failed (and the
// failure is then rethrown). Each may throw, which stops the submitter's caller.
struct SubmitterEvents {
  std::function<void(const RemoteJob& pending)> beforeSubmit;
  std::function<void(const RemoteJob& job)> onSubmitted;
  std::function<void(const RemoteJob& pending)> onAbandoned;
};

class BatchSubmitter {
public:
  // `service` is borrowed and must outlive the submitter.
  BatchSubmitter(JobService& service, std::string model, std::string displayName, SubmitterEvents events,
                 JobLimits limits = {});

  // Makes the request's line; when lines are waiting and this one would take them past a
  // limit, flushes first. Throws util::Error (Invalid) for a bad id, and whatever flush throws.
  void add(const std::string& requestId, const nlohmann::ordered_json& body);
  // Submits the waiting lines as one job, if there are any. Throws JobRequestError (and the
  // waiting lines are dropped: their requests were not sent).
  void flush();

  std::size_t pendingCount() const { return lines_.size(); }
  std::size_t pendingCharacters() const { return characters_; }
  const std::string& model() const { return model_; }

private:
  JobService& service_;
  std::string model_;
  std::string displayName_;
  SubmitterEvents events_;
  JobLimits limits_;
  std::vector<std::string> lines_;
  std::size_t characters_ = 0;
};

}  // namespace quillmark::jobs
