#pragma once
// Gemini's batch mode: the job's lines uploaded as a JSON-lines file through the resumable
// upload of the Files API, then one batchGenerateContent naming that file; the operation read
// back for its state and its responses file, which is downloaded as JSON lines.

#include "core/jobs/job_service.hpp"

namespace quillmark::jobs {

class GeminiJobs final : public JobService {
public:
  GeminiJobs(std::string apiKey, engine::ClientServices services, std::stop_token stop);

  BatchService service() const override { return BatchService::Google; }
  RemoteJob submit(const std::string& model, const std::vector<std::string>& lines,
                   const std::string& displayName) override;
  JobProgress progress(const RemoteJob& job) override;
  ResultsFetch results(const RemoteJob& job, const ResultSink& sink) override;
  void cancel(const RemoteJob& job) override;
  void remove(const RemoteJob& job) noexcept override;

private:
  platform::HttpRequest request(std::string method, std::string url) const;
  std::string uploadFile(const std::vector<std::string>& lines, const std::string& displayName);
  std::string createBatch(const std::string& model, const std::string& inputFile, const std::string& displayName);
  nlohmann::json readOperation(const RemoteJob& job);
  void deleteName(const std::string& name) noexcept;
  ResultItem itemOf(const nlohmann::json& line, const std::string& model) const;

  std::string apiKey_;
  engine::ClientServices services_;
  std::stop_token stop_;
  std::string baseUrl_;
};

// The normalised state of an operation: metadata.state, else state, else response.state,
// read by its ending; an operation done with an error and no known ending is failed.
JobState geminiJobState(const nlohmann::json& operation);

}  // namespace quillmark::jobs
