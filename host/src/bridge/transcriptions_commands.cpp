// My Transcriptions: the batch list with each row's buttons and badge, the storage it takes,
// and the search across every batch. Deleting is batch_delete (storage_commands.cpp).

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/folder_reply.hpp"

#include "core/review/batch_rows.hpp"
#include "core/review/batches_search.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/size_format.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

std::filesystem::path workingFolder() {
  auto store = rememberedFolders();
  if (auto folder = storage::restoreWorkingFolder(store)) return *folder;
  throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
}

// The window's active task as its store holds it: {batchId, status: "processing" | "paused"}.
std::optional<review::ActiveTask> activeTaskOf(const Json& args) {
  const auto task = args.find("activeTask");
  if (task == args.end() || !task->is_object()) return std::nullopt;
  return review::ActiveTask{.batchId = task->value("batchId", std::string()),
                            .paused = task->value("status", std::string()) == "paused"};
}

OrderedJson usageOf(const std::filesystem::path& folder) {
  const storage::StorageUsage usage = storage::storageUsage(folder);
  return OrderedJson{{"totalBatches", usage.totalBatches},
                     {"totalSize", usage.totalSize},
                     {"text", std::to_string(usage.totalBatches) + " batches • " +
                                  storage::formatStorageSize(usage.totalSize) + " used"}};
}

// transcriptions_list {activeTask?} -> {rows, damaged, usage}: rows newest first, each a
// BatchSummary with `badge`, `actions` and `running`; damaged batches with why; usage with the
// header's text "{n} batches • {size} used".
Json listTranscriptions(const Json& args, CommandContext&) {
  const std::filesystem::path folder = workingFolder();
  const storage::BatchListing listing = storage::listAllBatches(folder);
  const auto activeTask = activeTaskOf(args);
  OrderedJson rows = OrderedJson::array();
  for (const storage::BatchSummary& batch : listing.batches) {
    const bool held = storage::isBatchRunLocked(storage::batchFolder(folder, batch.id));
    rows.push_back(review::rowToJson(batch, activeTask, held));
  }
  OrderedJson damaged = OrderedJson::array();
  for (const storage::DamagedBatch& batch : listing.damaged) damaged.push_back({{"id", batch.id}, {"reason", batch.reason}});
  return OrderedJson{{"rows", std::move(rows)}, {"damaged", std::move(damaged)}, {"usage", usageOf(folder)}};
}

// transcriptions_search {query} -> {results, capped}: at most 500, newest batch first.
Json searchTranscriptions(const Json& args, CommandContext&) {
  const review::TranscriptionSearch found =
      review::searchAllBatches(workingFolder(), args.at("query").get<std::string>());
  OrderedJson results = OrderedJson::array();
  for (const auto& hit : found.results) results.push_back(review::hitToJson(hit));
  return OrderedJson{{"results", std::move(results)}, {"capped", found.capped}};
}

}  // namespace

void addTranscriptionsCommands(CommandTable& table) {
  table.add("transcriptions_list", listTranscriptions);
  table.add("transcriptions_search", searchTranscriptions);
}

}  // namespace quillmark::host
