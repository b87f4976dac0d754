/*
 * Runs an in-process HTTP server that answers the anthropic message-batch routes and the Gemini
 * upload and batchGenerateContent routes. Every submission becomes a FakeBatchJob in jobs_ that
 * starts as "running". Only the test (endJob, endAllJobs, setJobState) or a cancel request moves
 * it on. Result downloads are built from that state and from per-request outcomes set with
 * setOutcome, with a default for the rest. Handlers run on server threads, so mutex_ guards the
 * jobs, uploads, outcomes, recorded requests and the test switches: refused cancels, a count of
 * failed downloads, one stalled submission and an override for the results URL.
 */
#include "tests/support/fake_batch_server.hpp"

#include <chrono>
#include <thread>

namespace quillmark::testing {
namespace {

using Json = nlohmann::json;

// Fixed token counts reported by every succeeded result, so tests can predict usage totals.
constexpr int kUsageInput = 1000;
constexpr int kUsageOutput = 500;

// Used for any request with no setOutcome entry: a text of "Transcription:\nText of " plus the id,
// no finish reason, no error and no refusal.
FakeOutcome defaultOutcome(const std::string& requestId) { return {"Transcription:\nText of " + requestId, "", {}, false}; }

Json anthropicResult(const std::string& id, const FakeOutcome& outcome, const std::string& model,
                     const std::string& jobState) {
  if (outcome.errorType || jobState != "ended") {
    // An outcome's own error type wins. Otherwise a cancelled job gives "canceled", and any other
    // state that has not ended, including running, gives "expired".
    const std::string type = outcome.errorType.value_or(jobState == "cancelled" ? "canceled" : "expired");
    Json result = {{"type", type}};
    // Only "errored" carries an error body. Other types consist of the type alone.
    if (type == "errored") result["error"] = {{"type", "error"}, {"error", {{"type", "invalid_request_error"}, {"message", "bad image"}}}};
    return {{"custom_id", id}, {"result", result}};
  }
  Json message = {{"id", "msg_" + id},
                  {"type", "message"},
                  {"role", "assistant"},
                  {"model", model},
                  {"content", Json::array({{{"type", "text"}, {"text", outcome.text}}})},
                  {"stop_reason", outcome.refusal ? "refusal" : (outcome.finishReason.empty() ? "end_turn" : outcome.finishReason)},
                  {"usage", {{"input_tokens", kUsageInput}, {"output_tokens", kUsageOutput}}}};
  if (outcome.refusal) message["stop_details"] = {{"explanation", "the page shows a person"}};
  return {{"custom_id", id}, {"result", {{"type", "succeeded"}, {"message", message}}}};
}

Json geminiResult(const std::string& id, const FakeOutcome& outcome) {
  // Gemini lines ignore the job state. Any error type, whatever its value, becomes the same 400
  // error.
  if (outcome.errorType) return {{"key", id}, {"error", {{"code", 400}, {"message", "bad image"}}}};
  Json candidate = {{"content", {{"role", "model"}, {"parts", Json::array({{{"text", outcome.text}}})}}},
                    {"finishReason", outcome.finishReason.empty() ? "STOP" : outcome.finishReason}};
  return {{"key", id},
          {"response",
           {{"candidates", Json::array({candidate})},
            {"usageMetadata", {{"promptTokenCount", kUsageInput}, {"candidatesTokenCount", kUsageOutput}}}}}};
}

std::string geminiState(const std::string& state) {
  // Any state not listed, such as "failed", maps to BATCH_STATE_FAILED.
  if (state == "ended") return "BATCH_STATE_SUCCEEDED";
  if (state == "running") return "BATCH_STATE_RUNNING";
  if (state == "expired") return "BATCH_STATE_EXPIRED";
  if (state == "cancelled") return "BATCH_STATE_CANCELLED";
  return "BATCH_STATE_FAILED";
}

// The ids of a job's lines, read line by line so a large body is never held twice as JSON.
std::vector<std::string> idsOfLines(const std::string& text, const char* idKey) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Empty lines are skipped. Parsing does not throw, so lines that are not JSON, or that lack
    // the key, are dropped; "{\"key\":\"a\"}\n\nx\n{\"key\":\"b\"}" gives ["a","b"].
    if (end > start) {
      const Json line = Json::parse(text.substr(start, end - start), nullptr, false);
      if (!line.is_discarded() && line.contains(idKey)) ids.push_back(line[idKey].get<std::string>());
    }
    // After the last line, start passes text.size() and the loop ends.
    start = end + 1;
  }
  return ids;
}

}  // namespace

// Routes are registered before start() so no request arrives at an unrouted server.
FakeBatchServer::FakeBatchServer() {
  routeAnthropic();
  routeGemini();
  server_.start();
}

