#include "core/frontend/test_run.hpp"

#include "core/images/pdf_document.hpp"

#include <algorithm>

namespace quillmark::frontend {
namespace {

int pagesOf(const images::QueueFile& file) {
  if (file.type != images::FileKind::Pdf) return 1;
  if (file.pageCount) return std::max(1, *file.pageCount);
  try {
    return std::max(1, images::getPdfPageCount(file.path));
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace

std::vector<images::QueueFile> testRunQueue(const std::vector<images::QueueFile>& queue, int pages) {
  std::vector<images::QueueFile> taken;
  int counted = 0;
  for (const images::QueueFile& file : queue) {
    if (counted >= pages) break;
    const int contributed = std::min(pagesOf(file), pages - counted);
    taken.push_back(file);
    // The copy carries the pages the test sends, so the test batch's PDF is whole when they are done.
    if (file.type == images::FileKind::Pdf) taken.back().pageCount = contributed;
    counted += contributed;
  }
  return taken;
}

}  // namespace quillmark::frontend
