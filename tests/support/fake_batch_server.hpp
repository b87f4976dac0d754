#pragma once
// A loopback server that speaks both providers' batch APIs as tests need them: Anthropic's
// Message Batches (/v1/messages/batches, results as JSON lines at the batch's results_url) and
// Gemini's batch mode (the Files API's resumable upload, batchGenerateContent, the operation
// with its state and counters as text, the responses file's download). Jobs stay running until
// the test ends, expires or fails them; faults can be scripted.

#include "tests/support/fake_providers.hpp"
#include "tests/support/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::testing {

// What one request of a job gives back. Default: "Transcription:\nText of {request id}".
struct FakeOutcome {
  std::string text;
  std::string finishReason;               // empty: the provider's normal finish
  std::optional<std::string> errorType;   // an errored request ("errored", "expired", ...)
  bool refusal = false;                   // Anthropic's stop_reason "refusal"
};

struct FakeBatchJob {
  std::string provider;  // "anthropic" or "google"
  std::string id;        // msgbatch_N, batches/bN
  std::string model;
  std::vector<std::string> requestIds;  // in the order sent
  std::string state = "running";        // running, ended, expired, cancelled, failed
  std::string inputFile;                // Google
  bool deleted = false;
};

class FakeBatchServer {
public:
  FakeBatchServer();
  ~FakeBatchServer();

  std::string baseUrl() const { return server_.baseUrl(); }

  // --- what the provider does ---
  void endJob(std::size_t index);  // in submission order, both providers together
  void endAllJobs();
  void setJobState(std::size_t index, const std::string& state);  // "expired", "failed", ...
  void setOutcome(const std::string& requestId, FakeOutcome outcome);
  // The next `count` result downloads answer 500.
  void failResultDownloads(int count);
  // Cancels answer 503 and change nothing while `refuse` holds.
  void refuseCancels(bool refuse);
  // Anthropic's results_url points at this base instead of the server's own.
  void setResultsUrlBase(std::string base);
  // The submission with this number (from 0, both providers together) holds its reply until
  // release(), so a test can stop the sender while a job is on its way.
  void stallSubmission(int number);
  void release();

  // --- what the server saw ---
  std::vector<FakeBatchJob> jobs() const;
  std::vector<RecordedRequest> requests() const;  // bodies of submissions and uploads left out
  int submissionsStarted() const { return submissions_.load(); }
  long long bytesReceived() const { return bytes_.load(); }
  int resultDownloads() const { return downloads_.load(); }

private:
  void routeAnthropic();
  void routeGemini();
  void record(const httplib::Request& request, bool keepBody);
  void holdIfStalled(int submission);
  FakeBatchJob* findJob(const std::string& id);
  nlohmann::json anthropicBatch(const FakeBatchJob& job) const;
  nlohmann::json geminiOperation(const FakeBatchJob& job) const;
  std::string resultLines(const FakeBatchJob& job) const;
  bool takeDownloadFault();

  mutable std::mutex mutex_;
  std::vector<FakeBatchJob> jobs_;
  std::map<std::string, FakeOutcome> outcomes_;
  std::map<std::string, std::vector<std::string>> uploads_;  // upload id -> request ids of the file
  std::vector<RecordedRequest> requests_;
  std::optional<std::string> resultsUrlBase_;
  int downloadFaults_ = 0;
  bool refuseCancels_ = false;
  int stalledSubmission_ = -1;
  int nextUpload_ = 0;
  std::atomic<int> submissions_{0};
  std::atomic<long long> bytes_{0};
  std::atomic<int> downloads_{0};
  std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
  LoopbackServer server_;  // last: it stops before the state its handlers use goes away
};

}  // namespace quillmark::testing
