#pragma once
// Cleaning one page of a registered library's PDF and storing the clean-up: the page's fresh
// text (large newspaper pages in their column parts), the request guarded by the library's
// discarded marker, and the record saved where the library keeps its clean-ups. The viewer's
// "Clean page" and quillmark-cli's `library cleanup` both go through here.

#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/cleanup_record.hpp"
#include "core/library/document_text.hpp"
#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <stop_token>
#include <string>

namespace quillmark::cleanup {

inline constexpr const char* kNoPageTextMessage = "This page has no text to clean.";

struct LibraryPageCleanup {
  library::LibraryFolder library;
  std::string relativePath;  // the PDF inside the library, slash-separated
  int pageNumber = 1;
  // The provider, key, model and prompt; the page's text, image and mode are filled in here.
  engine::CleanupPageRequest provider;
};

struct StoredPageCleanup {
  CleanupRecord record;       // as saved, `createdAt` now
  std::optional<int> pieces;  // the number of parts, when the page was split
};

// The request that cleans `text` (a page of `pdf`) with `provider`'s settings: with its image,
// by column unless the page holds an earlier transcription.
LibraryPageRequest libraryPageRequest(const engine::CleanupPageRequest& provider, const library::PageText& text,
                                      const std::filesystem::path& pdf, std::stop_token stop);

// The record of a page's clean-up, `createdAt` now.
CleanupRecord cleanupRecordOf(const std::string& docHash, int pageNumber, const LibraryPageResult& result);

// Blocks for the requests (minutes for a split page); call it off the interface's thread.
// Throws util::Error (Invalid) when the library folder cannot be read, the file is not in it or
// has no such page, and kNoPageTextMessage for a blank page; RemovedLibraryError when the
// library was removed with its clean-ups, before the first request or (with the save-refused
// message and the cost) once the answer came back; and what cleanLibraryPage throws, with
// nothing stored.
StoredPageCleanup cleanAndStorePage(const library::LibraryContext& context, const LibraryPageCleanup& page,
                                    std::stop_token stop = {});

}  // namespace quillmark::cleanup
