#pragma once
// How far the AI clean-up of a browser folder's PDFs has come, from the library's index and
// the listing of cleaned pages. A document counts as cleaned when its cleaned pages reach its
// pages with text, partly cleaned when some but not all are.

#include "core/library/cleanup_listings.hpp"
#include "core/library/search_index.hpp"

#include <map>
#include <string>

namespace quillmark::viewer {

struct FolderCleanupTally {
  int cleaned = 0;
  int partly = 0;
  int counted = 0;  // indexed documents below the folder
};

// One tally per direct subfolder of `subpath` (by name), over every indexed document anywhere
// below it. Subfolders without indexed documents are absent.
std::map<std::string, FolderCleanupTally> tallySubfolderCleanups(const library::IndexEntries& entries,
                                                                 const library::CleanupListing& listing,
                                                                 const std::string& subpath);

// The cleaned pages of each document of the listing.
std::map<std::string, int> cleanedPageCounts(const library::CleanupListing& listing);

}  // namespace quillmark::viewer
