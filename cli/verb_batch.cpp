// quillmark-cli batch: show, rename, delete or repair one saved batch.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/provider_choice.hpp"
#include "cli/working_folder_option.hpp"
#include "core/jobs/batch_deletion.hpp"
#include "core/platform/app_database.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_repair.hpp"
#include "core/storage/batch_status.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {
namespace {

using storage::Json;

// Invalid rather than a UsageError: the arguments were well formed but name no batch.
[[noreturn]] void throwNotFound(const std::string& batchId) {
  throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
}

// The page fields a terminal can use; the thumbnail is left out.
Json pageLine(const storage::TranscriptionRecord& record) {
  // The record is converted to JSON and its thumbnail dropped; all other fields are kept.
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
  // One indented line per document: status, name, the page count when known, and the error when
  // there is one.
  for (const storage::ManifestFile& file : manifest.files) {
    std::string line = "  " + file.status + "  " + file.originalName;
    if (file.pageCount) line += " (" + std::to_string(*file.pageCount) + " pages)";
    if (file.error) line += ": " + *file.error;
    printLine(line);
  }
}

int showBatch(const CommonOptions& common, const std::filesystem::path& folder, const std::string& batchId) {
  const auto batch = storage::loadBatch(folder, batchId);
  if (!batch) throwNotFound(batchId);
  // The ids of files that have saved page records; a set, so several records for one file count
  // once.
  std::set<std::string> pageIds;
  for (const auto& record : batch->transcriptions) pageIds.insert(record.fileId);
  const auto summary = storage::summarizeBatch(batch->manifest, pageIds);
  if (!common.json) {
    printBatchText(*batch, summary);
    return kExitSuccess;
  }
  Json pages = Json::array();
  for (const auto& record : batch->transcriptions) pages.push_back(pageLine(record));
  // One JSON line holds the status, the whole manifest and every page record.
  printJsonLine({{"type", "batch"}, {"status", summary.status}, {"manifest", batch->manifest}, {"pages", pages}});
  return kExitSuccess;
}

// The line saying what a repair did.
std::string repairLine(const std::string& batchId, const storage::RepairResult& result) {
  // Counts the manifest's documents (files), not page records.
  const std::string pages = std::to_string(result.manifest.files.size()) + " documents";
  switch (result.repaired) {
    case storage::BatchDamage::ManifestOfAnother:
      return "Batch " + batchId + " is now a batch of its own (its manifest named batch " +
             result.formerId.value_or("") + ")";
    case storage::BatchDamage::ManifestUnreadable:
      return "Rebuilt the manifest of batch " + batchId + " from its page records (" + pages +
             "); the damaged one is kept as " + result.keptManifest.value_or("");
    // Any other kind of damage repaired gets the plain rebuilt message.
    default:
      return "Rebuilt the manifest of batch " + batchId + " from its page records (" + pages + ")";
  }
}

// A copy can be resumed from the documents its original came from.
void inheritSourceFolder(const std::string& batchId, const storage::RepairResult& result) {
  // Only a repair that turned a copied folder into its own batch records formerId, so other
  // repairs change no source folder.
  if (!result.formerId) return;
  storage::HandleStore handles(platform::AppDatabase::shared());
  // A source folder already remembered for this batch is kept, never overwritten by the
  // original's.
  if (storage::getSourceFolder(handles, batchId, false)) return;
  if (const auto source = storage::getSourceFolder(handles, *result.formerId, false)) {
    storage::rememberSourceFolder(handles, batchId, *source);
  }
}

int repairBatch(const CommonOptions& common, const std::filesystem::path& folder, const std::string& batchId) {
  const auto result = storage::repairBatch(folder, batchId);
  // Nothing to repair is still a success. With --json the unchanged line goes to stdout, and the
  // message goes to stderr in both modes.
  if (!result) {
    if (common.json) printJsonLine({{"type", "repaired"}, {"id", batchId}, {"changed", false}});
    printError("Batch " + batchId + " needs no repair");
    return kExitSuccess;
  }
  inheritSourceFolder(batchId, *result);
  if (common.json) {
    Json line{{"type", "repaired"}, {"id", batchId}, {"changed", true}, {"manifest", result->manifest}};
    if (result->formerId) line["formerId"] = *result->formerId;
    if (result->keptManifest) line["keptManifest"] = *result->keptManifest;
    printJsonLine(line);
  } else {
    printLine(repairLine(batchId, *result));
  }
  return kExitSuccess;
}

// Adapter handed to deleteBatchStoppingJobs. It uses findApiKey, so a missing key or credential
// store yields std::nullopt instead of throwing.
std::optional<std::string> providerKey(jobs::BatchService service) {
  return findApiKey(jobs::providerIdOf(service));
}

// Joins the words after "rename ID" with single spaces: {"rename", "b1", "My", "Batch"} gives "My
// Batch".
std::string joinName(const std::vector<std::string>& words) {
  std::string name;
  for (size_t i = 2; i < words.size(); ++i) name += (i > 2 ? " " : "") + words[i];
  return name;
}

}  // namespace

