/*
 * Shared plumbing for the provider job services. It sends requests and turns failures into
 * JobRequestError with a transient flag, parses replies, and streams a request body straight from
 * the job's lines without joining them. It also splits JSON-lines downloads, reads counters that
 * may come as numbers or strings, and checks upload origins and provider names before they go into
 * URLs.
 */
#include "core/jobs/job_request.hpp"

#include "core/engine/json_read.hpp"
#include "core/platform/url.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace quillmark::jobs {
namespace {

constexpr long kTooManyRequests = 429;
constexpr long kFirstServerError = 500;

// 429 and every 5xx status are marked transient, worth retrying later; 400 or 404 are not.
bool isTransientStatus(long status) { return status == kTooManyRequests || status >= kFirstServerError; }

// Prefers the provider's error.message when it is a non-empty string; otherwise gives the status
// code, followed by the status text when there is one.
std::string failureMessage(const platform::HttpResponse& response) {
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (auto message = engine::stringMember(engine::member(&body, "error"), "message"); message && !message->empty()) {
    return *message;
  }
  std::string text = std::to_string(response.status);
  if (!response.statusText.empty()) text += " " + response.statusText;
  return text;
}

// The pieces of a streamed body in order, and where reading has got to.
struct Pieces {
  // The views into the three strings below stay valid because Pieces lives behind the shared_ptr
  // and never moves.
  std::vector<std::string_view> parts;
  std::size_t part = 0;
  std::size_t offset = 0;
  std::string opening, separator, closing;  // owned here; the lines are borrowed

  // Fills up to capacity across part boundaries and returns 0 once every part is used up. With
  // parts ab, newline, cd and capacity 3, the first call gives ab and the newline and the next
  // gives cd; empty parts are stepped over.
  std::size_t read(char* buffer, std::size_t capacity) {
    std::size_t written = 0;
    while (written < capacity && part < parts.size()) {
      const std::string_view current = parts[part];
      const std::size_t take = std::min(capacity - written, current.size() - offset);
      std::memcpy(buffer + written, current.data() + offset, take);
      written += take;
      offset += take;
      if (offset == current.size()) {
        ++part;
        offset = 0;
      }
    }
    return written;
  }
};

// No slash is allowed, so a checked name is always one path segment.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

platform::HttpResponse sendJobRequest(platform::HttpClient& http, const platform::HttpRequest& request,
                                      std::string_view prefix, std::stop_token stop) {
  platform::HttpResponse response = http.send(request, stop);
  // A transport failure is always transient; a reply outside 200 to 299 is transient according to
  // its status.
  if (!response.completed()) {
    throw JobRequestError(std::string(prefix) + ": " + response.transportMessage, true);
  }
  if (response.status < 200 || response.status > 299) {
    throw JobRequestError(std::string(prefix) + ": " + failureMessage(response), isTransientStatus(response.status));
  }
  return response;
}

nlohmann::json replyJson(const platform::HttpResponse& response, std::string_view prefix) {
  nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
  if (reply.is_discarded()) throw JobRequestError(std::string(prefix) + ": the reply is not valid JSON", false);
  return reply;
}

platform::HttpBodySource linesBody(const std::vector<std::string>& lines, std::string opening, std::string separator,
                                   std::string closing) {
  auto pieces = std::make_shared<Pieces>();
  pieces->opening = std::move(opening);
  pieces->separator = std::move(separator);
  pieces->closing = std::move(closing);
  // The views are taken only after the strings have been moved into pieces, so they point at its
  // own copies.
  pieces->parts.push_back(pieces->opening);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) pieces->parts.push_back(pieces->separator);
    pieces->parts.push_back(lines[i]);
  }
  pieces->parts.push_back(pieces->closing);
  // The total is known before anything is read, so the body can declare its length up front.
  std::uint64_t size = 0;
  for (const std::string_view part : pieces->parts) size += part.size();
  return {size, [pieces](char* buffer, std::size_t capacity) { return pieces->read(buffer, capacity); }};
}

void forEachJsonLine(std::string_view text, const std::function<void(const nlohmann::json&)>& onLine) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines of only spaces, tabs or carriage returns are skipped, and a line that does not parse
    // is skipped silently, so one damaged line does not stop the rest.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
    if (!value.is_discarded()) onLine(value);
  }
}

int counterOf(const nlohmann::json* value) {
  if (!value) return 0;
  if (value->is_number_integer() || value->is_number_unsigned()) return value->get<int>();
  // Floats are truncated toward zero: 3.9 gives 3.
  if (value->is_number_float()) return static_cast<int>(value->get<double>());
  if (!value->is_string()) return 0;
  const std::string& text = value->get_ref<const std::string&>();
  int number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Only a string that is entirely a decimal int counts: 12 gives 12, while 12a or an empty string
  // gives 0.
  return failure == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool sameOrigin(const std::string& url, const std::string& baseUrl) {
  const auto target = platform::parseUrl(url);
  const auto base = platform::parseUrl(baseUrl);
  // Scheme, host and port must all match; a URL that does not parse never matches.
  return target && base && target->scheme == base->scheme && target->host == base->host && target->port == base->port;
}

void checkProviderName(const std::string& id, std::string_view prefix, std::string_view what) {
  std::string_view name = id;
  bool valid = true;
  if (!prefix.empty()) {
    const std::string expected = std::string(prefix) + "/";
    // With prefix batches, the name batches/abc passes, while batches/a/b, batches/.. and batches/
    // all fail.
    valid = name.rfind(expected, 0) == 0;
    if (valid) name.remove_prefix(expected.size());
  }
  valid = valid && !name.empty() && name != "." && name != ".." &&
          std::all_of(name.begin(), name.end(), isNameCharacter);
  if (!valid) {
    throw util::Error(util::ErrorKind::Invalid, "Unexpected " + std::string(what) + " from the provider: " + id);
  }
}

}  // namespace quillmark::jobs
