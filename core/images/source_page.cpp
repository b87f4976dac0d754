/*
 * Finds a named file among a source folder's top-level entries and returns it whole or, given a
 * page number, renders that page of it as a PDF. The loader keeps the found path and the opened
 * document, so reusing one loader for several pages of a file skips the lookup and the open.
 */
#include "core/images/source_page.hpp"

#include "core/images/file_kind.hpp"
#include "core/images/image_codec.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/util/error.hpp"

#include <system_error>

namespace quillmark::images {

SourcePageLoader::SourcePageLoader(std::filesystem::path sourceFolder, std::string sourceFileName)
    : folder_(std::move(sourceFolder)), fileName_(std::move(sourceFileName)) {}

SourcePageLoader SourcePageLoader::forFoundFile(std::filesystem::path file) {
  SourcePageLoader loader(file.parent_path(), file.filename().string());
  loader.foundFile_ = std::move(file);
  return loader;
}

// Walking the entries rather than joining the name onto the folder keeps a stored name such
// as "../x.pdf" from reaching outside the source folder.
std::map<std::string, std::filesystem::path> sourceFolderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::filesystem::path> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
       entries.increment(error)) {
    std::error_code kindError;
    if (entries->is_regular_file(kindError)) files.emplace(entries->path().filename().string(), entries->path());
  }
  return files;
}

std::optional<std::filesystem::path> SourcePageLoader::findFile() const {
  if (foundFile_) return foundFile_;
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder_, error), end; !error && entries != end;
       entries.increment(error)) {
    // Here the kind check shares the walk's error, so a failure to read it ends the search with
    // nothing.
    if (entries->path().filename().string() == fileName_ && entries->is_regular_file(error)) {
      return entries->path();
    }
  }
  return std::nullopt;
}

std::optional<std::string> SourcePageLoader::load(std::optional<int> pageNumber, std::stop_token stop) {
  const auto bytes = loadBytes(pageNumber, stop);
  if (!bytes) return std::nullopt;
  return toDataUrl(*bytes, pageNumber ? "image/jpeg" : mediaTypeOf(fileName_));
}

std::optional<std::string> SourcePageLoader::loadBytes(std::optional<int> pageNumber, std::stop_token stop) {
  // Cancellation throws rather than returning nothing, before any file is touched.
  if (stop.stop_requested()) throw util::CancelledError();
  if (!document_) {
    const auto path = findFile();
    if (!path) return std::nullopt;
    if (!pageNumber) {
      std::string bytes;
      try {
        platform::readFileInto(*path, bytes);
      } catch (const util::Error&) {
        return std::nullopt;
      }
      return bytes;
    }
    // Once a document is open, later calls skip the lookup, and a call without a page number
    // throws below.
    document_ = PdfDocument::open(*path, stop);
  }
  if (!pageNumber) throw util::Error(util::ErrorKind::Invalid, fileName_ + " needs a page number");
  return document_->renderJpeg(*pageNumber, kDefaultDpi, stop).jpeg;
}

}  // namespace quillmark::images
