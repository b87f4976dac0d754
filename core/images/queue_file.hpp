#pragma once
// QueueFile: one document added to the transcription queue, and the intake that makes them
// from picked files or a scanned folder.

#include "core/images/file_kind.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/image_edits.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::images {

struct QueueFile {
  std::string id;  // random UUID
  std::filesystem::path path;
  std::string name;
  std::uintmax_t size = 0;
  std::int64_t lastModified = 0;  // ms since the epoch
  FileKind type = FileKind::Image;
  std::string status = "queued";  // "queued", "processing", "completed", "error"
  std::optional<std::string> thumbnail;  // JPEG data URL, images only
  std::optional<int> pageCount;          // PDFs only, once counted
  std::optional<ImageEdits> edits;
};

nlohmann::ordered_json queueFileToJson(const QueueFile& file);

struct Intake {
  std::vector<QueueFile> files;      // accepted, in the order given
  std::vector<std::string> skipped;  // names of unsupported files, in the order given
};

// "Skipped unsupported file: {name}".
std::string skippedFileWarning(const std::string& name);

// Picked or dropped files. Images get their queue thumbnail when they decode; one that does
// not is still queued, without a thumbnail.
Intake intakeFiles(const std::vector<std::filesystem::path>& paths);

// The files of a folder scan, in scan order.
Intake intakeScannedFiles(const std::vector<ScannedFile>& files);

}  // namespace quillmark::images
