/*
 * Decides whether an outbound URL may be contacted. Loopback hosts are allowed over http or https;
 * any other host must use https and match one of a fixed set of service hosts exactly. A URL that
 * does not parse is never allowed.
 */
#include "core/platform/allowed_destinations.hpp"

#include "core/platform/endpoints.hpp"
#include "core/platform/url.hpp"
#include "core/util/error.hpp"

#include <array>

namespace quillmark::platform {

bool isAllowedDestination(const std::string& url) {
  const auto parts = parseUrl(url);
  if (!parts) return false;
  if (isLoopbackHost(parts->host)) return parts->scheme == "http" || parts->scheme == "https";
  if (parts->scheme != "https") return false;
  constexpr std::array kServices = {Service::OpenRouter, Service::OpenAI, Service::Anthropic,
                                    Service::Gemini, Service::Config, Service::Updates};
  for (const Service service : kServices) {
    if (parts->host == serviceHost(service)) return true;
  }
  return false;
}

void requireAllowedDestination(const std::string& url) {
  if (isAllowedDestination(url)) return;
  const auto parts = parseUrl(url);
  // When the URL parses, the message names only its scheme and host; when it does not, the message
  // quotes the whole text.
  const std::string what = parts ? parts->scheme + "://" + parts->host : "\"" + url + "\"";
  throw util::Error(util::ErrorKind::Invalid,
                    "Connection refused: " + what + " is not an allowed destination");
}

}  // namespace quillmark::platform
