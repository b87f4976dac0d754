// quillmark-cli batch: show, rename or delete one saved batch.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_status.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {
namespace {

using storage::Json;

[[noreturn]] void throwNotFound(const std::string& batchId) {
  throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
}

// The page fields a terminal can use; the thumbnail is left out.
Json pageLine(const storage::TranscriptionRecord& record) {
  Json page = record;
  page.erase("thumbnail");
  return page;
}

void printBatchText(const storage::LoadedBatch& batch, const storage::BatchSummary& summary) {
  const storage::BatchManifest& manifest = batch.manifest;
  printLine(manifest.name);
  printLine("id: " + manifest.id);
  printLine("status: " + summary.status + " (" + std::to_string(summary.completedCount) + " of " +
            std::to_string(summary.fileCount) + " documents complete)");
  printLine("created: " + manifest.createdAt);
  printLine("provider: " + manifest.provider);
  printLine("pages saved: " + std::to_string(batch.transcriptions.size()));
  for (const storage::ManifestFile& file : manifest.files) {
    std::string line = "  " + file.status + "  " + file.originalName;
    if (file.pageCount) line += " (" + std::to_string(*file.pageCount) + " pages)";
    if (file.error) line += ": " + *file.error;
    printLine(line);
  }
}

int showBatch(const VerbArguments& arguments, const std::filesystem::path& folder, const std::string& batchId) {
  const auto batch = storage::loadBatch(folder, batchId);
  if (!batch) throwNotFound(batchId);
  std::set<std::string> pageIds;
  for (const auto& record : batch->transcriptions) pageIds.insert(record.fileId);
  const auto summary = storage::summarizeBatch(batch->manifest, pageIds);
  if (!arguments.common.json) {
    printBatchText(*batch, summary);
    return kExitSuccess;
  }
  Json pages = Json::array();
  for (const auto& record : batch->transcriptions) pages.push_back(pageLine(record));
  printJsonLine({{"type", "batch"}, {"status", summary.status}, {"manifest", batch->manifest}, {"pages", pages}});
  return kExitSuccess;
}

std::string joinName(const std::vector<std::string>& words) {
  std::string name;
  for (size_t i = 2; i < words.size(); ++i) name += (i > 2 ? " " : "") + words[i];
  return name;
}

}  // namespace

int runBatchPage(const VerbArguments& arguments);  // verb_batch_pages.cpp

int runBatch(const VerbArguments& arguments) {
  const auto& rest = arguments.rest;
  if (!rest.empty() && (rest[0] == "page" || rest[0] == "edit" || rest[0] == "diff")) return runBatchPage(arguments);
  if (rest.size() < 2) throw UsageError{"batch needs 'show ID', 'rename ID NAME' or 'delete ID'"};
  const std::string& command = rest[0];
  const std::string& batchId = rest[1];
  const auto folder = resolveWorkingFolder(arguments.common);
  if (command == "show" && rest.size() == 2) return showBatch(arguments, folder, batchId);
  if (command == "rename" && rest.size() >= 3) {
    const auto manifest = storage::renameBatch(folder, batchId, joinName(rest));
    if (!manifest) throwNotFound(batchId);
    if (arguments.common.json) printJsonLine({{"type", "renamed"}, {"id", batchId}, {"name", manifest->name}});
    return kExitSuccess;
  }
  if (command == "delete" && rest.size() == 2) {
    if (!std::filesystem::is_directory(storage::batchFolder(folder, batchId))) throwNotFound(batchId);
    storage::deleteBatch(folder, batchId);
    if (arguments.common.json) printJsonLine({{"type", "deleted"}, {"id", batchId}});
    return kExitSuccess;
  }
  throw UsageError{"unknown or incomplete batch command '" + command + "'"};
}

}  // namespace quillmark::cli
