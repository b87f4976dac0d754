// The working folder and the saved batches. The working folder is shared by every window and
// by quillmark-cli, so each command reads the remembered one rather than a copy per window.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/folder_reply.hpp"
#include "host/src/bridge/job_checks.hpp"

#include "core/jobs/batch_deletion.hpp"

#include "core/storage/batch_list.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/size_format.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

std::filesystem::path workingFolder() {
  auto store = rememberedFolders();
  if (auto folder = storage::restoreWorkingFolder(store)) return *folder;
  throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
}

void addWorkingFolderCommands(CommandTable& table) {
  // working_folder_restore {} -> {path, name} or null: the remembered folder while it can be
  // read and written; a folder that is gone is forgotten.
  table.add("working_folder_restore", [](const Json&, CommandContext&) {
    auto store = rememberedFolders();
    return folderReply(storage::restoreWorkingFolder(store));
  });
  // working_folder_select {path} -> {path, name}: a folder the user picked becomes the working
  // folder (batches/ and config.json are made).
  table.add("working_folder_select", [](const Json& args, CommandContext&) {
    auto store = rememberedFolders();
    return folderReply(storage::selectWorkingFolder(store, args.at("path").get<std::string>()));
  });
  // working_folder_disconnect {}: forgets the folder; files stay.
  table.add("working_folder_disconnect", [](const Json&, CommandContext&) {
    auto store = rememberedFolders();
    storage::disconnectWorkingFolder(store);
    return Json();
  });
}

void addBatchCommands(CommandTable& table) {
  // batches_list {} -> BatchSummary[], newest first, status derived from the saved pages.
  table.add("batches_list", [](const Json&, CommandContext&) {
    return Json(nlohmann::ordered_json(storage::listBatches(workingFolder())));
  });
  // batch_rename {batchId, name} -> manifest, or null when the batch is gone.
  table.add("batch_rename", [](const Json& args, CommandContext&) {
    const auto manifest = storage::renameBatch(workingFolder(), args.at("batchId").get<std::string>(),
                                               args.at("name").get<std::string>());
    return manifest ? Json(nlohmann::ordered_json(*manifest)) : Json();
  });
  // batch_delete {batchId}: removes the batch folder (a batch already gone is fine) after
  // stopping its jobs at the provider; refused while a run holds it or a job keeps running.
  table.add("batch_delete", [](const Json& args, CommandContext&) {
    jobs::deleteBatchStoppingJobs(workingFolder(), args.at("batchId").get<std::string>(), storedBatchKey,
                                  jobs::defaultJobServices());
    return Json();
  });
  // batches_clean {olderThanDays} -> {deleted}: removes completed batches older than that.
  table.add("batches_clean", [](const Json& args, CommandContext&) {
    const int days = args.at("olderThanDays").get<int>();
    if (days < 0) throw util::Error(util::ErrorKind::Invalid, "The number of days cannot be negative");
    return Json{{"deleted", storage::deleteCompletedBatchesOlderThan(workingFolder(), days)}};
  });
  // storage_usage {} -> {totalBatches, totalSize, totalSizeText, batchSizes}.
  table.add("storage_usage", [](const Json&, CommandContext&) {
    const auto usage = storage::storageUsage(workingFolder());
    return Json{{"totalBatches", usage.totalBatches},
                {"totalSize", usage.totalSize},
                {"totalSizeText", storage::formatStorageSize(usage.totalSize)},
                {"batchSizes", usage.batchSizes}};
  });
}

}  // namespace

void addStorageCommands(CommandTable& table) {
  addWorkingFolderCommands(table);
  addBatchCommands(table);
}

}  // namespace quillmark::host
