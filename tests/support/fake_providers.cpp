/*
 * Implements the scripted fake provider. The constructor routes every POST to answer(). answer()
 * records the request and takes the next scripted reply under the mutex, then writes that reply
 * outside the lock: whole, cut off after half, or stalled halfway until release(). The reply
 * builders wrap each provider's response shape into a JSON reply.
 */
#include "tests/support/fake_providers.hpp"

#include <chrono>
#include <stdexcept>
#include <strings.h>
#include <thread>

namespace quillmark::testing {

// Names are compared with strcasecmp, so "retry-after" finds a "Retry-After" header; the first
// matching header wins, and none gives nullopt.
std::optional<std::string> RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return std::nullopt;
}

// nlohmann's parse throws if the body is not JSON.
nlohmann::ordered_json RecordedRequest::json() const { return nlohmann::ordered_json::parse(body); }

FakeProviderServer::FakeProviderServer() {
  server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    answer(request, response);
  });
  // The handler is registered before start(), as LoopbackServer needs.
  server_.start();
}

// Releasing first ends the sleep loop of any stalled reply before server_ is stopped and
// destroyed.
FakeProviderServer::~FakeProviderServer() { release(); }

void FakeProviderServer::script(std::vector<ScriptedReply> replies) {
  const std::lock_guard lock(mutex_);
  script_.assign(replies.begin(), replies.end());
}

std::vector<RecordedRequest> FakeProviderServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void FakeProviderServer::answer(const httplib::Request& request, httplib::Response& response) {
  // The reply used when the script is empty: status 500 with an error message.
  ScriptedReply reply{500, R"({"error":{"message":"no scripted reply"}})", {}, false};
  {
    const std::lock_guard lock(mutex_);
    // The request is recorded before a reply is chosen, so requests() also lists requests that
    // found no scripted reply.
    RecordedRequest recorded{request.method, request.path, request.target, {}, request.body};
    for (const auto& [name, value] : request.headers) recorded.headers.emplace_back(name, value);
    requests_.push_back(std::move(recorded));
    // Each request takes one reply, first in first out.
    if (!script_.empty()) {
      reply = script_.front();
      script_.pop_front();
    }
  }
  response.status = reply.status;
  for (const auto& [name, value] : reply.headers) response.set_header(name, value);
  // The full length is announced, but the provider writes only half and returns false, which ends
  // the response early: a 10-byte body announces 10 and sends 5.
  if (reply.cutHalfway) {
    response.set_content_provider(reply.body.size(), "application/json",
                                  [body = reply.body](size_t, size_t, httplib::DataSink& sink) {
                                    sink.write(body.data(), body.size() / 2);
                                    return false;
                                  });
    return;
  }
  if (!reply.stallHalfway) {
    response.set_content(reply.body, "application/json");
    return;
  }
  // The lambda holds its own share of the flag, so the flag stays alive as long as the content
  // provider may still read it.
  auto released = released_;
  // Chunked: half the body goes out, then the provider polls every 10 ms until release() and only
  // then finishes the body.
  response.set_chunked_content_provider(
      "application/json", [released, body = reply.body](size_t, httplib::DataSink& sink) {
        sink.write(body.data(), body.size() / 2);
        while (!*released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sink.done();
        return true;
      });
}

// The body is the dump of the JSON, with no headers; the last initializer leaves stallHalfway
// false, and cutHalfway keeps its default of false.
ScriptedReply jsonReply(const nlohmann::json& body, int status) {
  return {status, body.dump(), {}, false};
}

ScriptedReply chatCompletionReply(const std::string& content, const std::string& finishReason,
                                  const nlohmann::json& usage) {
  nlohmann::json body = {
      {"id", "chatcmpl-test"},
      {"object", "chat.completion"},
      {"choices",
       {{{"index", 0},
         {"message", {{"role", "assistant"}, {"content", content}}},
         {"finish_reason", finishReason}}}}};
  // The usage key is added only when usage is given, so the default null leaves it out of the
  // body.
  if (!usage.is_null()) body["usage"] = usage;
  return jsonReply(body);
}

ScriptedReply anthropicReply(const std::string& text, const std::string& stopReason,
                             const nlohmann::json& usage) {
  nlohmann::json body = {{"id", "msg_test"},
                         {"type", "message"},
                         {"role", "assistant"},
                         {"content", {{{"type", "text"}, {"text", text}}}},
                         {"stop_reason", stopReason}};
  if (!usage.is_null()) body["usage"] = usage;
  return jsonReply(body);
}

ScriptedReply geminiReply(const std::string& text, const std::string& finishReason,
                          const nlohmann::json& usageMetadata) {
  nlohmann::json body = {
      {"candidates",
       {{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
         {"finishReason", finishReason}}}}};
  if (!usageMetadata.is_null()) body["usageMetadata"] = usageMetadata;
  return jsonReply(body);
}

// For example, errorReply(429, "slow", "2") gives status 429, the body
// {"error":{"message":"slow"}} and the header Retry-After: 2.
ScriptedReply errorReply(int status, const std::string& message,
                         std::optional<std::string> retryAfter,
                         std::optional<std::string> errorStatus) {
  nlohmann::json error = {{"message", message}};
  if (errorStatus) error["status"] = *errorStatus;
  ScriptedReply reply = jsonReply({{"error", error}}, status);
  // The header goes onto the reply built by jsonReply, which starts with none.
  if (retryAfter) reply.headers.emplace_back("Retry-After", *retryAfter);
  return reply;
}

}  // namespace quillmark::testing
