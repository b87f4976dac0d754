#pragma once
// One page of a run as the workers see it: the page task, the open PDF it is rendered from
// (PDF pages), the edits it is sent with, and the identity of its source document. Images are
// decoded and PDF pages rendered only when a worker is about to send them, so a run holds the
// pixels of the pages in flight and no more.

#include "core/images/page_task.hpp"
#include "core/processing/shared_pdf.hpp"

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

// The page as it is sent, within the upload limits (so the driver finds it fitting and sends
// it unchanged), and its thumbnail: a PDF page rendered at 300 dpi (straight at the upload
// size when it is larger), an image file decoded, either with its edits, encoded at the send
// quality or, when that does not fit, shrunk straight from those pixels; the thumbnail made
// from that JPEG. Throws util::Error when the file cannot be read or decoded.
PreparedPage preparePage(const PageWork& work, std::stop_token stop);

// The base64 JPEG the page is sent as: a kept image as it was kept, else preparePage's.
std::string uploadImage(const PageWork& work, std::stop_token stop);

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
