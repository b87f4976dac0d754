/*
 * Finds a registered library, resolves a file inside its readable folder, and gives the viewer the
 * document's text and one page's word positions. resolve is shared by openViewerDocument and
 * viewerPdfPath, so both fail alike; viewerPageItems re-reads a single page from the PDF and hands
 * it to pageTextItems.
 */
#include "core/viewer/viewer_document.hpp"

#include "core/library/document_text_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/pdf_text_reader.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::viewer {
namespace {

struct ResolvedFile {
  library::LibraryFolder library;
  std::filesystem::path root;
  std::filesystem::path pdf;
};

ResolvedFile resolve(const library::LibraryContext& context, const std::string& id, const std::string& relativePath) {
  // The library lookup runs first, so an unknown id fails before any folder is touched;
  // readableRoot then gives the folder the file is resolved in.
  ResolvedFile file{registeredLibrary(context, id), {}, {}};
  file.root = library::readableRoot(context, file.library);
  const auto pdf = library::resolveLibraryFile(file.root, relativePath);
  // The message names the relative path as it was given.
  if (!pdf) throw util::Error(util::ErrorKind::Invalid, "File not found: " + relativePath);
  file.pdf = *pdf;
  return file;
}

}  // namespace

library::LibraryFolder registeredLibrary(const library::LibraryContext& context, const std::string& libraryId) {
  const auto libraries = library::listLibraries(context);
  // Libraries are matched on id alone; the first match is returned.
  const auto found =
      std::find_if(libraries.begin(), libraries.end(), [&libraryId](const auto& folder) { return folder.id == libraryId; });
  if (found == libraries.end()) throw util::Error(util::ErrorKind::Invalid, "Library not found");
  return *found;
}

ViewerDocument openViewerDocument(const library::LibraryContext& context, const std::string& libraryId,
                                  const std::string& relativePath, std::stop_token stop) {
  ResolvedFile file = resolve(context, libraryId, relativePath);
  // The text is read against the readable root that resolve found.
  library::DocumentText text = library::documentTextForViewing({context.workingFolder, libraryId, file.root},
                                                               relativePath, false, stop);
  return {std::move(file.library), std::move(file.pdf), std::move(text)};
}

std::filesystem::path viewerPdfPath(const library::LibraryContext& context, const std::string& libraryId,
                                    const std::string& relativePath) {
  return resolve(context, libraryId, relativePath).pdf;
}

std::vector<TextItem> viewerPageItems(const ViewerDocument& document, int pageNumber, std::stop_token stop) {
  const auto& pages = document.text.pages;
  const auto page = std::find_if(pages.begin(), pages.end(), [pageNumber](const auto& p) { return p.pageNumber == pageNumber; });
  // A missing page, or one with a textSource, gives no items without the PDF being opened.
  if (page == pages.end() || page->textSource) return {};
  library::PdfTextReader reader;
  const library::ExtractedPage extracted = reader.readPage(document.pdf, pageNumber, true, std::move(stop));
  // The page is extracted again with its layout; text differing from the document's would make the
  // offsets point at other characters, so nothing is returned.
  if (extracted.text != page->text) return {};
  return pageTextItems(extracted.text, extracted.layout, extracted.height);
}

}  // namespace quillmark::viewer
