/*
 * Builds batch folders by hand under a temporary root, in the layout batches/<id>/manifest.json
 * plus batches/<id>/transcriptions/<page>.json. imageFile and pdfFile make manifest file entries,
 * and WorkingFolderFixture writes manifests and page records from them. Tests can then build
 * healthy, damaged or partial batches and see what the storage code makes of the files.
 */
#pragma once
// A working folder with hand-written batches, for tests of what the storage code makes of
// files on disk.

#include "core/platform/json_file.hpp"
#include "core/storage/records.hpp"
#include "tests/support/temp_folder.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::storage::test {

inline Json imageFile(const std::string& id, const std::string& status = "pending") {
  return Json{{"id", id}, {"originalName", id + ".jpg"}, {"type", "image"}, {"status", status}};
}

// When pageCount is nullopt the key is left out entirely, which is how tests model a PDF whose
// page count is not yet known.
inline Json pdfFile(const std::string& id, std::optional<int> pageCount, const std::string& status = "pending") {
  Json file{{"id", id}, {"originalName", id + ".pdf"}, {"type", "pdf"}, {"status", status}};
  if (pageCount) file["pageCount"] = *pageCount;
  return file;
}

class WorkingFolderFixture {
public:
  const std::filesystem::path& root() const { return folder_.path(); }
  std::filesystem::path batch(const std::string& id) const { return root() / "batches" / id; }

  // Writes batches/{id}/manifest.json with the given status, files and creation time.
  void writeManifest(const std::string& id, const std::string& status, const Json& files,
                     const std::string& createdAt = "2026-01-01T10:00:00.000Z", Json extra = Json::object()) {
    // stats.total is the number of files, completed and failed are always 0 whatever the file
    // statuses, and updatedAt equals createdAt.
    Json manifest{{"id", id},          {"name", "Batch " + id}, {"createdAt", createdAt},
                  {"updatedAt", createdAt}, {"status", status},   {"provider", "openai"},
                  {"threadCount", 2},  {"files", files},
                  {"stats", {{"total", files.size()}, {"completed", 0}, {"failed", 0}}}};
    // extra overrides top-level manifest fields; a non-object is ignored, such as the null a
    // StatusCase's {} produces.
    if (extra.is_object()) manifest.update(extra);
    // The transcriptions folder is made even when no pages are written, as in the empty-batch
    // case.
    std::filesystem::create_directories(batch(id) / "transcriptions");
    platform::writeJsonFile(batch(id) / "manifest.json", manifest);
  }

  void writePage(const std::string& batchId, const std::string& pageId, Json fields = Json::object()) {
    Json record{{"fileId", pageId},      {"fileName", pageId + ".jpg"}, {"transcription", "text of " + pageId},
                {"model", "model-a"},    {"provider", "openai"},        {"timestamp", "2026-01-01T10:00:00.000Z"}};
    // The fields given replace the matching defaults of the record, e.g. fileName or timestamp.
    record.update(fields);
    std::filesystem::create_directories(batch(batchId) / "transcriptions");
    // The page record is named <pageId>.json, so PDF pages are written as "<fileId>-page-<n>".
    platform::writeJsonFile(batch(batchId) / "transcriptions" / (pageId + ".json"), record);
  }

  void writePages(const std::string& batchId, const std::vector<std::string>& pageIds) {
    for (const auto& pageId : pageIds) writePage(batchId, pageId);
  }

private:
  testing::TempFolder folder_;
};

}  // namespace quillmark::storage::test
