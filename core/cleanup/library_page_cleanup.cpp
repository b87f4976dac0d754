/*
 * Cleans one page of a library PDF and saves the result. cleanAndStorePage resolves the readable
 * root and the file, reads the document's text and picks the page. It then builds the request with
 * libraryPageRequest and runs it through cleanLibraryPage, which is given a check of the discarded
 * marker. The record from cleanupRecordOf is saved under the library's lock, and a refused save
 * becomes RemovedLibraryError carrying the cost.
 */
#include "core/cleanup/library_page_cleanup.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"

namespace quillmark::cleanup {
namespace {

// Matches the stored page number rather than the list position; the first match wins, and no match
// throws Invalid naming the file and page.
const library::PageText& pageOf(const library::DocumentText& document, const LibraryPageCleanup& page) {
  for (const auto& text : document.pages) {
    if (text.pageNumber == page.pageNumber) return text;
  }
  throw util::Error(util::ErrorKind::Invalid, page.relativePath + " has no page " + std::to_string(page.pageNumber));
}

}  // namespace

LibraryPageRequest libraryPageRequest(const engine::CleanupPageRequest& provider, const library::PageText& text,
                                      const std::filesystem::path& pdf, std::stop_token stop) {
  LibraryPageRequest request;
  request.cleanup = provider;
  request.cleanup.ocrText = text.text;
  request.cleanup.mode = kTextImageMode;
  request.cleanup.stop = std::move(stop);
  request.pdf = pdf;
  request.pageNumber = text.pageNumber;
  // Text from an earlier transcription goes as one piece; any other text source lets the page be
  // cut by column.
  request.byColumn = text.textSource != library::kTranscriptionTextSource;
  return request;
}

CleanupRecord cleanupRecordOf(const std::string& docHash, int pageNumber, const LibraryPageResult& result) {
  CleanupRecord record;
  record.docHash = docHash;
  record.pageNumber = pageNumber;
  record.mode = kTextImageMode;
  record.cleanedText = result.cleanedText;
  record.model = result.model;
  record.provider = result.provider;
  record.createdAt = storage::nowIso();
  record.cost = result.cost;
  return record;
}

StoredPageCleanup cleanAndStorePage(const library::LibraryContext& context, const LibraryPageCleanup& page,
                                    std::stop_token stop) {
  const std::filesystem::path root = library::readableRoot(context, page.library);
  const auto pdf = library::resolveLibraryFile(root, page.relativePath);
  if (!pdf) {
    throw util::Error(util::ErrorKind::Invalid, "No PDF " + page.relativePath + " in \"" + page.library.name + "\"");
  }
  const library::DocumentText document =
      library::documentTextForViewing({context.workingFolder, page.library.id, root}, page.relativePath, false, stop);
  const library::PageText& text = pageOf(document, page);
  if (library::isBlankText(text.text)) throw util::Error(util::ErrorKind::Invalid, kNoPageTextMessage);

  LibraryCleanups cleanups(context, page.library.id);
  const LibraryPageRequest request = libraryPageRequest(page.provider, text, *pdf, stop);
  // The removal check is passed as a callable, and each call takes the library lock afresh through
  // isRemoved.
  const LibraryPageResult result = cleanLibraryPage([&cleanups] { return cleanups.isRemoved(); }, request);

  StoredPageCleanup stored{cleanupRecordOf(document.docHash, page.pageNumber, result), result.pieces};
  // False means the save was refused after the requests had already run, so their cost travels
  // with the error.
  if (!saveCleanup(cleanups, cleanups.places(), page.library.id, stored.record, cleanups.log())) {
    throw RemovedLibraryError(result.cost, kSaveRefusedMessage);
  }
  return stored;
}

}  // namespace quillmark::cleanup