// release() runs before the members are destroyed, so a handler held in holdIfStalled can return
// while the server stops.
FakeBatchServer::~FakeBatchServer() { release(); }

// The body text is kept only when asked, but its size is added to bytes_ in every case. Routes
// record before checking anything, so rejected requests appear too.
void FakeBatchServer::record(const httplib::Request& request, bool keepBody) {
  RecordedRequest recorded{request.method, request.path, request.target, {}, keepBody ? request.body : ""};
  for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
  bytes_ += static_cast<long long>(request.body.size());
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(recorded));
}

// Only the submission whose number was set with stallSubmission waits. The wait runs outside
// mutex_, so other routes keep answering while that one is held.
void FakeBatchServer::holdIfStalled(int submission) {
  {
    const std::lock_guard lock(mutex_);
    if (submission != stalledSubmission_) return;
  }
  while (!*released_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Callers hold mutex_. Returns null for an unknown id, which the routes turn into 404 or ignore.
FakeBatchJob* FakeBatchServer::findJob(const std::string& id) {
  for (FakeBatchJob& job : jobs_) {
    if (job.id == id) return &job;
  }
  return nullptr;
}

// Counts every download attempt, failed ones included. After failResultDownloads(2), the first two
// calls return true and the third returns false.
bool FakeBatchServer::takeDownloadFault() {
  ++downloads_;
  const std::lock_guard lock(mutex_);
  if (downloadFaults_ == 0) return false;
  --downloadFaults_;
  return true;
}

// Callers hold mutex_. Lines follow the order of requestIds, and any provider other than
// "anthropic" gets the Gemini line format.
std::string FakeBatchServer::resultLines(const FakeBatchJob& job) const {
  std::string lines;
  for (const std::string& id : job.requestIds) {
    const auto found = outcomes_.find(id);
    const FakeOutcome outcome = found == outcomes_.end() ? defaultOutcome(id) : found->second;
    const Json line = job.provider == "anthropic" ? anthropicResult(id, outcome, job.model, job.state)
                                                  : geminiResult(id, outcome);
    lines += line.dump() + "\n";
  }
  return lines;
}

Json FakeBatchServer::anthropicBatch(const FakeBatchJob& job) const {
  const int count = static_cast<int>(job.requestIds.size());
  const bool ended = job.state != "running";
  // "errored" is always 0, even when outcomes carry errors. Cancelled, expired and failed jobs all
  // count as ended with nothing processing.
  Json counts = {{"processing", ended ? 0 : count}, {"succeeded", job.state == "ended" ? count : 0}, {"errored", 0},
                 {"canceled", job.state == "cancelled" ? count : 0}, {"expired", job.state == "expired" ? count : 0}};
  Json batch = {{"id", job.id},
                {"type", "message_batch"},
                {"processing_status", ended ? "ended" : "in_progress"},
                {"request_counts", counts},
                {"results_url", nullptr}};
  if (ended) {
    // The results URL appears only once the job is no longer running, built on the override base
    // when one is set.
    batch["results_url"] = resultsUrlBase_.value_or(server_.baseUrl()) + "/v1/messages/batches/" + job.id + "/results";
  }
  return batch;
}

Json FakeBatchServer::geminiOperation(const FakeBatchJob& job) const {
  const std::string count = std::to_string(job.requestIds.size());
  Json metadata = {{"@type", "type.googleapis.com/google.ai.generativelanguage.v1main.GenerateContentBatch"},
                   {"model", "models/" + job.model},
                   {"state", geminiState(job.state)},
                   // The API writes its int64 counters as text.
                   {"batchStats", {{"requestCount", count}, {"pendingRequestCount", job.state == "running" ? count : "0"}}}};
  Json operation = {{"name", job.id}, {"metadata", metadata}};
  if (job.state == "ended") {
    // The id "batches/b3" gives "files/out-b3", the same name the download route turns back into
    // the job id.
    const std::string file = "files/out-" + job.id.substr(job.id.find('/') + 1);
    operation["metadata"]["batchStats"]["successfulRequestCount"] = count;
    operation["metadata"]["output"] = {{"responsesFile", file}};
    operation["done"] = true;
    operation["response"] = {{"@type", "type.googleapis.com/google.ai.generativelanguage.v1main.GenerateContentBatchOutput"},
                             {"responsesFile", file}};
  } else if (job.state != "running") {
    operation["done"] = true;
  }
  return operation;
}

void FakeBatchServer::routeAnthropic() {
  auto& http = server_.server();
  http.Post("/v1/messages/batches", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, false);
    // One counter numbers submissions from both providers, taken before the stall check, so
    // stallSubmission(n) matches the n-th submission whichever route it uses.
    const int submission = submissions_++;
    holdIfStalled(submission);
    const Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.contains("requests")) {
      response.status = 400;
      response.set_content(R"({"type":"error","error":{"type":"invalid_request_error","message":"requests: Field required"}})", "application/json");
      return;
    }
    // Provider, id, model, request ids, state, input file name, deleted flag. The id and model are
    // filled in below.
    FakeBatchJob job{"anthropic", "", "", {}, "running", "", false};
    for (const Json& line : body["requests"]) {
      job.requestIds.push_back(line.value("custom_id", ""));
      // Each request overwrites the model, so the job keeps the model of the last request.
      job.model = line["params"].value("model", "");
    }
    const std::lock_guard lock(mutex_);
    // Ids come from the job count under the lock, giving msgbatch_1, msgbatch_2, and so on.
    job.id = "msgbatch_" + std::to_string(jobs_.size() + 1);
    jobs_.push_back(job);
    response.set_content(anthropicBatch(jobs_.back()).dump(), "application/json");
  });
  // The pattern has to match the whole path and allows no slash, so ".../results" goes to the next
  // route instead.
  http.Get(R"(/v1/messages/batches/([A-Za-z0-9_]+))", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    FakeBatchJob* job = findJob(request.matches[1]);
    if (!job) {
      response.status = 404;
      response.set_content(R"({"type":"error","error":{"type":"not_found_error","message":"batch not found"}})", "application/json");
      return;
    }
    response.set_content(anthropicBatch(*job).dump(), "application/json");
  });
  http.Get(R"(/v1/messages/batches/([A-Za-z0-9_]+)/results)", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    // The fault is taken before the job lookup, so a request for an unknown id also uses one up.
    if (takeDownloadFault()) {
      response.status = 500;
      response.set_content(R"({"type":"error","error":{"type":"api_error","message":"Internal server error"}})", "application/json");
      return;
    }
    const std::lock_guard lock(mutex_);
    FakeBatchJob* job = findJob(request.matches[1]);
    response.status = job ? 200 : 404;
    response.set_content(job ? resultLines(*job) : "", "application/binary");
  });
  http.Post(R"(/v1/messages/batches/([A-Za-z0-9_]+)/cancel)", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    // A refused cancel leaves the job's state unchanged.
    if (refuseCancels_) {
      response.status = 503;
      response.set_content(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", "application/json");
      return;
    }
    FakeBatchJob* job = findJob(request.matches[1]);
    // Only a running job becomes cancelled; an ended one keeps its state. An unknown id still gets
    // a 200 with "{}".
    if (job && job->state == "running") job->state = "cancelled";
    response.set_content(job ? anthropicBatch(*job).dump() : "{}", "application/json");
  });
  http.Delete(R"(/v1/messages/batches/([A-Za-z0-9_]+))", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    // Deleting only sets the flag. The job stays in jobs_ and its routes still answer.
    if (FakeBatchJob* job = findJob(request.matches[1])) job->deleted = true;
    response.set_content(R"({"type":"message_batch_deleted"})", "application/json");
  });
}

