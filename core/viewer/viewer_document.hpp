#pragma once
// A library PDF opened in the document viewer: the library looked up, its folder readable, the
// file resolved inside it, and its page text fresh (extracted again when the file changed since
// it was cached). Each step fails with the message the viewer shows in place of the page.

#include "core/library/document_text.hpp"
#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"
#include "core/viewer/page_text_items.hpp"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::viewer {

struct ViewerDocument {
  library::LibraryFolder library;
  std::filesystem::path pdf;
  library::DocumentText text;  // normalised, as searches and clean-ups see it
};

// The registered library with that id. Throws util::Error (Invalid) "Library not found".
library::LibraryFolder registeredLibrary(const library::LibraryContext& context, const std::string& libraryId);

// Throws util::Error (Invalid) "Library not found", "Permission needed to read "{name}"."
// (name "Permission"), "File not found: {relativePath}", and what the extraction throws.
ViewerDocument openViewerDocument(const library::LibraryContext& context, const std::string& libraryId,
                                  const std::string& relativePath, std::stop_token stop = {});

// The PDF inside a readable library, without reading its text: the page image road.
// Throws as openViewerDocument does.
std::filesystem::path viewerPdfPath(const library::LibraryContext& context, const std::string& libraryId,
                                    const std::string& relativePath);

// The words of one page with their positions, read from the PDF by the library's extraction.
// Empty when the page's text is not the one the document text holds (a transcription page,
// whose text was moved there), so no highlight is ever drawn over the wrong words.
std::vector<TextItem> viewerPageItems(const ViewerDocument& document, int pageNumber, std::stop_token stop = {});

}  // namespace quillmark::viewer
