/*
 * Finds the image bytes of each exported page, trying the source folder first and the record's
 * stored thumbnail second. One PageImages serves one export. It lists the source folder on first
 * use and keeps one loader per source file name, so all the pages of a multi-page PDF share one
 * opened file.
 */
#include "core/results/page_images.hpp"

#include "core/images/image_codec.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"


namespace quillmark::results {

PageImages::PageImages(std::optional<std::filesystem::path> sourceFolder) : sourceFolder_(std::move(sourceFolder)) {}

std::optional<std::string> PageImages::fromSource(const storage::TranscriptionRecord& record, std::stop_token stop) {
  // Without a folder or a recorded source name the source is skipped, and load falls back to the
  // thumbnail.
  if (!sourceFolder_ || !record.sourceFileName) return std::nullopt;
  if (!sourceFiles_) sourceFiles_ = images::sourceFolderFiles(*sourceFolder_);
  const auto file = sourceFiles_->find(*record.sourceFileName);
  if (file == sourceFiles_->end()) return std::nullopt;
  auto loader = loaders_.find(*record.sourceFileName);
  if (loader == loaders_.end()) {
    loader = loaders_.try_emplace(*record.sourceFileName, images::SourcePageLoader::forFoundFile(file->second)).first;
  }
  try {
    auto bytes = loader->second.loadBytes(record.pageNumber, stop);
    // Empty bytes count as no image, just as a failed load does.
    if (bytes && !bytes->empty()) return bytes;
  } catch (const util::CancelledError&) {
    throw;
  } catch (const std::exception& error) {
    util::logWarning("Could not use the source image for " + record.fileName + ": " + error.what());
  }
  return std::nullopt;
}

std::optional<std::string> PageImages::thumbnail(const storage::TranscriptionRecord& record) {
  if (!record.thumbnail || record.thumbnail->empty()) return std::nullopt;
  try {
    // The thumbnail may carry a data URL prefix, which is stripped before base64 decoding.
    std::string bytes = util::base64Decode(images::stripDataUrl(*record.thumbnail));
    if (!bytes.empty()) return bytes;
  } catch (const std::exception& error) {
    util::logWarning("Could not use the thumbnail for " + record.fileName + ": " + error.what());
  }
  return std::nullopt;
}

std::optional<std::string> PageImages::load(const storage::TranscriptionRecord& record, std::stop_token stop) {
  // Checked before any file work, so a cancelled export stops before it reads the next page.
  if (stop.stop_requested()) throw util::CancelledError();
  if (auto bytes = fromSource(record, stop)) return bytes;
  return thumbnail(record);
}

}  // namespace quillmark::results
