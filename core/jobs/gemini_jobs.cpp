/*
 * Runs Gemini batch jobs over HTTP for the job layer. submit uploads the lines as one JSON-lines
 * file, then creates a batch naming that file; progress and results read the batch operation back;
 * cancel and remove act on the stored names. Requests are built by request(), which adds the API
 * key, except the upload of the bytes, which goes to the address the upload start returned. Each
 * provider name is checked before it is put into a URL, and an input file whose batch could not be
 * created is deleted again.
 */
#include "core/jobs/gemini_jobs.hpp"

#include "core/engine/gemini_client.hpp"
#include "core/engine/json_read.hpp"
#include "core/jobs/job_request.hpp"
#include "core/jobs/result_items.hpp"
#include "core/platform/endpoints.hpp"
#include "core/storage/iso_time.hpp"

namespace quillmark::jobs {
namespace {

using engine::member;
using engine::stringMember;

constexpr std::string_view kUploadStartFailed = "Gemini upload could not start";
constexpr std::string_view kUploadFailed = "Gemini upload failed";
constexpr std::string_view kSubmitFailed = "Gemini batch submission failed";
constexpr std::string_view kCheckFailed = "Could not check the Gemini batch";
constexpr std::string_view kDownloadFailed = "Could not download the Gemini results";
constexpr std::string_view kCancelFailed = "Could not cancel the batch";
constexpr const char* kJsonLines = "application/jsonl";

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// The responses file of a finished operation, wherever this version of the API put it.
std::optional<std::string> responsesFileOf(const nlohmann::json& operation) {
  // Six places are tried in this order, and the first that yields a string wins: a name under
  // response.responsesFile is taken even when metadata.dest.fileName is also set.
  const nlohmann::json* response = member(&operation, "response");
  const nlohmann::json* metadata = member(&operation, "metadata");
  for (const auto& found : {stringMember(response, "responsesFile"),
                            stringMember(member(response, "output"), "responsesFile"),
                            stringMember(member(metadata, "output"), "responsesFile"),
                            stringMember(member(&operation, "output"), "responsesFile"),
                            stringMember(member(&operation, "dest"), "fileName"),
                            stringMember(member(metadata, "dest"), "fileName")}) {
    if (found) return found;
  }
  return std::nullopt;
}

const nlohmann::json* batchStatsOf(const nlohmann::json& operation) {
  // Stats under metadata win over a top-level batchStats.
  if (const nlohmann::json* stats = member(member(&operation, "metadata"), "batchStats")) return stats;
  return member(&operation, "batchStats");
}

// Gives the message of a line that has no response: error.message, else status.message, else a
// generic text.
std::string lineError(const nlohmann::json& line) {
  if (auto message = stringMember(member(&line, "error"), "message")) return *message;
  if (auto message = stringMember(member(&line, "status"), "message")) return *message;
  return "Request failed";
}

}  // namespace

JobState geminiJobState(const nlohmann::json& operation) {
  auto state = stringMember(member(&operation, "metadata"), "state");
  if (!state) state = stringMember(&operation, "state");
  if (!state) state = stringMember(member(&operation, "response"), "state");
  // An absent state reads as empty and matches no ending. Only the ending is compared, so any
  // prefix before SUCCEEDED maps to Ended.
  const std::string text = state.value_or("");
  if (endsWith(text, "SUCCEEDED")) return JobState::Ended;
  if (endsWith(text, "FAILED")) return JobState::Failed;
  if (endsWith(text, "CANCELLED")) return JobState::Cancelled;
  if (endsWith(text, "EXPIRED")) return JobState::Expired;
  // With no known ending, only an operation whose done is true and which also carries an error is
  // Failed; done without an error stays Running, as does anything unfinished.
  const nlohmann::json* done = member(&operation, "done");
  const bool finished = done && done->is_boolean() && done->get<bool>();
  return finished && member(&operation, "error") ? JobState::Failed : JobState::Running;
}

GeminiJobs::GeminiJobs(std::string apiKey, engine::ClientServices services, std::stop_token stop)
    : apiKey_(std::move(apiKey)), services_(services), stop_(std::move(stop)),
      baseUrl_(platform::serviceBaseUrl(platform::Service::Gemini)) {}

platform::HttpRequest GeminiJobs::request(std::string method, std::string url) const {
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  // Every request built here carries the key in this header rather than in the URL.
  request.headers.emplace_back("x-goog-api-key", apiKey_);
  return request;
}

std::string GeminiJobs::uploadFile(const std::vector<std::string>& lines, const std::string& displayName) {
  // Lines ab and cd stream as ab, newline, cd, newline, which is 6 characters; an empty list gives
  // a body of size 0.
  platform::HttpBodySource file = linesBody(lines, "", "\n", lines.empty() ? "" : "\n");
  // The start call only announces the upload: it declares the byte count and type of the file to
  // come, and the reply's x-goog-upload-url header names where the bytes go.
  platform::HttpRequest start = request("POST", baseUrl_ + "/upload/v1beta/files");
  start.headers.insert(start.headers.end(), {{"X-Goog-Upload-Protocol", "resumable"},
                                             {"X-Goog-Upload-Command", "start"},
                                             {"X-Goog-Upload-Header-Content-Length", std::to_string(file.size)},
                                             {"X-Goog-Upload-Header-Content-Type", kJsonLines},
                                             {"Content-Type", "application/json"}});
  start.body = nlohmann::ordered_json{{"file", {{"display_name", displayName}}}}.dump();
  const platform::HttpResponse started = sendJobRequest(*services_.http, start, kUploadStartFailed, stop_);
  const auto uploadUrl = started.header("x-goog-upload-url");
  if (!uploadUrl || uploadUrl->empty()) {
    throw JobRequestError(std::string(kUploadStartFailed) + ": no upload URL returned", false);
  }
  // The pages go to the configured API host only, whatever address the reply names.
  if (!sameOrigin(*uploadUrl, baseUrl_)) {
    throw JobRequestError(std::string(kUploadStartFailed) + ": the upload address is not on the Gemini API host", false);
  }
  platform::HttpRequest upload;
  // Built without request(), so this call carries only the headers set below; offset 0 with
  // upload, finalize sends the whole file and closes the session in one request.
  upload.method = "POST";
  upload.url = *uploadUrl;
  // Without a type of its own the transfer would be labelled as a form.
  upload.headers = {{"X-Goog-Upload-Offset", "0"}, {"X-Goog-Upload-Command", "upload, finalize"},
                    {"Content-Type", kJsonLines}};
  upload.bodySource = std::move(file);
  const nlohmann::json uploaded =
      replyJson(sendJobRequest(*services_.http, upload, kUploadFailed, stop_), kUploadFailed);
  // The returned name must read files/ followed by one segment before it is used.
  const auto name = stringMember(member(&uploaded, "file"), "name");
  if (!name || name->empty()) throw JobRequestError(std::string(kUploadFailed) + ": no file name returned", false);
  checkProviderName(*name, "files", "file name");
  return *name;
}

std::string GeminiJobs::createBatch(const std::string& model, const std::string& inputFile,
                                    const std::string& displayName) {
  // The model was checked by submit before the upload, so it is put into the path as it is.
  platform::HttpRequest create = request("POST", baseUrl_ + "/v1beta/models/" + model + ":batchGenerateContent");
  create.headers.emplace_back("Content-Type", "application/json");
  create.body = nlohmann::ordered_json{
      {"batch", {{"display_name", displayName}, {"input_config", {{"file_name", inputFile}}}}}}.dump();
  // Any failure from here on, including a missing or malformed batch name, deletes the uploaded
  // input file before rethrowing, so the file is not left behind without a batch.
  try {
    const nlohmann::json reply = replyJson(sendJobRequest(*services_.http, create, kSubmitFailed, stop_), kSubmitFailed);
    const auto name = stringMember(&reply, "name");
    if (!name || name->empty()) throw JobRequestError(std::string(kSubmitFailed) + ": no batch name returned", false);
    checkProviderName(*name, "batches", "batch name");
    return *name;
  } catch (...) {
    deleteName(inputFile);
    throw;
  }
}

RemoteJob GeminiJobs::submit(const std::string& model, const std::vector<std::string>& lines,
                             const std::string& displayName) {
  // The model is checked first, so a bad name fails before anything is uploaded; the empty prefix
  // means the whole name must be one segment of name characters.
  checkProviderName(model, "", "model name");
  RemoteJob job;
  job.provider = providerIdOf(BatchService::Google);
  job.model = model;
  job.requestCount = static_cast<int>(lines.size());
  job.inputFile = uploadFile(lines, displayName);
  job.id = createBatch(model, *job.inputFile, displayName);
  job.submittedAt = storage::nowIso();
  return job;
}

nlohmann::json GeminiJobs::readOperation(const RemoteJob& job) {
  // The id must read batches/ followed by one segment before it becomes part of the URL.
  checkProviderName(job.id, "batches", "batch name");
  const platform::HttpRequest get = request("GET", baseUrl_ + "/v1beta/" + job.id);
  return replyJson(sendJobRequest(*services_.http, get, kCheckFailed, stop_), kCheckFailed);
}

JobProgress GeminiJobs::progress(const RemoteJob& job) {
  const nlohmann::json operation = readOperation(job);
  const nlohmann::json* stats = batchStatsOf(operation);
  JobProgress progress;
  progress.state = geminiJobState(operation);
  progress.total = counterOf(member(stats, "requestCount"));
  // A missing or unreadable requestCount gives 0, and then the job's own requestCount is used.
  if (progress.total == 0) progress.total = job.requestCount;
  progress.succeeded = counterOf(member(stats, "successfulRequestCount"));
  progress.failed = counterOf(member(stats, "failedRequestCount"));
  return progress;
}

ResultsFetch GeminiJobs::results(const RemoteJob& job, const ResultSink& sink) {
  std::string body;
  // Request and reply failures come back as the fetch's message and transient flag instead of
  // being thrown; a finished operation without a responses file is reported as not transient.
  try {
    const auto file = responsesFileOf(readOperation(job));
    if (!file) return {"The Gemini batch has no results file", false};
    checkProviderName(*file, "files", "results file");
    const platform::HttpRequest get = request("GET", baseUrl_ + "/download/v1beta/" + *file + ":download?alt=media");
    body = sendJobRequest(*services_.http, get, kDownloadFailed, stop_).body;
  } catch (const JobRequestError& failure) {
    return {failure.what(), failure.transient()};
  }
  // Each parseable line goes to the sink as it is read; blank lines and lines that are not JSON
  // are passed over, and an empty result is returned even when no line was read.
  forEachJsonLine(body, [&](const nlohmann::json& line) { sink(itemOf(line, job.model)); });
  return {};
}

ResultItem GeminiJobs::itemOf(const nlohmann::json& line, const std::string& model) const {
  std::string customId = stringMember(&line, "key").value_or("");
  const nlohmann::json* response = member(&line, "response");
  ResultItem item;
  item.customId = customId;
  if (!response) {
    item.error = lineError(line);
    return item;
  }
  // The reply is priced with the batch multiplier; a reply that readGeminiReply rejects with
  // util::Error becomes this item's error instead of failing the whole download.
  try {
    const engine::GeminiReply reply =
        engine::readGeminiReply(*response, model, *services_.prices, kBatchPriceMultiplier);
    return resultItemOf(std::move(customId), {reply.text, reply.cost, reply.finishReason, std::nullopt, false});
  } catch (const util::Error& unreadable) {
    item.error = unreadable.what();
    return item;
  }
}

void GeminiJobs::cancel(const RemoteJob& job) {
  checkProviderName(job.id, "batches", "batch name");
  platform::HttpRequest post = request("POST", baseUrl_ + "/v1beta/" + job.id + ":cancel");
  // Unlike deleteName, a failed or refused cancel is thrown to the caller.
  sendJobRequest(*services_.http, post, kCancelFailed, stop_);
}

void GeminiJobs::deleteName(const std::string& name) noexcept {
  try {
    // Sent with send() directly, so an error status raises nothing; only thrown exceptions are
    // caught below.
    services_.http->send(request("DELETE", baseUrl_ + "/v1beta/" + name), stop_);
  } catch (const std::exception&) {
    // Left at the provider, it expires there by itself.
  }
}

void GeminiJobs::remove(const RemoteJob& job) noexcept {
  try {
    checkProviderName(job.id, "batches", "batch name");
    // The batch is deleted before its input file; when the batch id fails the check, the jump to
    // the catch skips the file too.
    deleteName(job.id);
    if (job.inputFile) {
      checkProviderName(*job.inputFile, "files", "file name");
      deleteName(*job.inputFile);
    }
  } catch (const std::exception&) {
    // Names that fail the check were never sent anywhere.
  }
}

}  // namespace quillmark::jobs
