#pragma once
// One provider's batch protocol: submit a job of request lines, read its progress, fetch its
// results, cancel it, delete it. The transcription batches and the library's batch clean-up
// use these operations unchanged; what a request is and where its result goes is theirs.
// A service holds its key and borrows the HTTP client and prices; each call is independent,
// so one service may be used from several threads.

#include "core/engine/provider_client.hpp"
#include "core/jobs/batch_service.hpp"
#include "core/jobs/remote_records.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::jobs {

enum class JobState { Running, Ended, Failed, Cancelled, Expired };

// "running", "ended", "failed", "cancelled", "expired".
const char* jobStateName(JobState state);

struct JobProgress {
  JobState state = JobState::Running;
  int total = 0;
  int succeeded = 0;
  int failed = 0;
};

// One returned line: `text` (with cost and finish reason), or `error` (with them when known).
struct ResultItem {
  std::string customId;
  std::optional<std::string> text;
  std::optional<double> cost;  // already at the batch price
  std::optional<std::string> finishReason;
  std::optional<std::string> error;
  bool refused = false;  // the model declined: never a page, whatever else came back
  bool blank = false;    // the model answered with no text (not a failed request)
};
using ResultSink = std::function<void(const ResultItem&)>;

// How fetching a job's results went. On failure `retryLater` says whether the failure may
// pass (a 5xx or 429 reply, a transport failure): the results are still there to be had, so
// the job is fetched again on the next check rather than written off.
struct ResultsFetch {
  std::optional<std::string> error;
  bool retryLater = false;
};

class JobService {
public:
  virtual ~JobService() = default;
  virtual BatchService service() const = 0;

  // Submits `lines` as one job whose requests all use `model`; `displayName` names it where
  // the provider shows names. Throws JobRequestError with the failing step's prefix.
  virtual RemoteJob submit(const std::string& model, const std::vector<std::string>& lines,
                           const std::string& displayName) = 0;
  // Throws JobRequestError ("Could not check the ... batch: ...").
  virtual JobProgress progress(const RemoteJob& job) = 0;
  // Hands each returned line to `sink` as it is read; blank lines and lines that are not JSON
  // are skipped. Whatever `sink` throws propagates.
  virtual ResultsFetch results(const RemoteJob& job, const ResultSink& sink) = 0;
  // Throws JobRequestError ("Could not cancel the batch: ...").
  virtual void cancel(const RemoteJob& job) = 0;
  // Deletes the job (and Google's input file) at the provider; failures are ignored.
  virtual void remove(const RemoteJob& job) noexcept = 0;
};

// The service of `service` speaking to its configured API host. The key is sent to that host
// alone. `stop` ends transfers early (util::CancelledError).
std::unique_ptr<JobService> createJobService(BatchService service, std::string apiKey,
                                             engine::ClientServices services = engine::defaultClientServices(),
                                             std::stop_token stop = {});

// Makes the service for a provider when a key is known; tests hand in their own.
using JobServiceFactory = std::function<std::unique_ptr<JobService>(BatchService service, const std::string& apiKey)>;
JobServiceFactory defaultJobServices(engine::ClientServices services = engine::defaultClientServices());

}  // namespace quillmark::jobs
