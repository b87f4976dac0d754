#pragma once
// Anthropic's Message Batches: one POST of all the job's requests, the batch read back for its
// progress and its results address, the results as JSON lines.

#include "core/jobs/job_service.hpp"

namespace quillmark::jobs {

class AnthropicJobs final : public JobService {
public:
  AnthropicJobs(std::string apiKey, engine::ClientServices services, std::stop_token stop);

  BatchService service() const override { return BatchService::Anthropic; }
  RemoteJob submit(const std::string& model, const std::vector<std::string>& lines,
                   const std::string& displayName) override;
  JobProgress progress(const RemoteJob& job) override;
  ResultsFetch results(const RemoteJob& job, const ResultSink& sink) override;
  void cancel(const RemoteJob& job) override;
  void remove(const RemoteJob& job) noexcept override;

private:
  platform::HttpRequest request(std::string method, std::string url) const;
  std::string jobUrl(const RemoteJob& job) const;
  nlohmann::json readJob(const RemoteJob& job);
  ResultItem itemOf(const nlohmann::json& line, const std::string& model) const;

  std::string apiKey_;
  engine::ClientServices services_;
  std::stop_token stop_;
  std::string baseUrl_;
};

}  // namespace quillmark::jobs
