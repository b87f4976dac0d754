#include "core/images/source_page.hpp"

#include "core/images/file_kind.hpp"
#include "core/images/image_codec.hpp"
#include "core/util/error.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace quillmark::images {

SourcePageLoader::SourcePageLoader(std::filesystem::path sourceFolder, std::string sourceFileName)
    : folder_(std::move(sourceFolder)), fileName_(std::move(sourceFileName)) {}

// Walking the entries rather than joining the name onto the folder keeps a stored name such
// as "../x.pdf" from reaching outside the source folder.
std::optional<std::filesystem::path> SourcePageLoader::findFile() const {
  std::error_code error;
  for (std::filesystem::directory_iterator entries(folder_, error), end; !error && entries != end;
       entries.increment(error)) {
    if (entries->path().filename().string() == fileName_ && entries->is_regular_file(error)) {
      return entries->path();
    }
  }
  return std::nullopt;
}

std::optional<std::string> SourcePageLoader::load(std::optional<int> pageNumber,
                                                  std::stop_token stop) {
  if (stop.stop_requested()) throw util::CancelledError();
  if (!document_) {
    const auto path = findFile();
    if (!path) return std::nullopt;
    if (!pageNumber) {
      std::ifstream in(*path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (!in && !in.eof()) return std::nullopt;
      return toDataUrl(bytes, mediaTypeOf(fileName_));
    }
    document_ = PdfDocument::open(*path, stop);
  }
  if (!pageNumber) throw util::Error(util::ErrorKind::Invalid, fileName_ + " needs a page number");
  const PageJpeg page = document_->renderJpeg(*pageNumber, kDefaultDpi, stop);
  return toDataUrl(page.jpeg, "image/jpeg");
}

}  // namespace quillmark::images
