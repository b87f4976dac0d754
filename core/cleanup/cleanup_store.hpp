#pragma once
// The stored clean-ups of a library: one record per page in each of two places, the newest
// counting; saving and deleting under the library's lock, refused for a library removed with
// its clean-ups; and the listing of which pages have one, kept per library for the session.

#include "core/cleanup/cleanup_files.hpp"
#include "core/cleanup/cleanup_record.hpp"
#include "core/cleanup/library_guard.hpp"
#include "core/library/cleanup_listings.hpp"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::cleanup {

using library::CleanupListing;

// Where messages for the user go (the activity log).
using CleanupLog = std::function<void(const std::string& message)>;

// Writes the record in the library folder, or, when that fails (logged as "In-library cleanup
// write failed; falling back to working dir: {reason}") or the folder is not granted, in the
// working folder. False, with nothing written, when the library was removed with its
// clean-ups. Throws util::Error (Io) when neither place can be written.
bool saveCleanup(LibraryGuard& guard, const CleanupPlaces& places, const std::string& libraryId,
                 const CleanupRecord& record, const CleanupLog& log);

// The newer of the page's records in the two places (the in-library one on equal times), or
// nothing. A file that is not a clean-up record counts as none.
std::optional<CleanupRecord> loadPageCleanup(const CleanupPlaces& places, std::string_view docHash, int pageNumber);

// The newest record of every page of the document, by page.
std::vector<CleanupRecord> loadDocumentCleanups(const CleanupPlaces& places, std::string_view docHash);

// Removes the page's record from both places (a missing file is fine); nothing when the library
// was removed with its clean-ups.
void deletePageCleanup(LibraryGuard& guard, const CleanupPlaces& places, const std::string& libraryId,
                       std::string_view docHash, int pageNumber);

// The pages with a clean-up in either place, read once per library and session.
CleanupListing cleanupListing(const CleanupPlaces& places, const std::string& libraryId);
// Forgets the library's listing (after a batch run; removing or adding the library again drops
// it through library::dropSessionCaches).
void dropCleanupListing(const std::string& libraryId);

// How many pages have a clean-up, in either place (the removal question asks); nothing when the
// library folder is not readable.
std::optional<int> countCleanups(const CleanupPlaces& places);

}  // namespace quillmark::cleanup
