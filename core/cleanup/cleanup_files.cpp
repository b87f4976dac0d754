/*
 * Builds and parses the per-page clean-up file names, and lists the folders to read them from.
 * Only hexadecimal hashes and pages from 1 upward pass in either direction.
 */
#include "core/cleanup/cleanup_files.hpp"

#include "core/util/error.hpp"

#include <algorithm>
#include <charconv>

namespace quillmark::cleanup {
namespace {

constexpr std::string_view kPageMark = "_p";
constexpr std::string_view kExtension = ".json";

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

std::string cleanupFileName(std::string_view docHash, int pageNumber) {
  if (docHash.empty() || !std::all_of(docHash.begin(), docHash.end(), isHex) || pageNumber < 1) {
    throw util::Error(util::ErrorKind::Invalid, "Not a clean-up of a document page: " + std::string(docHash) +
                                                    " page " + std::to_string(pageNumber));
  }
  // For example, hash "AB12" and page 3 give "ab12_p3.json".
  return lowerCase(docHash) + std::string(kPageMark) + std::to_string(pageNumber) + std::string(kExtension);
}

std::optional<CleanupFileName> parseCleanupFileName(std::string_view name) {
  if (!name.ends_with(kExtension)) return std::nullopt;
  name.remove_suffix(kExtension.size());
  const size_t mark = name.rfind(kPageMark);
  // The last "_p" is taken as the mark; at position 0 the hash would be empty.
  if (mark == std::string_view::npos || mark == 0) return std::nullopt;
  const std::string_view hash = name.substr(0, mark);
  const std::string_view digits = name.substr(mark + kPageMark.size());
  if (!std::all_of(hash.begin(), hash.end(), isHex) || digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int page = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), page);
  // Leading zeros pass: "AB12_p003.json" gives hash "ab12" and page 3. Page 0, or a number too
  // large for int, gives nothing.
  if (error != std::errc() || end != digits.data() + digits.size() || page < 1) return std::nullopt;
  return CleanupFileName{lowerCase(hash), page};
}

std::vector<std::filesystem::path> readPlaces(const CleanupPlaces& places) {
  std::vector<std::filesystem::path> folders;
  if (places.inLibrary) folders.push_back(*places.inLibrary);
  // The fallback folder is always listed, and always last.
  folders.push_back(places.fallback);
  return folders;
}

}  // namespace quillmark::cleanup
