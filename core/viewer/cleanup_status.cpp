/*
 * Summarizes cleanup records per direct subfolder of a browsed folder. Every index entry below
 * such a subfolder counts once. It is tallied as cleaned when its cleanup listing covers at least
 * its text pages, and as partly cleaned when the listing is non-empty but shorter.
 */
#include "core/viewer/cleanup_status.hpp"

namespace quillmark::viewer {
namespace {

// The name of the direct subfolder of `subpath` that holds `relativePath`, or "" when the file
// is not below a subfolder of it.
std::string subfolderHolding(const std::string& relativePath, const std::string& subpath) {
  const std::string prefix = subpath.empty() ? "" : subpath + "/";
  // The prefix must match exactly: with subpath "a", the path "ab/x.pdf" does not match "a/".
  if (relativePath.compare(0, prefix.size(), prefix) != 0) return "";
  const std::size_t slash = relativePath.find('/', prefix.size());
  // A file directly in the browsed folder, such as "a/c.pdf" for subpath "a", belongs to no
  // subfolder.
  if (slash == std::string::npos) return "";
  // For subpath "a" and "a/b/c.pdf" this returns "b", the first step after the prefix.
  return relativePath.substr(prefix.size(), slash - prefix.size());
}

}  // namespace

std::map<std::string, FolderCleanupTally> tallySubfolderCleanups(const library::IndexEntries& entries,
                                                                 const library::CleanupListing& listing,
                                                                 const std::string& subpath) {
  std::map<std::string, FolderCleanupTally> tallies;
  for (const auto& [docHash, entry] : entries) {
    const std::string name = subfolderHolding(entry.relativePath, subpath);
    if (name.empty()) continue;
    // Created on first use, so every subfolder holding an indexed file gets a tally even with
    // nothing cleaned.
    FolderCleanupTally& tally = tallies[name];
    ++tally.counted;
    const auto cleaned = listing.find(docHash);
    // A document with no listing, or an empty one, counts only toward `counted`.
    if (cleaned == listing.end() || cleaned->second.empty()) continue;
    const int pages = static_cast<int>(cleaned->second.size());
    if (pages >= entry.textPages) {
      ++tally.cleaned;
    } else {
      ++tally.partly;
    }
  }
  return tallies;
}

std::map<std::string, int> cleanedPageCounts(const library::CleanupListing& listing) {
  std::map<std::string, int> counts;
  // Each document's count is the number of pages in its listing; an empty listing gives 0.
  for (const auto& [docHash, pages] : listing) counts[docHash] = static_cast<int>(pages.size());
  return counts;
}

}  // namespace quillmark::viewer
