// The desktop app's export road without a window: export_batch through the bridge's command
// table, the finished file handed to the real saved-files road (SavedFiles into a save folder),
// as a window's export takes it. bench/export/desktop-road measures its peak memory beside
// quillmark-cli export of the same batch.
// Usage: quillmark-export-road WORKING_FOLDER BATCH_ID FORMAT SOURCE_FOLDER SAVE_FOLDER

#include "core/platform/app_database.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/source_folders.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/app/host_settings.hpp"
#include "host/src/app/saved_files.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include <iostream>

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
  void performMenuAction(const std::string&) override {}
  void rememberTheme(const std::string&) override {}
  void setWindowTheme(const std::string&, const std::string&) override {}
  void openExternal(const std::string&) override {}
  std::filesystem::path saveFinishedFile(const std::string& name, const std::filesystem::path& finished) override {
    return files_->save(name, finished);
  }
  nlohmann::json describeWindows() override { return nlohmann::json::array(); }

private:
  host::SavedFiles* files_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: quillmark-export-road WORKING_FOLDER BATCH_ID FORMAT SOURCE_FOLDER SAVE_FOLDER\n";
    return 2;
  }
  const std::filesystem::path saveFolder = argv[5];
  storage::HandleStore handles(platform::AppDatabase::shared());
  storage::selectWorkingFolder(handles, argv[1]);
  storage::rememberSourceFolder(handles, argv[2], argv[4]);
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
