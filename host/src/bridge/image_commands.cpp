// Page images: documents picked or dropped into the queue, PDF page counts, and the Prepare
// Images screen's pictures and Smart Adjust. Each command concerns one document, so a bad file
// fails its own command (or is marked in the intake reply) and the rest of the queue goes on.

#include "host/src/app/drop_forwarder.hpp"
#include "host/src/app/file_picker.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include "core/frontend/source_folder.hpp"
#include "core/images/apply_edits.hpp"
#include "core/images/file_kind.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/pdf_document.hpp"
#include "core/images/queue_file.hpp"
#include "core/images/smart_adjust.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kUnreadableImage = "Failed to load image";

fs::path pathArgument(const Json& args) {
  const fs::path path(args.at("path").get<std::string>());
  if (!path.is_absolute()) {
    throw util::Error(util::ErrorKind::Invalid, "The path must be absolute: " + path.string(), "Data");
  }
  return path;
}

// Only documents the queue accepts are read here, so the page cannot use these commands to
// read any other file.
fs::path documentArgument(const Json& args, images::FileKind wanted) {
  fs::path path = pathArgument(args);
  if (images::classifyFileName(path.filename().string()) != wanted) {
    throw util::Error(util::ErrorKind::Invalid, "Not a supported document: " + path.filename().string(),
                      "Data");
  }
  return path;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, "Could not read " + path.filename().string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

cv::Mat decodeImageFile(const Json& args) {
  const fs::path path = documentArgument(args, images::FileKind::Image);
  if (!fs::is_regular_file(path)) throw util::Error(util::ErrorKind::Io, path.filename().string() + " is gone");
  return images::decodeImage(readBytes(path));
}

images::ImageEdits editsArgument(const Json& args) {
  const auto edits = args.find("edits");
  return edits == args.end() || edits->is_null() ? images::ImageEdits{} : images::editsFromJson(*edits);
}

// A queued image whose thumbnail could not be made does not decode: say so on that document
// now rather than only when the run reaches it.
Json queueFilesReply(const std::vector<images::QueueFile>& files) {
  Json list = Json::array();
  for (const images::QueueFile& file : files) {
    Json json = images::queueFileToJson(file);
    if (file.type == images::FileKind::Image && !file.thumbnail) json["error"] = kUnreadableImage;
    list.push_back(std::move(json));
  }
  return list;
}

// sourceFolder: the folder the queue remembers for the batch when these documents start one.
Json intakeReply(const images::Intake& intake, const std::vector<fs::path>& folders) {
  const auto source = intake.files.empty() ? std::nullopt : frontend::sourceFolderOf(folders, intake.files);
  return Json{{"files", queueFilesReply(intake.files)},
              {"skipped", intake.skipped},
              {"sourceFolder", source ? Json(source->string()) : Json()}};
}

// Dropped or picked paths: folders among them are not documents, so they are skipped by name.
Json intakePaths(const Json& args) {
  std::vector<fs::path> documents;
  std::vector<std::string> folders;
  for (const Json& value : args.at("paths")) {
    const fs::path path(value.get<std::string>());
    if (fs::is_directory(path)) {
      folders.push_back(path.filename().string());
    } else {
      documents.push_back(path);
    }
  }
  Json reply = intakeReply(images::intakeFiles(documents), {});
  for (const std::string& folder : folders) reply["skipped"].push_back(folder);
  return reply;
}

Json scanFolderReply(const Json& args) {
  const fs::path folder = pathArgument(args);
  const images::FolderScan scan = images::scanFolder(folder, false);
  Json reply = intakeReply(images::intakeScannedFiles(scan.files), {folder});
  reply["name"] = folder.filename().string();
  reply["warnings"] = scan.warnings;
  return reply;
}

void addIntakeCommands(CommandTable& table) {
  // pick_files {title} -> paths or null when cancelled: the multi-select picker for JPEG, PNG
  // and PDF files.
  table.add("pick_files", [](const Json& args, CommandContext& context) {
    const auto title = args.value("title", std::string("Select Files"));
    const auto paths = pickFilesForWindow(context.windowLabel, title);
    return paths ? Json(*paths) : Json();
  });
  // images_intake {paths} -> {files: QueueFile[], skipped: names}: picked or dropped files.
  table.add("images_intake", [](const Json& args, CommandContext&) { return intakePaths(args); });
  // images_scan_folder {path} -> {name, files, skipped, warnings}: the folder's documents
  // (not its subfolders) in natural order.
  table.add("images_scan_folder", [](const Json& args, CommandContext&) { return scanFolderReply(args); });
  // pdf_page_count {path} -> number of pages; fails with the reason for that document.
  table.add("pdf_page_count", [](const Json& args, CommandContext&) {
    return Json(images::getPdfPageCount(documentArgument(args, images::FileKind::Pdf)));
  });
}

void addPreparationCommands(CommandTable& table) {
  // image_load {path} -> data URL of the image file itself, for the unprocessed view.
  table.add("image_load", [](const Json& args, CommandContext&) {
    const fs::path path = documentArgument(args, images::FileKind::Image);
    return Json(images::toDataUrl(readBytes(path), images::mediaTypeOf(path.filename().string())));
  });
  // image_preview {path, edits, cropFrame?} -> JPEG data URL of the image with its edits; with
  // cropFrame, without the crop: the picture a crop is drawn on.
  table.add("image_preview", [](const Json& args, CommandContext&) {
    images::ImageEdits edits = editsArgument(args);
    if (args.value("cropFrame", false)) edits = images::cropFrameEdits(edits);
    return Json(images::previewWithEdits(decodeImageFile(args), edits));
  });
  // image_smart_adjust {path} -> {edits, confidence, details}: Smart Adjust for this image.
  table.add("image_smart_adjust", [](const Json& args, CommandContext&) {
    const images::SmartAdjustResult result = images::smartAdjust(decodeImageFile(args));
    return Json{{"edits", images::editsToJson(result.edits)},
                {"confidence", result.confidence},
                {"details", result.details}};
  });
  // image_smart_adjust_all {path} -> edits: the whole-queue rule, one image per call.
  table.add("image_smart_adjust_all", [](const Json& args, CommandContext&) {
    return Json(images::editsToJson(images::smartAdjustForAll(decodeImageFile(args))));
  });
}

// Only end-to-end tests set QUILLMARK_TEST_HOOKS: a desktop drag cannot be made offscreen, so
// this sends the event a real drop of these paths sends.
void addImageTestCommands(CommandTable& table) {
  const char* hooks = std::getenv("QUILLMARK_TEST_HOOKS");
  if (!hooks || std::string(hooks) != "1") return;
  table.add("test_drop_paths", [](const Json& args, CommandContext& context) {
    std::vector<std::string> paths = args.at("paths").get<std::vector<std::string>>();
    context.requireServices().emitEvent(context.windowLabel, kDropEvent, dropPayload(paths, std::nullopt));
    return Json();
  });
}

}  // namespace

void addImageCommands(CommandTable& table) {
  addIntakeCommands(table);
  addPreparationCommands(table);
  addImageTestCommands(table);
}

}  // namespace quillmark::host
