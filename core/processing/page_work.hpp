#pragma once
// One page of a run as the workers see it: the page task, the open PDF it is rendered from
// (PDF pages), the edits it is sent with, and the identity of its source document. Images are
// decoded and PDF pages rendered only when a worker is about to send them, so a run holds the
// pixels of the pages in flight and no more.

#include "core/images/page_task.hpp"
#include "core/images/pdf_document.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::processing {

// An open PDF shared by the tasks of its pages. A MuPDF document is used by one thread at a
// time, so renders take turns; the document closes when the last task lets go of it (which
// includes the tasks waiting for the retry phase).
class SharedPdf {
public:
  // Throws util::Error (Format) like images::PdfDocument::open.
  static std::shared_ptr<SharedPdf> open(const std::filesystem::path& path, std::stop_token stop = {});
  explicit SharedPdf(images::PdfDocument document);

  int pageCount() const { return pageCount_; }
  // JPEG bytes of the page at 300 dpi.
  std::string renderJpeg(int pageNumber, std::stop_token stop);

private:
  std::mutex mutex_;
  images::PdfDocument document_;  // guarded by mutex_
  int pageCount_ = 0;
};

struct SourceIdentity {
  std::string fileName;
  std::optional<long long> size;
  std::optional<long long> lastModified;  // ms since the epoch
};

// The page as it is uploaded: the base64 JPEG within the upload limits, and the result
// thumbnail made from it.
struct PreparedPage {
  std::string image;
  std::string thumbnail;
};
using PreparedFuture = std::shared_future<std::shared_ptr<const PreparedPage>>;

struct PageWork {
  images::PageTask task;
  std::shared_ptr<SharedPdf> pdf;  // PDF pages
  SourceIdentity source;
  // Where the prepared image waits for the versions phase, once kept.
  std::optional<std::filesystem::path> keptImage;
  // The page being prepared ahead of its worker; dropped once used, so nothing is held longer.
  std::optional<PreparedFuture> prepared;
};

// The base64 JPEG the page is sent as: a kept image as it was kept; a PDF page rendered at
// 300 dpi (through the edits when it has some); an image file through encodePageForSending
// with its edits. Throws util::Error when the file cannot be read or decoded.
std::string uploadImage(const PageWork& work, std::stop_token stop);

// uploadImage brought within the upload limits (what the driver would send anyway, so the
// driver finds it fitting and sends it unchanged) with its thumbnail. Throws like uploadImage.
PreparedPage preparePage(const PageWork& work, std::stop_token stop);

// The record's `edits`: only when the task has edits that change the image.
std::optional<nlohmann::ordered_json> recordEdits(const images::PageTask& task);

// Prepared images kept for the versions phase, one file each in a temporary folder that is
// removed with this object. Thread-safe.
class KeptImages {
public:
  // `parent` empty: the application's cache folder. Throws util::Error (Io) when the folder
  // cannot be made.
  explicit KeptImages(const std::filesystem::path& parent);
  ~KeptImages();
  KeptImages(const KeptImages&) = delete;
  KeptImages& operator=(const KeptImages&) = delete;

  // Writes the image and returns its file. Throws util::Error (Io).
  std::filesystem::path keep(const std::string& base64Jpeg);

private:
  std::filesystem::path folder_;
  std::mutex mutex_;
  int next_ = 0;  // guarded by mutex_
};

}  // namespace quillmark::processing
