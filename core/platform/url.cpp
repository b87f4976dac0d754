/*
 * Parses a URL with libcurl's URL API and returns its scheme, host and port in a normalised form,
 * or nothing when libcurl rejects the text or finds no host.
 */
#include "core/platform/url.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace quillmark::platform {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// Copies a part out of libcurl's buffer and frees that buffer; a part libcurl cannot give comes
// back as std::nullopt.
std::optional<std::string> urlPart(CURLU* handle, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || !value) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::optional<UrlParts> parseUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
  if (!handle) return std::nullopt;
  // No default scheme: a relative or scheme-less address is not a destination.
  if (curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = urlPart(handle.get(), CURLUPART_SCHEME);
  auto host = urlPart(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  // A host written in brackets, as "[::1]", is kept as "::1", so comparisons see the bare address.
  std::string bareHost = lowerCase(*host);
  if (bareHost.size() >= 2 && bareHost.front() == '[' && bareHost.back() == ']') {
    bareHost = bareHost.substr(1, bareHost.size() - 2);
  }
  return UrlParts{lowerCase(*scheme), bareHost, urlPart(handle.get(), CURLUPART_PORT).value_or("")};
}

// Only these two exact spellings count; the host must already be lower case and unbracketed, as
// parseUrl gives it.
bool isLoopbackHost(const std::string& host) { return host == "localhost" || host == "127.0.0.1"; }

}  // namespace quillmark::platform
