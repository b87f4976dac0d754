#pragma once
// What the viewer's "AI Cleanup" dialog does to a page's stored clean-up besides running one:
// reading it, saving the text edited by hand, deleting it.

#include "core/cleanup/cleanup_record.hpp"
#include "core/library/library_context.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::viewer {

// The page's newest record, or nothing.
std::optional<cleanup::CleanupRecord> loadViewerCleanup(const library::LibraryContext& context,
                                                        const std::string& libraryId, const std::string& docHash,
                                                        int pageNumber);

// The pages of the document that have a clean-up, in order.
std::vector<int> cleanedPagesOf(const library::LibraryContext& context, const std::string& libraryId,
                                const std::string& docHash);

// The record with `cleanedText` in place and `createdAt` now, other fields as they were.
// Throws util::Error (Invalid) "No cleanup yet for this page" without a record, the
// save-refused message (a RemovedLibraryError) when the library was removed with its
// clean-ups, and util::Error (Io) when it cannot be written anywhere.
cleanup::CleanupRecord saveEditedCleanup(const library::LibraryContext& context, const std::string& libraryId,
                                         const std::string& docHash, int pageNumber, const std::string& cleanedText);

void deleteViewerCleanup(const library::LibraryContext& context, const std::string& libraryId,
                         const std::string& docHash, int pageNumber);

}  // namespace quillmark::viewer
