#pragma once
// Reloading a page's full-resolution image from the source folder long after a run, for the
// editor and the exports.

#include "core/images/pdf_document.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::images {

// One load call: the file is looked up once, and a PDF is opened on the first page asked for
// and closed when the loader is destroyed, so several pages of one file cost one open.
class SourcePageLoader {
public:
  SourcePageLoader(std::filesystem::path sourceFolder, std::string sourceFileName);

  // A loader for a file already found among the folder's top-level regular files, for callers
  // that look many names up in one listing of the folder (sourceFolderFiles).
  static SourcePageLoader forFoundFile(std::filesystem::path file);

  // Without a page number, the file itself as a data URL of its own media type; with one, the
  // PDF page at 300 dpi as a JPEG data URL. Nothing when the file is not among the folder's
  // top-level entries (names are compared exactly; size and date are not). Throws
  // util::Error "{file name} has no page {n}" for a page outside the PDF.
  std::optional<std::string> load(std::optional<int> pageNumber = std::nullopt,
                                  std::stop_token stop = {});

  // The same as the image file's own bytes: no data URL to build and take apart again.
  std::optional<std::string> loadBytes(std::optional<int> pageNumber = std::nullopt, std::stop_token stop = {});

private:
  std::optional<std::filesystem::path> findFile() const;

  std::filesystem::path folder_;
  std::string fileName_;
  std::optional<std::filesystem::path> foundFile_;
  std::optional<PdfDocument> document_;
};

// The regular files among the folder's top-level entries, by exact name; empty when the folder
// cannot be read.
std::map<std::string, std::filesystem::path> sourceFolderFiles(const std::filesystem::path& folder);

}  // namespace quillmark::images
