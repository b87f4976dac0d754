/*
 * Turns picked paths or scanned folder entries into queue records. Each path is described by its
 * size and modification time, then classified by file name. It is either skipped by name or made
 * into a QueueFile with a fresh id and, for images, a thumbnail. A failed stat or thumbnail never
 * stops intake; it leaves zeros or no thumbnail. Records serialize to ordered JSON, with optional
 * fields only when present.
 */
#include "core/images/queue_file.hpp"

#include "core/images/thumbnails.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

namespace quillmark::images {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> tryThumbnail(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that failed without reaching the end, such as a file that could not be opened, gives
  // no thumbnail.
  if (!in && !in.eof()) return std::nullopt;
  try {
    return makeQueueThumbnail(bytes);
  } catch (const util::Error&) {
    return std::nullopt;  // the queue shows an icon instead
  }
}

QueueFile makeQueueFile(const ScannedFile& scanned, FileKind kind) {
  QueueFile file;
  file.id = util::randomUuid();
  file.path = scanned.path;
  file.name = scanned.name;
  file.size = scanned.size;
  file.lastModified = scanned.lastModified;
  file.type = kind;
  if (kind == FileKind::Image) file.thumbnail = tryThumbnail(scanned.path);
  return file;
}

ScannedFile describe(const fs::path& path) {
  std::error_code error;
  // Size and modification time start at 0 and stay so when the filesystem cannot report them.
  ScannedFile file{path, path.filename().string(), path.filename().string(), 0, 0};
  file.size = fs::file_size(path, error);
  if (error) file.size = 0;
  const auto modified = fs::last_write_time(path, error);
  if (!error) {
    // file_clock is converted to the system clock so that lastModified counts milliseconds since
    // the Unix epoch.
    file.lastModified = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::file_clock::to_sys(modified).time_since_epoch())
                            .count();
  }
  return file;
}

}  // namespace

nlohmann::ordered_json queueFileToJson(const QueueFile& file) {
  nlohmann::ordered_json json = {{"id", file.id},
                                 {"path", file.path.string()},
                                 {"name", file.name},
                                 {"size", file.size},
                                 {"lastModified", file.lastModified},
                                 {"type", fileKindName(file.type)},
                                 {"status", file.status}};
  // Absent optional fields are left out of the JSON rather than written as null.
  if (file.thumbnail) json["thumbnail"] = *file.thumbnail;
  if (file.pageCount) json["pageCount"] = *file.pageCount;
  if (file.edits) json["edits"] = editsToJson(*file.edits);
  return json;
}

std::string skippedFileWarning(const std::string& name) {
  return "Skipped unsupported file: " + name;
}

Intake intakeFiles(const std::vector<fs::path>& paths) {
  std::vector<ScannedFile> described;
  described.reserve(paths.size());
  for (const fs::path& path : paths) described.push_back(describe(path));
  return intakeScannedFiles(described);
}

Intake intakeScannedFiles(const std::vector<ScannedFile>& files) {
  Intake intake;
  for (const ScannedFile& scanned : files) {
    const auto kind = classifyFileName(scanned.name);
    // A name with no known kind goes into `skipped` and produces no QueueFile, so both lists keep
    // the input order.
    if (!kind) {
      intake.skipped.push_back(scanned.name);
      continue;
    }
    intake.files.push_back(makeQueueFile(scanned, *kind));
  }
  return intake;
}

}  // namespace quillmark::images
