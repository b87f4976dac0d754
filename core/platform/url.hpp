#pragma once
// URL parsing through libcurl's parser, so that what we check is what libcurl connects to.

#include <optional>
#include <string>

namespace quillmark::platform {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case, without brackets
  std::string port;    // empty when the URL gives none
};

// std::nullopt when the text is not an absolute URL with a host.
std::optional<UrlParts> parseUrl(const std::string& url);

bool isLoopbackHost(const std::string& host);

}  // namespace quillmark::platform
