#pragma once
// A PDF of a registered library, reached for changing it: the library folder must grant
// read-write access now, and the file is named by its path inside the library.

#include "core/library/library_context.hpp"

#include <filesystem>
#include <string>

namespace quillmark::pdfedit {

struct LibraryPdf {
  std::filesystem::path path;      // on disk
  std::filesystem::path backup;    // "{name without .pdf}.bak.pdf" beside it
  std::string fileName;            // the last part of the relative path
};

// The file name without a final ".pdf" in any case.
std::string withoutPdfExtension(const std::string& name);

// "{name without a final .pdf, in any case}.bak.pdf" in the PDF's folder.
std::filesystem::path backupPathOf(const std::filesystem::path& pdf);

// Throws util::Error (Invalid) "Empty relative path" when the path has no part, (Io)
// `deniedMessage` when the library folder cannot be written now, and (Invalid) "Could not
// resolve file: {relativePath}" when no such file is in it.
LibraryPdf writableLibraryPdf(const library::LibraryContext& context, const std::string& libraryId,
                              const std::string& relativePath, const std::string& deniedMessage);

}  // namespace quillmark::pdfedit
