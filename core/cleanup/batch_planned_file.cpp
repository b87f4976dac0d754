/*
 * Re-reads one planned PDF when a run reaches it. The path is resolved inside the library, and the
 * text comes from the cache. A missing file or a failed read is kept in `problem` instead of being
 * thrown.
 */
#include "core/cleanup/batch_planned_file.hpp"

#include "core/library/document_text_access.hpp"
#include "core/util/error.hpp"

namespace quillmark::cleanup {

std::optional<PlannedFile> readPlannedFile(const library::CachePlace& place, const std::string& relativePath,
                                           std::stop_token stop) {
  PlannedFile file;
  const auto pdf = library::resolveLibraryFile(place.libraryRoot, relativePath);
  if (!pdf) {
    file.problem = "File not found";
    return file;
  }
  file.pdf = *pdf;
  try {
    file.document = library::documentTextForViewing(place, relativePath, false, stop);
  } catch (const util::CancelledError&) {
    // Only cancellation leaves the caller with nothing. Any other failure still returns the file
    // with its reason, so the run can report it and go on.
    return std::nullopt;
  } catch (const std::exception& failure) {
    file.problem = failure.what();
  }
  return file;
}

const library::PageText* pageWithText(const library::DocumentText& document, int pageNumber) {
  for (const auto& page : document.pages) {
    // A page whose text is now blank counts as absent, the same as a page number that no longer
    // exists.
    if (page.pageNumber == pageNumber && !library::isBlankText(page.text)) return &page;
  }
  return nullptr;
}

}  // namespace quillmark::cleanup
