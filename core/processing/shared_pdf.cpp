#include "core/processing/shared_pdf.hpp"

#include "core/images/page_encoding.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace quillmark::processing {

int preparationThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// A document borrowed from the PDF for one drawing, given back when this goes.
class SharedPdf::Borrowed {
public:
  Borrowed(SharedPdf& owner, images::PdfDocument document) : owner_(owner), document_(std::move(document)) {}
  ~Borrowed() { owner_.giveBack(std::move(document_)); }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  images::PdfDocument& operator*() { return document_; }
  images::PdfDocument* operator->() { return &document_; }

private:
  SharedPdf& owner_;
  images::PdfDocument document_;
};

SharedPdf::SharedPdf(std::filesystem::path path, images::PdfDocument first)
    : path_(std::move(path)), pageCount_(first.pageCount()) {
  idle_.push_back(std::move(first));
}

std::shared_ptr<SharedPdf> SharedPdf::open(const std::filesystem::path& path, std::stop_token stop) {
  return std::make_shared<SharedPdf>(path, images::PdfDocument::open(path, stop));
}

SharedPdf::Borrowed SharedPdf::borrow(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (idle_.empty() && opened_ < preparationThreads()) {
    ++opened_;
    lock.unlock();
    try {
      return Borrowed(*this, images::PdfDocument::open(path_, stop));
    } catch (const std::exception&) {
      // The file opened once; drawing goes on with the documents already open.
      lock.lock();
      --opened_;
    }
  }
  givenBack_.wait(lock, [this] { return !idle_.empty(); });
  images::PdfDocument document = std::move(idle_.back());
  idle_.pop_back();
  return Borrowed(*this, std::move(document));
}

void SharedPdf::giveBack(images::PdfDocument document) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(document));
  }
  givenBack_.notify_one();
}

cv::Mat SharedPdf::renderPixels(int pageNumber, std::stop_token stop) {
  return borrow(stop)->renderPixels(pageNumber, images::kDefaultDpi, stop);
}

// Encoded while the document is borrowed: its pixels live in the document's buffer, and with
// a document per preparing thread nobody waits for it meanwhile.
std::optional<std::string> SharedPdf::renderForUpload(int pageNumber, std::stop_token stop) {
  Borrowed document = borrow(stop);
  const images::PageSize full = document->pageSize(pageNumber, images::kDefaultDpi);
  const cv::Size target = images::uploadSize({full.width, full.height});
  if (target == cv::Size(full.width, full.height)) return std::nullopt;
  return images::encodeForUpload(document->renderPixelsAtSize(pageNumber, {target.width, target.height}, stop));
}

}  // namespace quillmark::processing
