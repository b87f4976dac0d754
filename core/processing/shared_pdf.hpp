#pragma once
// An open PDF shared by the page tasks of one document, drawn by several preparing threads.

#include "core/images/pdf_document.hpp"

#include <opencv2/core.hpp>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::processing {

// How many pages are prepared at once: one per core.
int preparationThreads();

// An open PDF shared by the tasks of its pages. A MuPDF document is used by one thread at a
// time, so the PDF keeps one open document per preparing thread (opened the first time two
// pages are drawn at once) and each drawing borrows one. Everything closes when the last task
// lets go (which includes the tasks waiting for the retry phase).
class SharedPdf {
public:
  // Throws util::Error (Format) like images::PdfDocument::open.
  static std::shared_ptr<SharedPdf> open(const std::filesystem::path& path, std::stop_token stop = {});
  SharedPdf(std::filesystem::path path, images::PdfDocument first);

  int pageCount() const { return pageCount_; }
  // Pixels of the page at 300 dpi.
  cv::Mat renderPixels(int pageNumber, std::stop_token stop);
  // A page larger than the upload limit drawn straight at the size fitForUpload would shrink
  // its 300 dpi rendering to, and encoded as that shrinking would. std::nullopt when the page
  // fits at 300 dpi as it is, or when it does not come within 8 MiB at that size: the 300 dpi
  // rendering is then fitted the usual way.
  std::optional<std::string> renderForUpload(int pageNumber, std::stop_token stop);

private:
  class Borrowed;
  Borrowed borrow(std::stop_token stop);
  void giveBack(images::PdfDocument document);

  std::filesystem::path path_;
  int pageCount_ = 0;
  std::mutex mutex_;
  std::condition_variable givenBack_;
  std::vector<images::PdfDocument> idle_;  // guarded by mutex_
  int opened_ = 1;                         // guarded by mutex_
};

}  // namespace quillmark::processing
