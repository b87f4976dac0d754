/*
 * Registers a catch-all POST handler on a loopback server and starts it. Each request is counted,
 * sleeps for the fixed latency, then gets a 429 while the rate-limit budget lasts, or otherwise a
 * chat-completion JSON whose text names the request's number.
 */
#include "tests/support/steady_provider.hpp"

#include <nlohmann/json.hpp>

#include <thread>

namespace quillmark::testing {

SteadyProviderServer::SteadyProviderServer(std::chrono::milliseconds latency, int rateLimited)
    : latency_(latency), rateLimited_(rateLimited) {
  server_.server().Post(".*", [this](const httplib::Request&, httplib::Response& response) {
    const int number = ++requests_;
    std::this_thread::sleep_for(latency_);
    // fetch_sub returns the value before decrementing, so with rateLimited 2 the first two
    // requests to reach here see 2 and 1 and get 429, and later ones see 0 or less.
    if (rateLimited_.fetch_sub(1) > 0) {
      response.status = 429;
      response.set_header("Retry-After", "1");
      response.set_content(R"({"error":{"message":"Rate limit reached"}})", "application/json");
      return;
    }
    const nlohmann::json body = {
        {"id", "chatcmpl-steady"},
        {"object", "chat.completion"},
        {"choices",
         {{{"index", 0},
           {"message", {{"role", "assistant"}, {"content", "Text of request " + std::to_string(number)}}},
           {"finish_reason", "stop"}}}},
        {"usage", {{"prompt_tokens", 1000}, {"completion_tokens", 100}}}};
    response.set_content(body.dump(), "application/json");
  });
  server_.start();
}

}  // namespace quillmark::testing
