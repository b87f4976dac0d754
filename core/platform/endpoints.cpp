/*
 * Maps each Service to the name used in its override variable and to its build-time host, and
 * builds the base URL from the override when one is set, else from that host.
 */
#include "core/platform/endpoints.hpp"

#include "core/build_config.hpp"
#include "core/platform/url.hpp"
#include "core/util/error.hpp"

#include <cstdlib>

namespace quillmark::platform {

const char* serviceEnvironmentName(Service service) {
  switch (service) {
    case Service::OpenRouter: return "OPENROUTER";
    case Service::OpenAI: return "OPENAI";
    case Service::Anthropic: return "ANTHROPIC";
    case Service::Gemini: return "GOOGLE";
    case Service::Config: return "CONFIG";
    case Service::Updates: return "UPDATES";
  }
  // Reached only by a value outside the enumerators; every listed service returns above.
  return "";
}

const char* serviceHost(Service service) {
  switch (service) {
    case Service::OpenRouter: return build::kOpenRouterHost;
    case Service::OpenAI: return build::kOpenAIHost;
    case Service::Anthropic: return build::kAnthropicHost;
    case Service::Gemini: return build::kGeminiHost;
    case Service::Config: return build::kConfigHost;
    case Service::Updates: return build::kUpdatesHost;
  }
  return "";
}

std::string serviceBaseUrl(Service service) {
  const std::string variable = std::string("QUILLMARK_ENDPOINT_") + serviceEnvironmentName(service);
  const char* override = std::getenv(variable.c_str());
  if (!override || !*override) return std::string("https://") + serviceHost(service);

  const auto parts = parseUrl(override);
  if (!parts || !isLoopbackHost(parts->host) ||
      (parts->scheme != "http" && parts->scheme != "https")) {
    throw util::Error(util::ErrorKind::Invalid,
                      variable + " must be an http or https address on localhost or 127.0.0.1");
  }
  std::string base = override;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace quillmark::platform
