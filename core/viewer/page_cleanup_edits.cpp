/*
 * Reads, rewrites and deletes a page's stored clean-up for the viewer. Each call builds a fresh
 * cleanup::LibraryCleanups for the library and hands its places() to the cleanup store functions,
 * so nothing is kept between calls.
 */
#include "core/viewer/page_cleanup_edits.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"

namespace quillmark::viewer {

std::optional<cleanup::CleanupRecord> loadViewerCleanup(const library::LibraryContext& context,
                                                        const std::string& libraryId, const std::string& docHash,
                                                        int pageNumber) {
  return cleanup::loadPageCleanup(cleanup::LibraryCleanups(context, libraryId).places(), docHash, pageNumber);
}

std::vector<int> cleanedPagesOf(const library::LibraryContext& context, const std::string& libraryId,
                                const std::string& docHash) {
  const cleanup::LibraryCleanups cleanups(context, libraryId);
  // The listing covers the whole library and is then narrowed to the one document; a document
  // without any clean-up is absent from it and gives an empty vector.
  const auto listing = cleanup::cleanupListing(cleanups.places(), libraryId);
  const auto found = listing.find(docHash);
  if (found == listing.end()) return {};
  // Copies the listing's pages for the document into a vector, in the listing's own order.
  return {found->second.begin(), found->second.end()};
}

cleanup::CleanupRecord saveEditedCleanup(const library::LibraryContext& context, const std::string& libraryId,
                                         const std::string& docHash, int pageNumber, const std::string& cleanedText) {
  cleanup::LibraryCleanups cleanups(context, libraryId);
  // The edit starts from the newest stored record, so every field but the text and the time stays
  // as the clean-up left it.
  auto record = cleanup::loadPageCleanup(cleanups.places(), docHash, pageNumber);
  if (!record) throw util::Error(util::ErrorKind::Invalid, "No cleanup yet for this page");
  record->cleanedText = cleanedText;
  record->createdAt = storage::nowIso();
  // A false return is the refused save that the header ties to a library removed with its
  // clean-ups; it is thrown as a RemovedLibraryError with nullopt as its first argument.
  if (!cleanup::saveCleanup(cleanups, cleanups.places(), libraryId, *record, cleanups.log())) {
    throw cleanup::RemovedLibraryError(std::nullopt, cleanup::kSaveRefusedMessage);
  }
  return *record;
}

void deleteViewerCleanup(const library::LibraryContext& context, const std::string& libraryId,
                         const std::string& docHash, int pageNumber) {
  cleanup::LibraryCleanups cleanups(context, libraryId);
  cleanup::deletePageCleanup(cleanups, cleanups.places(), libraryId, docHash, pageNumber);
}

}  // namespace quillmark::viewer
