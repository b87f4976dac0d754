// The folder a saved batch's documents came from: the results screen looks it up for its
// exports and "Retry failed", and remembers a folder the user chose again.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/folder_reply.hpp"

#include "core/platform/app_database.hpp"
#include "core/storage/folder_access.hpp"
#include "core/storage/source_folders.hpp"
#include "core/util/error.hpp"

#include <filesystem>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

std::string batchIdOf(const Json& args) { return args.at("batchId").get<std::string>(); }

}  // namespace

void addSourceFolderCommands(CommandTable& table) {
  // batch_source_folder {batchId, checkPermission?} -> {path, name} or null. With
  // checkPermission (the default) only a folder that can still be read counts.
  table.add("batch_source_folder", [](const Json& args, CommandContext&) {
    auto store = rememberedFolders();
    return folderReply(storage::getSourceFolder(store, batchIdOf(args), args.value("checkPermission", true)));
  });
  // batch_source_permission {batchId} -> {path, name} or null: the remembered folder once it
  // can be read (there is no access prompt on this platform).
  table.add("batch_source_permission", [](const Json& args, CommandContext&) {
    auto store = rememberedFolders();
    return folderReply(storage::requestSourceFolderPermission(store, batchIdOf(args)));
  });
  // batch_remember_source_folder {batchId, path} -> {path, name}: a folder the user picked for
  // the batch; one that cannot be read is refused, so a later resume does not trust it.
  table.add("batch_remember_source_folder", [](const Json& args, CommandContext&) {
    const std::filesystem::path folder = args.at("path").get<std::string>();
    if (!storage::hasFolderPermission(folder, storage::FolderMode::Read)) {
      throw util::Error(util::ErrorKind::Invalid, "The folder " + folder.string() + " cannot be read", "Operation");
    }
    auto store = rememberedFolders();
    storage::rememberSourceFolder(store, batchIdOf(args), folder);
    return folderReply(storage::getSourceFolder(store, batchIdOf(args), false));
  });
}

}  // namespace quillmark::host
