/*
 * Tests a local model server by fetching its model list. testLocalServer trims the base address,
 * builds a GET to localServerModelsUrl with a short timeout, and passes the response to
 * judgeReply. judgeReply turns it into an ok flag and a message, using listedModels for the count.
 * Any util::Error from the HTTP client other than cancellation becomes a failed result.
 */
#include "core/engine/local_server_test.hpp"

#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <nlohmann/json.hpp>

namespace quillmark::engine {
namespace {

constexpr std::string_view kChatPath = "/chat/completions";
constexpr std::string_view kModelsPath = "/models";

// The number of models the reply lists: its `data` list, else its `models` list, else 0.
std::size_t listedModels(const nlohmann::json& reply) {
  if (!reply.is_object()) return 0;
  for (const char* key : {"data", "models"}) {
    const auto found = reply.find(key);
    if (found != reply.end() && found->is_array()) return found->size();
  }
  return 0;
}

LocalServerTestResult judgeReply(const platform::HttpResponse& response) {
  if (!response.completed()) {
    // No response arrived; the transport's own message is shown when it has one.
    return {false, response.transportMessage.empty() ? "Connection failed" : response.transportMessage};
  }
  if (response.status < 200 || response.status >= 300) {
    std::string text = "Server returned " + std::to_string(response.status);
    if (!response.statusText.empty()) text += ": " + response.statusText;
    return {false, text};
  }
  const auto reply = nlohmann::json::parse(response.body, nullptr, false);
  if (reply.is_discarded()) return {false, "The server's reply is not valid JSON"};
  const std::size_t count = listedModels(reply);
  // A valid JSON reply without a recognised list still counts as connected, just with no count
  // given.
  if (count == 0) return {true, "Connected!"};
  return {true, "Connected! " + std::to_string(count) + " model(s) available"};
}

}  // namespace

std::string localServerModelsUrl(std::string_view baseUrl) {
  std::string url(baseUrl);
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (url.ends_with(kChatPath)) url.resize(url.size() - kChatPath.size());
  if (!url.ends_with(kModelsPath)) url += kModelsPath;
  return url;
}

LocalServerTestResult testLocalServer(platform::HttpClient& http, std::string_view baseUrl,
                                      std::string_view apiKey, std::stop_token stop) {
  const std::string_view base = util::trimSpace(baseUrl);
  if (base.empty()) return {false, "No base URL configured"};
  platform::HttpRequest request;
  request.url = localServerModelsUrl(base);
  request.timeout = kLocalServerTestTimeout;
  request.connectTimeout = kLocalServerTestTimeout;
  if (!apiKey.empty()) request.headers.emplace_back("Authorization", "Bearer " + std::string(apiKey));
  try {
    return judgeReply(http.send(request, std::move(stop)));
  } catch (const util::CancelledError&) {
    throw;
  } catch (const util::Error& error) {
    // A destination outside the allow-list: the user sees why, the screen stays usable.
    return {false, error.what()};
  }
}

}  // namespace quillmark::engine
