/*
 * Sends one HTTP request per call through a fresh libcurl easy handle on the calling thread. send
 * checks the destination, builds the header list and fills a Transfer that the body, upload,
 * header and progress callbacks share. The callbacks turn cancellation and exceptions into libcurl
 * aborts. Afterwards send rethrows the stored exception or throws CancelledError; otherwise it
 * returns the response with its status, final URL and any transport error. initHttpGlobal runs
 * libcurl's process-wide setup at most once.
 */
#include "core/platform/http_client.hpp"

#include "core/platform/allowed_destinations.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <mutex>

namespace quillmark::platform {
namespace {

using util::Error;
using util::ErrorKind;

// Uses ASCII case folding, which is enough for header names: "Content-Type" matches
// "content-type".
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Owns one easy handle and frees it on every exit from send, throws included.
class CurlHandle {
public:
  CurlHandle() : handle_(curl_easy_init()) {
    if (!handle_) throw Error(ErrorKind::Internal, "Could not start an HTTP request");
  }
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  ~CurlHandle() { curl_easy_cleanup(handle_); }
  CURL* get() const { return handle_; }

private:
  CURL* handle_;
};

// Owns the request header list. libcurl keeps only the pointer, so the list must outlive
// curl_easy_perform.
class CurlHeaderList {
public:
  CurlHeaderList() = default;
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;
  ~CurlHeaderList() { curl_slist_free_all(list_); }
  void append(const std::string& line) {
    curl_slist* next = curl_slist_append(list_, line.c_str());
    if (!next) throw Error(ErrorKind::Internal, "Out of memory building request headers");
    list_ = next;
  }
  curl_slist* get() const { return list_; }

private:
  curl_slist* list_ = nullptr;
};

// State the libcurl callbacks share. Exceptions never unwind through libcurl: a callback
// stores the exception and returns the abort value, and send() rethrows it afterwards.
struct Transfer {
  // Filled by onHeader, and by onBody when no sink is given; send returns it.
  HttpResponse response;
  // Points at send's onChunk; an empty function means the body is collected in response.body.
  const HttpChunkSink* sink = nullptr;
  const HttpBodySource* source = nullptr;
  std::stop_token stop;
  // The exception a callback caught; send rethrows it before checking anything else.
  std::exception_ptr error;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  try {
    // Returning fewer bytes than were given, here 0, makes libcurl abort the transfer with a write
    // error.
    if (transfer->stop.stop_requested()) return 0;
    if (*transfer->sink) {
      (*transfer->sink)(std::string_view(data, bytes));
    } else {
      transfer->response.body.append(data, bytes);
    }
    return bytes;
  } catch (...) {
    transfer->error = std::current_exception();
    return 0;
  }
}

size_t onUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    if (transfer->stop.stop_requested()) return CURL_READFUNC_ABORT;
    return transfer->source->read(buffer, size * count);
  } catch (...) {
    transfer->error = std::current_exception();
    return CURL_READFUNC_ABORT;
  }
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  try {
    const std::string_view line = util::trimSpace(std::string_view(data, bytes));
    // For "HTTP/1.1 200 OK" the second space is at index 12, so statusText is "OK"; "HTTP/2 200"
    // has no second space and gives "".
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line (after 100 Continue, say): the headers so far were not the reply's.
      transfer->response.headers.clear();
      const auto firstSpace = line.find(' ');
      const auto secondSpace =
          firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
      transfer->response.statusText =
          secondSpace == std::string_view::npos ? "" : std::string(line.substr(secondSpace + 1));
      return bytes;
    }
    const auto colon = line.find(':');
    // Lines without a colon, such as the blank line that ends the headers, are skipped. Names and
    // values are trimmed.
    if (colon != std::string_view::npos) {
      transfer->response.headers.emplace_back(std::string(util::trimSpace(line.substr(0, colon))),
                                              std::string(util::trimSpace(line.substr(colon + 1))));
    }
    return bytes;
  } catch (...) {
    transfer->error = std::current_exception();
    return 0;
  }
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Any non-zero return aborts the transfer; send then sees the stop request and throws
  // CancelledError.
  return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

void configure(CURL* curl, const HttpRequest& request, const CurlHeaderList& headers,
               Transfer& transfer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: the target of one has not passed the allow-list.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  // NOBODY keeps libcurl from waiting for a body that a HEAD reply never has.
  if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  if (request.bodySource) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, onUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySource->size));
    // CURLOPT_CUSTOMREQUEST above still names the method (POST or PUT).
  } else if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    // libcurl does not copy POSTFIELDS, so request.body must stay alive for the transfer, which
    // holds while send runs. A POST or PUT with an empty body still sends a zero-length body.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connectTimeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // libcurl calls the progress callback only with NOPROGRESS off, and that callback is what lets a
  // stop request end an idle transfer.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

}  // namespace

// The first header whose name matches wins; names are compared without regard to case.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoreCase(key, name)) return value;
  }
  return std::nullopt;
}

void initHttpGlobal() {
  static std::once_flag once;
  // Never cleaned up: other threads may still be finishing transfers while the process exits.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse CurlHttpClient::send(const HttpRequest& request, std::stop_token stop,
                                  const HttpChunkSink& onChunk) {
  // Runs before any handle is made or any connection is opened.
  requireAllowedDestination(request.url);
  if (stop.stop_requested()) throw util::CancelledError("Request cancelled");

  CurlHandle curl;
  CurlHeaderList headers;
  for (const auto& [name, value] : request.headers) headers.append(name + ": " + value);
  // libcurl would otherwise add "Expect: 100-continue" to large bodies and wait for it.
  headers.append("Expect:");

  Transfer transfer;
  transfer.sink = &onChunk;
  transfer.source = request.bodySource ? &*request.bodySource : nullptr;
  transfer.stop = stop;
  configure(curl.get(), request, headers, transfer);

  const CURLcode code = curl_easy_perform(curl.get());
  // A callback's exception takes precedence over the stop check, so a sink's own error is not
  // reported as a cancellation.
  if (transfer.error) std::rethrow_exception(transfer.error);
  if (stop.stop_requested()) throw util::CancelledError("Request cancelled");

  HttpResponse& response = transfer.response;
  // Read even when the transfer failed; libcurl reports 0 when no reply arrived.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  char* effectiveUrl = nullptr;
  curl_easy_getinfo(curl.get(), CURLINFO_EFFECTIVE_URL, &effectiveUrl);
  response.finalUrl = effectiveUrl ? effectiveUrl : request.url;
  if (code != CURLE_OK) {
    response.transportError = static_cast<int>(code);
    response.transportMessage = curl_easy_strerror(code);
  }
  // `response` is a reference into `transfer`, so the explicit move avoids copying the body.
  return std::move(response);
}

}  // namespace quillmark::platform
