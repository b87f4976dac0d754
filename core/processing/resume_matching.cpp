#include "core/processing/resume_matching.hpp"

#include "core/storage/batch_status.hpp"

namespace quillmark::processing {

std::vector<OutstandingDocument> outstandingDocuments(const storage::BatchManifest& manifest,
                                                      const std::set<std::string>& pageIds) {
  std::vector<OutstandingDocument> outstanding;
  for (const storage::ManifestFile& file : manifest.files) {
    std::vector<int> missing = storage::missingPages(file, pageIds);
    const bool open = file.status == "pending" || file.status == "error";
    // The manifest is saved every few seconds and page records at once, so after a crash an
    // image can read "pending" although its page is on disk; sending it again would pay twice.
    if (file.type == "image" && pageIds.contains(file.id)) continue;
    if (!open && missing.empty()) continue;
    const bool counted = file.type == "pdf" && file.pageCount.has_value();
    const int toDo = counted ? static_cast<int>(missing.size()) : 1;
    outstanding.push_back({file, std::move(missing), toDo, std::nullopt});
  }
  return outstanding;
}

std::optional<images::ScannedFile> matchScannedFile(const std::string& originalName,
                                                    const std::vector<images::ScannedFile>& scanned) {
  const images::ScannedFile* byName = nullptr;
  int sameName = 0;
  for (const images::ScannedFile& file : scanned) {
    if (file.relativePath == originalName) return file;
    if (file.name == originalName) {
      byName = &file;
      ++sameName;
    }
  }
  if (sameName == 1) return *byName;
  return std::nullopt;
}

}  // namespace quillmark::processing
