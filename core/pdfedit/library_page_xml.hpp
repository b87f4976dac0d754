#pragma once
// A library file exported as PAGE XML for transcription platforms: a ZIP of the page images
// with one PAGE XML document per page, made by the same page generator as batch exports.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace quillmark::pdfedit {

inline constexpr const char* kPdfTextLayerModel = "PDF text layer (OCR)";
inline constexpr const char* kOcrVersionId = "ocr";

// Pages done so far of all: "PAGE XML {done} / {total}".
using PageXmlProgress = std::function<void(int done, int total)>;

// "{PDF name without a final .pdf} - PAGE XML.zip", made safe as a file name.
std::string libraryPageXmlZipName(const std::string& pdfName);

// Writes the ZIP at `zipPath` (nothing is there under that name until it is complete) and
// returns the number of pages. Each page "{base} (Page {n})" is drawn on white at its scan's
// own resolution (between 150 and 300 dpi, the longer side at most 6,000 pixels) into
// "{name}.jpg", with "page/{name}.xml": the newest clean-up's text placed line by line on the
// page's OCR words (and the OCR text as the extra reading "ocr"), else the OCR words grouped
// into lines. Page images wait on disk beside the ZIP, never all in memory. Logs "Exported
// {file name} as PAGE XML ({N} pages)". Throws util::Error: as reading the library folder and
// the document do, (Format) "Could not render the page" / "Could not encode the page image",
// (Io) for the ZIP; CancelledError on `stop`. Nothing is left behind on failure.
int exportLibraryPageXml(const library::LibraryContext& context, const library::LibraryFolder& folder,
                         const std::string& relativePath, const std::filesystem::path& zipPath,
                         const PageXmlProgress& progress = {}, std::stop_token stop = {});

}  // namespace quillmark::pdfedit
