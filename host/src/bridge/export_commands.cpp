// Exports of a saved batch. The file is made in a private folder and handed to the user through
// the saved-files road, as every download is: it lands in the save folder under a free name and
// every window shows the saved-file notice.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include "core/platform/app_database.hpp"
#include "core/results/generate_output.hpp"
#include "core/results/page_xml_export.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"
#include "core/util/uuid.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kErrorName = "Operation";

// Removes the private export folder whatever happens to the export.
class ScratchFolder {
public:
  ScratchFolder() : path_(fs::temp_directory_path() / ("quillmark-export-" + util::randomUuid())) {}
  ~ScratchFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

fs::path workingFolder(storage::HandleStore& handles) {
  if (auto folder = storage::restoreWorkingFolder(handles)) return *folder;
  throw util::Error(util::ErrorKind::Invalid, "No working folder is set", kErrorName);
}

results::ExportRequest buildRequest(const Json& args) {
  const std::string batchId = args.at("batchId").get<std::string>();
  storage::HandleStore handles(platform::AppDatabase::shared());
  const fs::path working = workingFolder(handles);
  auto batch = storage::loadBatch(working, batchId);
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found", kErrorName);
  results::ExportRequest request;
  request.format = results::parseExportFormat(args.at("format").get<std::string>());
  request.batchName = batch->manifest.name;
  request.records = std::move(batch->transcriptions);
  const auto settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  request.settings = results::exportSettingsFrom(settings.value("exports", nlohmann::ordered_json::object()));
  request.sourceFolder = storage::getSourceFolder(handles, batchId);
  if (args.value("versions", false)) {
    request.versions = results::loadExportVersions(storage::batchFolder(working, batchId), request.records);
  }
  return request;
}

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file && !file.eof()) throw util::Error(util::ErrorKind::Io, "Could not read " + path.string());
  return content;
}

// export_batch {batchId, format, versions?} -> {saved: {name, path} | null, leftOut, message | null}.
// The batch's remembered source folder gives the page images and PAGE XML's page sizes.
Json exportBatch(const Json& args, CommandContext& context) {
  if (!context.services) throw util::Error(util::ErrorKind::Internal, "Saving files is not available here");
  const results::ExportRequest request = buildRequest(args);
  const ScratchFolder scratch;
  const results::ExportResult result = results::generateOutput(request, scratch.path());
  Json saved;
  if (result.path) {
    const fs::path path =
        context.services->saveFinishedFile(result.path->filename().string(), readFile(*result.path));
    saved = Json{{"name", path.filename().string()}, {"path", path.string()}};
  }
  const auto message = results::pageXmlLeftOutMessage(result.leftOut, request.records.size());
  return Json{{"saved", saved}, {"leftOut", result.leftOut}, {"message", message ? Json(*message) : Json()}};
}

}  // namespace

void addExportCommands(CommandTable& table) {
  table.add("export_batch", [](const Json& args, CommandContext& context) {
    try {
      return exportBatch(args, context);
    } catch (const util::Error& error) {
      // The page logs a failed export in the Activity Log by its name.
      if (!error.name().empty()) throw;
      throw util::Error(error.kind(), error.what(), kErrorName);
    }
  });
}

}  // namespace quillmark::host
