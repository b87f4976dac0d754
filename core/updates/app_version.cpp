/*
 * Reads version text as dot-separated unsigned decimal parts and compares two versions part by
 * part, padding the shorter one with zeros so that "2026.12" and "2026.12.0" are equal.
 */
#include "core/updates/app_version.hpp"

#include <algorithm>
#include <charconv>

namespace quillmark::updates {
namespace {

constexpr std::size_t kMostParts = 4;

}  // namespace

// Takes one part before each dot. "2026.12.6" gives [2026, 12, 6]. An empty part, as in "2026..6",
// a trailing dot or empty text, rejects the whole version, and so do a sign, a space or any other
// non-digit.
std::optional<std::vector<unsigned long>> parseAppVersion(std::string_view text) {
  std::vector<unsigned long> parts;
  while (true) {
    const auto dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    parts.push_back(value);
    // A fifth part rejects the version, so at most four parts are accepted.
    if (parts.size() > kMostParts) return std::nullopt;
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool isNewerVersion(std::string_view candidate, std::string_view running) {
  auto newer = parseAppVersion(candidate);
  auto current = parseAppVersion(running);
  if (!newer || !current) return false;
  const std::size_t length = std::max(newer->size(), current->size());
  newer->resize(length, 0);
  current->resize(length, 0);
  // std::vector compares its elements from the first one, so [2026,12,10] > [2026,12,9], and equal
  // versions give false.
  return *newer > *current;
}

}  // namespace quillmark::updates