void FakeBatchServer::routeGemini() {
  auto& http = server_.server();
  http.Post("/upload/v1beta/files", [this](const httplib::Request& request, httplib::Response& response) {
    const std::string command = request.get_header_value("X-Goog-Upload-Command");
    // An upload takes two requests. The "start" request's body is kept, while the data request's
    // body is only counted.
    record(request, command == "start");
    if (command == "start") {
      const std::lock_guard lock(mutex_);
      // Upload ids run u1, u2, and so on, and go back to the client inside the upload URL.
      const std::string upload = "u" + std::to_string(++nextUpload_);
      response.set_header("X-Goog-Upload-URL", server_.baseUrl() + "/upload/v1beta/files?upload_id=" + upload);
      response.set_header("X-Goog-Upload-Status", "active");
      response.set_content("{}", "application/json");
      return;
    }
    const std::string upload = request.get_param_value("upload_id");
    const std::lock_guard lock(mutex_);
    const std::string name = "files/in-" + upload;
    // Only the "key" values of the uploaded lines are stored, under "files/in-uN".
    uploads_[name] = idsOfLines(request.body, "key");
    response.set_header("X-Goog-Upload-Status", "final");
    response.set_content(Json{{"file", {{"name", name}, {"mimeType", "application/jsonl"}, {"state", "ACTIVE"}}}}.dump(),
                         "application/json");
  });
  http.Post(R"(/v1beta/models/([^/:]+):batchGenerateContent)", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const int submission = submissions_++;
    holdIfStalled(submission);
    const Json body = Json::parse(request.body, nullptr, false);
    // A missing or unparsable input file name becomes "", which is never in uploads_ and so gets
    // the 400.
    const std::string file = body.is_discarded() ? "" : body["batch"]["input_config"].value("file_name", "");
    const std::lock_guard lock(mutex_);
    const auto uploaded = uploads_.find(file);
    if (uploaded == uploads_.end()) {
      response.status = 400;
      response.set_content(R"({"error":{"code":400,"message":"input file not found","status":"INVALID_ARGUMENT"}})", "application/json");
      return;
    }
    // The model comes from the path and the request ids from the upload, so the job answers for
    // exactly the lines that were uploaded.
    FakeBatchJob job{"google", "batches/b" + std::to_string(jobs_.size() + 1), request.matches[1], uploaded->second,
                     "running", file, false};
    jobs_.push_back(job);
    response.set_content(geminiOperation(job).dump(), "application/json");
  });
  http.Get(R"(/v1beta/(batches/[A-Za-z0-9]+))", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    FakeBatchJob* job = findJob(request.matches[1]);
    response.status = job ? 200 : 404;
    response.set_content(job ? geminiOperation(*job).dump() : R"({"error":{"code":404,"message":"not found"}})", "application/json");
  });
  http.Get(R"(/download/v1beta/files/out-b([0-9]+):download)", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    if (takeDownloadFault()) {
      response.status = 500;
      response.set_content(R"({"error":{"code":500,"message":"Internal error encountered.","status":"INTERNAL"}})", "application/json");
      return;
    }
    const std::lock_guard lock(mutex_);
    // The digits captured from "out-bN" rebuild the job id "batches/bN".
    FakeBatchJob* job = findJob("batches/b" + std::string(request.matches[1]));
    response.status = job ? 200 : 404;
    response.set_content(job ? resultLines(*job) : "", "application/octet-stream");
  });
  http.Post(R"(/v1beta/(batches/[A-Za-z0-9]+):cancel)", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    if (refuseCancels_) {
      response.status = 503;
      response.set_content(R"({"error":{"code":503,"message":"The service is currently unavailable.","status":"UNAVAILABLE"}})", "application/json");
      return;
    }
    // Only running jobs become cancelled. The reply is "{}" whether or not the job exists.
    if (FakeBatchJob* job = findJob(request.matches[1]); job && job->state == "running") job->state = "cancelled";
    response.set_content("{}", "application/json");
  });
  http.Delete(R"(/v1beta/((batches|files)/[A-Za-z0-9-]+))", [this](const httplib::Request& request, httplib::Response& response) {
    record(request, true);
    const std::lock_guard lock(mutex_);
    // A "files/..." name never matches a job id, so only batch deletions set the flag.
    if (FakeBatchJob* job = findJob(request.matches[1])) job->deleted = true;
    response.set_content("{}", "application/json");
  });
}

