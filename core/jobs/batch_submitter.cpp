/*
 * Collects JSON lines for one model and hands them to the job service in jobs that stay within the
 * request and character limits. add() builds each line and flushes the waiting lines first when
 * the new one would overstep a limit. flush() empties the buffer before submitting, then reports
 * to the events before, after or instead of the submit call.
 */
#include "core/jobs/batch_submitter.hpp"

#include "core/jobs/job_lines.hpp"
#include "core/storage/iso_time.hpp"

namespace quillmark::jobs {

BatchSubmitter::BatchSubmitter(JobService& service, std::string model, std::string displayName,
                               SubmitterEvents events, JobLimits limits)
    : service_(service), model_(std::move(model)), displayName_(std::move(displayName)),
      events_(std::move(events)), limits_(limits) {}

void BatchSubmitter::add(const std::string& requestId, const nlohmann::ordered_json& body) {
  std::string line = jobLine(service_.service(), requestId, body);
  const bool full = lines_.size() >= limits_.maxRequests;
  const bool tooLarge = characters_ + line.size() > limits_.maxCharacters;
  // With maxRequests 2 and two lines waiting, a third add flushes those two first. An empty buffer
  // never flushes, so a single line over the character limit is still kept and goes out alone.
  if (!lines_.empty() && (full || tooLarge)) flush();
  characters_ += line.size();
  lines_.push_back(std::move(line));
}

void BatchSubmitter::flush() {
  if (lines_.empty()) return;
  // Taken out first: whatever happens below, these lines are done with and their memory goes.
  std::vector<std::string> lines;
  lines.swap(lines_);
  characters_ = 0;
  RemoteJob pending;
  pending.provider = providerIdOf(service_.service());
  pending.model = model_;
  pending.requestCount = static_cast<int>(lines.size());
  pending.submittedAt = storage::nowIso();
  if (events_.beforeSubmit) events_.beforeSubmit(pending);
  RemoteJob job;
  try {
    job = service_.submit(model_, lines, displayName_);
  } catch (...) {
    if (events_.onAbandoned) events_.onAbandoned(pending);
    throw;
  }
  lines = {};
  if (events_.onSubmitted) events_.onSubmitted(job);
}

}  // namespace quillmark::jobs