int runBatchPage(const VerbArguments& arguments);  // verb_batch_pages.cpp

int runBatch(const Operands& arguments, const CommonOptions& common) {
  const auto& rest = arguments.rest;
  // The page subcommands get the full word list, including their own command word, and parse their
  // own flags.
  if (!rest.empty() && (rest[0] == "page" || rest[0] == "edit" || rest[0] == "diff")) {
    return runBatchPage(VerbArguments{common, rest});
  }
  // Checked only after the page subcommands have been dispatched, which handle their own word
  // counts.
  if (rest.size() < 2) throw UsageError{"batch needs 'show ID', 'rename ID NAME', 'delete ID' or 'repair ID'"};
  const std::string& command = rest[0];
  const std::string& batchId = rest[1];
  const auto folder = resolveWorkingFolder(common);
  // Commands given the wrong number of words fall through to the UsageError at the end.
  if (command == "show" && rest.size() == 2) return showBatch(common, folder, batchId);
  if (command == "rename" && rest.size() >= 3) {
    // A rename without --json prints nothing on success.
    const auto manifest = storage::renameBatch(folder, batchId, joinName(rest));
    if (!manifest) throwNotFound(batchId);
    if (common.json) printJsonLine({{"type", "renamed"}, {"id", batchId}, {"name", manifest->name}});
    return kExitSuccess;
  }
  if (command == "repair" && rest.size() == 2) return repairBatch(common, folder, batchId);
  if (command == "delete" && rest.size() == 2) {
    // symlink_status does not follow a symlink, so a batch folder that is a link, even a broken
    // one, still counts as existing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(storage::batchFolder(folder, batchId)))) {
      throwNotFound(batchId);
    }
    // Jobs are stopped at the provider before anything is removed, using providerKey for each
    // job's service.
    jobs::deleteBatchStoppingJobs(folder, batchId, providerKey, jobs::defaultJobServices());
    if (common.json) printJsonLine({{"type", "deleted"}, {"id", batchId}});
    return kExitSuccess;
  }
  throw UsageError{"unknown or incomplete batch command '" + command + "'"};
}

Verb batchVerb() {
  // dashOperands lets a batch name start with '-'. keepOperands passes the words on to runBatch as
  // given.
  return makeVerb<Operands>({
      .name = "batch",
      .summary = "Show, rename, delete or repair one saved batch; show, correct or compare one of its pages",
      .operands = "show ID | rename ID NAME | delete ID | repair ID | page ID PAGE [--version V] | edit ID PAGE "
                  "--text-file FILE "
                  "[--version V] | diff ID PAGE --against VERSION [--version V]",
      .description = "delete and repair refuse a batch that a window or another process is running. delete\n"
                     "first stops a batch's jobs at the provider, and keeps the batch when they cannot be\n"
                     "stopped (their results would have nowhere to go). repair\n"
                     "mends a damaged batch in place: a copied folder whose manifest names its original becomes\n"
                     "a batch of its own under its folder's name; a missing or unreadable manifest is rebuilt\n"
                     "from the page records (an unreadable one is kept as manifest.corrupt.json).\n"
                     "PAGE is a page id or the page's number in the batch (from 1). page prints the page's text,\n"
                     "or a version's with --version (an id or its first characters); --json adds the record and\n"
                     "the page's versions. edit saves the text of FILE ('-' reads standard input; one final line\n"
                     "break is dropped) as the page's text, or the version's, as the editor saves it. diff prints\n"
                     "the word difference of the page's text (or --version) against VERSION ('primary' for the\n"
                     "page's own text) as [-removed-]{+added+}; --json gives each change's ranges (UTF-16 offsets).",
      .exitStatus = "Exit status: 0 success, 1 failed (for example no such batch), 2 usage error.",
      .workingFolder = true,
      // A name may start with '-'; page, edit and diff read their own flags among the words.
      .dashOperands = true,
      .takeOperands = keepOperands,
      .run = runBatch,
  });
}

}  // namespace quillmark::cli
