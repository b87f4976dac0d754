/*
 * Drives Anthropic message batches. submit streams the prepared JSON lines as one batch and
 * records the returned id with the model, count and time; progress maps the batch's status and
 * request counts; results finds the batch's results address on the API host, downloads the
 * JSON-lines file and hands one ResultItem per line to the sink; cancel and remove post and delete
 * against the batch's address. Each request carries the JSON content type and the headers built
 * from the key, and uses the stop token given at construction.
 */
#include "core/jobs/anthropic_jobs.hpp"

#include "core/engine/anthropic_client.hpp"
#include "core/engine/json_read.hpp"
#include "core/jobs/job_request.hpp"
#include "core/jobs/result_items.hpp"
#include "core/platform/endpoints.hpp"
#include "core/storage/iso_time.hpp"

namespace quillmark::jobs {
namespace {

using engine::member;
using engine::stringMember;

constexpr std::string_view kBatchesPath = "/v1/messages/batches";
constexpr std::string_view kSubmitFailed = "Anthropic batch submission failed";
constexpr std::string_view kCheckFailed = "Could not check the Anthropic batch";
constexpr std::string_view kDownloadFailed = "Could not download the Anthropic results";
constexpr std::string_view kCancelFailed = "Could not cancel the batch";

// Prefers the nested error message, then the error's type, then the result type alone: type
// errored with message Overloaded gives errored: Overloaded.
std::string errorOfResult(const nlohmann::json& result, const std::string& type) {
  const nlohmann::json* error = member(&result, "error");
  auto message = stringMember(member(error, "error"), "message");
  if (!message) message = stringMember(error, "type");
  return message ? type + ": " + *message : type;
}

}  // namespace

AnthropicJobs::AnthropicJobs(std::string apiKey, engine::ClientServices services, std::stop_token stop)
    : apiKey_(std::move(apiKey)), services_(services), stop_(std::move(stop)),
      baseUrl_(platform::serviceBaseUrl(platform::Service::Anthropic)) {}

platform::HttpRequest AnthropicJobs::request(std::string method, std::string url) const {
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers.emplace_back("Content-Type", "application/json");
  for (auto& header : engine::anthropicHeaders(apiKey_)) request.headers.push_back(std::move(header));
  return request;
}

std::string AnthropicJobs::jobUrl(const RemoteJob& job) const {
  // The id comes from a stored job and is checked before it becomes a path segment.
  checkProviderName(job.id, "", "batch id");
  return baseUrl_ + std::string(kBatchesPath) + "/" + job.id;
}

RemoteJob AnthropicJobs::submit(const std::string& model, const std::vector<std::string>& lines, const std::string&) {
  platform::HttpRequest post = request("POST", baseUrl_ + std::string(kBatchesPath));
  // The job's lines are already JSON: they are streamed between the brackets, never joined.
  post.bodySource = linesBody(lines, "{\"requests\":[", ",", "]}");
  const nlohmann::json reply = replyJson(sendJobRequest(*services_.http, post, kSubmitFailed, stop_), kSubmitFailed);
  const auto id = stringMember(&reply, "id");
  // A reply without an id, or with an empty one, fails the submission.
  if (!id || id->empty()) throw JobRequestError(std::string(kSubmitFailed) + ": no batch id returned", false);
  RemoteJob job;
  job.provider = providerIdOf(BatchService::Anthropic);
  job.id = *id;
  job.model = model;
  // The total reported by progress comes from this count, not from the provider.
  job.requestCount = static_cast<int>(lines.size());
  job.submittedAt = storage::nowIso();
  return job;
}

nlohmann::json AnthropicJobs::readJob(const RemoteJob& job) {
  return replyJson(sendJobRequest(*services_.http, request("GET", jobUrl(job)), kCheckFailed, stop_), kCheckFailed);
}

JobProgress AnthropicJobs::progress(const RemoteJob& job) {
  const nlohmann::json batch = readJob(job);
  const nlohmann::json* counts = member(&batch, "request_counts");
  JobProgress progress;
  // Any status other than ended counts as still running.
  progress.state = stringMember(&batch, "processing_status") == "ended" ? JobState::Ended : JobState::Running;
  progress.total = job.requestCount;
  progress.succeeded = counterOf(member(counts, "succeeded"));
  // Errored, canceled and expired requests all count as failed.
  progress.failed = counterOf(member(counts, "errored")) + counterOf(member(counts, "canceled")) +
                    counterOf(member(counts, "expired"));
  return progress;
}

ResultsFetch AnthropicJobs::results(const RemoteJob& job, const ResultSink& sink) {
  std::string body;
  try {
    const nlohmann::json batch = readJob(job);
    const auto resultsUrl = stringMember(&batch, "results_url");
    // A missing results address is returned as a failure, not thrown; request errors below become
    // failures carrying their own transient flag.
    if (!resultsUrl) return {"The Anthropic batch has no results yet", false};
    // The key goes to the configured API host only, whatever address a reply names.
    if (!sameOrigin(*resultsUrl, baseUrl_)) {
      return {std::string(kDownloadFailed) + ": the results address is not on the Anthropic API host", false};
    }
    body = sendJobRequest(*services_.http, request("GET", *resultsUrl), kDownloadFailed, stop_).body;
  } catch (const JobRequestError& failure) {
    return {failure.what(), failure.transient()};
  }
  // Exceptions from parsing the lines or from the sink are not caught here.
  forEachJsonLine(body, [&](const nlohmann::json& line) { sink(itemOf(line, job.model)); });
  return {};
}

ResultItem AnthropicJobs::itemOf(const nlohmann::json& line, const std::string& model) const {
  std::string customId = stringMember(&line, "custom_id").value_or("");
  const nlohmann::json* result = member(&line, "result");
  const std::string type = stringMember(result, "type").value_or("");
  const nlohmann::json* message = member(result, "message");
  // A result that did not succeed, or lacks its message, yields an item carrying only the id and
  // the error text.
  if (type != "succeeded" || !message) {
    ResultItem item;
    item.customId = std::move(customId);
    item.error = errorOfResult(result ? *result : nlohmann::json(), type);
    return item;
  }
  // Costs are priced with the batch multiplier.
  const engine::AnthropicReply reply = engine::readAnthropicReply(
      *message, model, *services_.prices, kBatchPriceMultiplier);
  return resultItemOf(std::move(customId),
                      {reply.text, reply.cost, reply.finishReason, reply.refusal, reply.reasoningOnly});
}

void AnthropicJobs::cancel(const RemoteJob& job) {
  sendJobRequest(*services_.http, request("POST", jobUrl(job) + "/cancel"), kCancelFailed, stop_);
}

void AnthropicJobs::remove(const RemoteJob& job) noexcept {
  try {
    // Any failure is swallowed so that removal keeps its noexcept promise.
    services_.http->send(request("DELETE", jobUrl(job)), stop_);
  } catch (const std::exception&) {
    // A job left at the provider expires there by itself.
  }
}

}  // namespace quillmark::jobs
