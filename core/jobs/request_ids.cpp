/*
 * Builds the request ids of a transcription batch and reads them back. Building is plain
 * concatenation. Reading accepts only "p" followed by digits, optionally followed by "_v" and
 * digits, and each number must fit an int. It returns the page number, the version and the primary
 * id that names the staging record.
 */
#include "core/jobs/request_ids.hpp"

#include "core/util/error.hpp"

#include <charconv>

namespace quillmark::jobs {
namespace {

bool isIdCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int> numberOf(std::string_view digits) {
  if (!isDigits(digits)) return std::nullopt;
  int value = 0;
  // isDigits has already refused signs and empty text. from_chars still fails for numbers past the
  // int range, so text like "99999999999" gives nullopt.
  const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (failure != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

void checkRequestId(std::string_view id) {
  // The length is checked too, so an empty id or one of 65 characters fails even when every
  // character is allowed.
  bool valid = !id.empty() && id.size() <= kMaxRequestIdLength;
  for (const char c : id) valid = valid && isIdCharacter(c);
  if (!valid) throw util::Error(util::ErrorKind::Invalid, "Invalid batch request id: " + std::string(id));
}

std::string pageRequestId(int pageNumber) { return "p" + std::to_string(pageNumber); }

std::string versionRequestId(int pageNumber, int version) {
  return pageRequestId(pageNumber) + "_v" + std::to_string(version);
}

std::optional<TranscriptionRequestId> parseTranscriptionRequestId(std::string_view id) {
  if (id.size() < 2 || id.front() != 'p') return std::nullopt;
  std::string_view rest = id.substr(1);
  std::optional<int> version;
  // Only the first "_v" splits the id. In "p3_v2_v1" the version text "2_v1" is not all digits, so
  // the whole id is refused.
  if (const auto mark = rest.find("_v"); mark != std::string_view::npos) {
    version = numberOf(rest.substr(mark + 2));
    if (!version) return std::nullopt;
    rest = rest.substr(0, mark);
  }
  const std::optional<int> page = numberOf(rest);
  if (!page) return std::nullopt;
  // The page id keeps the digits as they came, so "p007_v1" gives page 7, version 1 and
  // pageRequest "p007".
  return TranscriptionRequestId{*page, version, "p" + std::string(rest)};
}

}  // namespace quillmark::jobs
