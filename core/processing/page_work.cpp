/*
 * Prepares page images for sending. An image file is decoded, or a PDF page rendered from its
 * shared document; either is passed through pixelsForSending with its edits and fitted to the
 * upload limits, and a thumbnail is made from the result. KeptImages stores prepared images as
 * files so later phases can send the same bytes.
 */
#include "core/processing/page_work.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/thumbnails.hpp"
#include "core/platform/app_paths.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"
#include "core/util/uuid.hpp"

#include <fstream>
#include <sstream>
#include <utility>

namespace quillmark::processing {
namespace {

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read " + path.filename().string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// One JPEG generation from page to upload: nothing is encoded, decoded and resampled again.
std::string uploadOf(const PageWork& work, std::stop_token stop) {
  // Missing edits become default edits, so neither path below needs a separate no-edit case.
  const images::ImageEdits edits = work.task.edits.value_or(images::ImageEdits{});
  // Anything lacking a PDF or a page number is read from the task's path as an image file.
  if (!work.pdf || !work.task.pageNumber) {
    return images::fitPixelsForUpload(images::pixelsForSending(images::decodeImage(readBytes(work.task.path)), edits));
  }
  const int page = *work.task.pageNumber;
  if (!images::hasEdits(edits)) {
    // Without edits, the page may be rendered straight for upload; an empty result falls back to
    // the pixel path.
    if (auto direct = work.pdf->renderForUpload(page, stop)) return std::move(*direct);
  }
  return images::fitPixelsForUpload(images::pixelsForSending(work.pdf->renderPixels(page, stop), edits));
}

}  // namespace

PreparedPage preparePage(const PageWork& work, std::stop_token stop) {
  if (stop.stop_requested()) throw util::CancelledError("Request aborted");
  PreparedPage page;
  page.image = uploadOf(work, stop);
  page.thumbnail = images::makeResultThumbnail(page.image);
  return page;
}

std::string uploadImage(const PageWork& work, std::stop_token stop) {
  if (stop.stop_requested()) throw util::CancelledError("Request aborted");
  // A kept image is returned as stored, without any render or encode.
  if (work.keptImage) return readBytes(*work.keptImage);
  return uploadOf(work, stop);
}

std::optional<nlohmann::ordered_json> recordEdits(const images::PageTask& task) {
  if (!task.edits || !images::hasEdits(*task.edits)) return std::nullopt;
  return images::editsToJson(*task.edits);
}

KeptImages::KeptImages(const std::filesystem::path& parent) {
  const std::filesystem::path base = parent.empty() ? platform::appPaths().cacheFolder : parent;
  folder_ = base / ("quillmark-run-" + util::randomUuid());
  std::error_code failure;
  std::filesystem::create_directories(folder_, failure);
  if (failure) throw util::Error(util::ErrorKind::Io, "Could not create " + folder_.string() + ": " + failure.message());
}

KeptImages::~KeptImages() {
  std::error_code failure;
  std::filesystem::remove_all(folder_, failure);
  // A failed removal is only logged, so the destructor does not throw.
  if (failure) util::logWarning(util::kAppTag, "could not remove " + folder_.string() + ": " + failure.message());
}

std::filesystem::path KeptImages::keep(const std::string& base64Jpeg) {
  std::filesystem::path file;
  {
    std::lock_guard lock(mutex_);
    // Only the name is taken under the lock; the counter keeps names distinct while the writes run
    // unlocked.
    file = folder_ / (std::to_string(next_++) + ".b64");
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << base64Jpeg;
  // Closing first lets a failure in the final flush show in the stream state before it is checked.
  out.close();
  if (!out) throw util::Error(util::ErrorKind::Io, "Could not write " + file.string());
  return file;
}

}  // namespace quillmark::processing
