// The desktop app's export road without a window: export_batch through the bridge's command
// table, the finished file handed to the real saved-files road (SavedFiles into a save folder),
// as a window's export takes it. bench/export/desktop-road measures its peak memory beside
// quillmark-cli export of the same batch. With --before it takes the road desktop exports took
// until they were moved into the save folder: the same export into a private folder, the
// finished file read whole into memory while the export's request is still held, and written
// atomically into the save folder from there.
// Usage: quillmark-export-road [--before] WORKING_FOLDER BATCH_ID FORMAT SOURCE_FOLDER SAVE_FOLDER

#include "core/frontend/export_request.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/results/generate_output.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/source_folders.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/app/host_settings.hpp"
#include "host/src/app/saved_files.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

using namespace quillmark;

class RoadServices : public host::HostServices {
public:
  void attach(host::SavedFiles& files) { files_ = &files; }
  void emitEvent(const std::optional<std::string>&, const std::string&, const nlohmann::json&) override {}
  void emitEventToOthers(const std::string&, const std::string&, const nlohmann::json&) override {}
  std::optional<std::string> pickFolder(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void performMenuAction(const std::string&, const std::string&) override {}
  void rememberTheme(const std::string&) override {}
  void setWindowTheme(const std::string&, const std::string&) override {}
  void openExternal(const std::string&) override {}
  std::filesystem::path saveFinishedFile(const std::string&, const std::string& name,
                                         const std::filesystem::path& finished) override {
    return files_->save(name, finished, [] { return std::optional<std::filesystem::path>(); });
  }
  nlohmann::json describeWindows() override { return nlohmann::json::array(); }

private:
  host::SavedFiles* files_ = nullptr;
};

// The old road's steps, as export_batch took them: the file read with a stream iterator into
// one string, which grows by doubling.
int exportTheOldWay(storage::HandleStore& handles, const std::string& batchId, const std::string& format,
                    const std::filesystem::path& saveFolder) {
  frontend::FrontendContext context;
  context.workingFolder = storage::restoreWorkingFolder(handles);
  context.handles = &handles;
  frontend::ExportOverrides overrides;
  overrides.batchId = batchId;
  overrides.format = results::parseExportFormat(format);
  const frontend::AppSettings settings = frontend::loadAppSettings(platform::AppDatabase::shared());
  const results::ExportRequest request = frontend::exportRequest(settings, overrides, context);
  const std::filesystem::path scratch = saveFolder / ".scratch";
  const results::ExportResult result = results::generateOutput(request, scratch);
  if (!result.path) return 1;
  std::ifstream file(*result.path, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::writeFileAtomic(saveFolder / result.path->filename(), content);
  std::filesystem::remove_all(scratch);
  std::cout << result.path->filename().string() << " " << content.size() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool before = argc > 1 && std::string(argv[1]) == "--before";
  if (before) {
    --argc;
    ++argv;
  }
  if (argc != 6) {
    std::cerr << "usage: quillmark-export-road [--before] WORKING_FOLDER BATCH_ID FORMAT SOURCE_FOLDER SAVE_FOLDER\n";
    return 2;
  }
  const std::filesystem::path saveFolder = argv[5];
  storage::HandleStore handles(platform::AppDatabase::shared());
  storage::selectWorkingFolder(handles, argv[1]);
  storage::rememberSourceFolder(handles, argv[2], argv[4]);
  if (before) return exportTheOldWay(handles, argv[2], argv[3], saveFolder);
  host::HostSettings settings(saveFolder / ".host-settings.json");
  settings.setSaveFolder(saveFolder);
  RoadServices services;
  host::SavedFiles files(settings, services);
  services.attach(files);
  host::CommandContext context{"win-1", &services};
  const nlohmann::json args = {{"batchId", argv[2]}, {"format", argv[3]}};
  const host::CommandReply reply = host::CommandTable::standard().run("export_batch", args.dump(), context);
  std::cout << reply.payload << "\n";
  return reply.ok ? 0 : 1;
}
