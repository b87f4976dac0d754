// Files a user adds: PDFs (page count, sizes, the first page drawn small, the text layer as the
// library reads it) and images, whatever their bytes. A file that cannot be used is refused in
// the system's words; nothing crashes, hangs on one page or lets a library exception through.

#include "fuzz_input.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/pdf_document.hpp"
#include "core/library/pdf_text_reader.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace quillmark;

namespace {

const std::filesystem::path& scratchPdf() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillmark-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / "input.pdf";
  }();
  return path;
}

constexpr int kSmallDpi = 12;  // enough to run every drawing operation of the page, cheaply

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::bytesOf(data, size);
  if (!bytes.starts_with("%PDF")) {
    fuzz::expectOwnErrors("image", [&] { images::decodeImage(bytes); });
    return 0;
  }
  std::ofstream(scratchPdf(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
  fuzz::expectOwnErrors("pdf", [&] {
    images::PdfDocument document = images::PdfDocument::open(scratchPdf());
    fuzz::require(document.pageCount() > 0, "an opened PDF has no pages");
    document.pageSize(1, kSmallDpi);
    document.renderPixels(1, kSmallDpi);
  });
  fuzz::expectOwnErrors("pdf text", [&] {
    library::PdfTextReader reader;
    reader.read(scratchPdf(), true);
  });
  return 0;
}
