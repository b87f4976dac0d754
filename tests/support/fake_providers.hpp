#pragma once
// A loopback server that stands in for an AI provider in tests: it records every request and
// answers from a script of replies written in each provider's own protocol (chat completions,
// Anthropic messages, Gemini generateContent), including the faults providers produce.

#include "tests/support/loopback_server.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quillmark::testing {

struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  std::optional<std::string> header(const std::string& name) const;  // case-insensitive
  nlohmann::ordered_json json() const;                                // the body, order kept
};

struct ScriptedReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Sends the first half of the body, then holds the connection until the server is released.
  bool stallHalfway = false;
  // Announces the whole body's length, sends the first half and closes the connection.
  bool cutHalfway = false;
};

class FakeProviderServer {
public:
  FakeProviderServer();  // started; answers every POST from the script
  ~FakeProviderServer();

  // Replies are used in order; when the script runs out the server answers 500.
  void script(std::vector<ScriptedReply> replies);
  std::vector<RecordedRequest> requests() const;
  std::string baseUrl() const { return server_.baseUrl(); }
  // Lets stalled replies finish.
  void release() { *released_ = true; }

private:
  void answer(const httplib::Request& request, httplib::Response& response);

  mutable std::mutex mutex_;
  std::deque<ScriptedReply> script_;
  std::vector<RecordedRequest> requests_;
  std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
  LoopbackServer server_;  // last, so it stops before the state its handler uses goes away
};

// Replies in each provider's protocol. `usage` is the provider's own usage object (null: none).
ScriptedReply chatCompletionReply(const std::string& content, const std::string& finishReason = "stop",
                                  const nlohmann::json& usage = nullptr);
ScriptedReply anthropicReply(const std::string& text, const std::string& stopReason = "end_turn",
                             const nlohmann::json& usage = nullptr);
ScriptedReply geminiReply(const std::string& text, const std::string& finishReason = "STOP",
                          const nlohmann::json& usageMetadata = nullptr);
// {"error": {"message": ..., "status": ...}} with an optional Retry-After header.
ScriptedReply errorReply(int status, const std::string& message,
                         std::optional<std::string> retryAfter = std::nullopt,
                         std::optional<std::string> errorStatus = std::nullopt);
ScriptedReply jsonReply(const nlohmann::json& body, int status = 200);

}  // namespace quillmark::testing