// The index follows the order in which jobs were submitted. at() throws for an index with no job.
void FakeBatchServer::endJob(std::size_t index) { setJobState(index, "ended"); }

// Only running jobs end; cancelled or otherwise finished jobs keep their state.
void FakeBatchServer::endAllJobs() {
  const std::lock_guard lock(mutex_);
  for (FakeBatchJob& job : jobs_) {
    if (job.state == "running") job.state = "ended";
  }
}

void FakeBatchServer::setJobState(std::size_t index, const std::string& state) {
  const std::lock_guard lock(mutex_);
  jobs_.at(index).state = state;
}

void FakeBatchServer::setOutcome(const std::string& requestId, FakeOutcome outcome) {
  const std::lock_guard lock(mutex_);
  outcomes_[requestId] = std::move(outcome);
}

void FakeBatchServer::refuseCancels(bool refuse) {
  const std::lock_guard lock(mutex_);
  refuseCancels_ = refuse;
}

void FakeBatchServer::failResultDownloads(int count) {
  const std::lock_guard lock(mutex_);
  downloadFaults_ = count;
}

void FakeBatchServer::setResultsUrlBase(std::string base) {
  const std::lock_guard lock(mutex_);
  resultsUrlBase_ = std::move(base);
}

void FakeBatchServer::stallSubmission(int number) {
  const std::lock_guard lock(mutex_);
  stalledSubmission_ = number;
}

// Sets the flag that holdIfStalled polls. Nothing here clears it, so every stall after release
// passes straight through.
void FakeBatchServer::release() { *released_ = true; }

// Returns a copy taken under the lock, so the test can inspect jobs while handlers are still
// running.
std::vector<FakeBatchJob> FakeBatchServer::jobs() const {
  const std::lock_guard lock(mutex_);
  return jobs_;
}

std::vector<RecordedRequest> FakeBatchServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace quillmark::testing
