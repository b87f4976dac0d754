// quillmark-cli batches: the saved batches of the working folder, newest first, or with
// --search the transcription search across all of them (grep's exit statuses).

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/review/batches_search.hpp"
#include "core/storage/batch_list.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {

namespace {

// These grep-style statuses apply to --search only. Listing always returns kExitSuccess.
constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;
constexpr int kExitSearchError = 2;

// The --search query. When it is absent, the verb lists the batches.
struct BatchesOptions {
  std::optional<std::string> search;
};

// A damaged batch is listed rather than left out, so its pages are not taken for lost.
void printDamaged(const storage::DamagedBatch& batch, bool json) {
  if (json) {
    printJsonLine({{"type", "damaged"}, {"id", batch.id}, {"reason", batch.reason}});
  } else {
    printLine(batch.id + "  damaged  " + batch.reason);
  }
}

int listBatches(const CommonOptions& common) {
  const auto listing = storage::listAllBatches(resolveWorkingFolder(common));
  for (const storage::BatchSummary& row : listing.batches) {
    if (common.json) {
      // The "type" key is set first, so it leads in the ordered JSON. update() then merges in the
      // summary's fields, and a field of the same name in the row would overwrite it.
      nlohmann::ordered_json line{{"type", "batch"}};
      line.update(nlohmann::ordered_json(row));
      printJsonLine(line);
      continue;
    }
    // Plain row, for example "B1  complete  3/5  <createdAt>  Letters". The fields are separated
    // by two spaces.
    printLine(row.id + "  " + row.status + "  " + std::to_string(row.completedCount) + "/" +
              std::to_string(row.fileCount) + "  " + row.createdAt + "  " + row.name);
  }
  // Damaged batches are printed after all the sound ones, in both modes.
  for (const storage::DamagedBatch& batch : listing.damaged) printDamaged(batch, common.json);
  // The repair hint is given only in plain mode, and once no matter how many batches are damaged.
  if (!listing.damaged.empty() && !common.json) {
    printError("damaged batches can be exported as they stand, or mended with 'batch repair ID'");
  }
  return kExitSuccess;
}

void printHit(const review::TranscriptionHit& hit, bool json) {
  if (!json) {
    // terminalSafe is applied to the whole line, including the context taken from the
    // transcription.
    printLine(terminalSafe(hit.batchId + "  " + hit.fileName + ":" + std::to_string(hit.lineNumber) + ": " +
                           hit.context));
    return;
  }
  nlohmann::ordered_json line{{"type", "match"}};
  line.update(review::hitToJson(hit));
  line.erase("thumbnail");  // a picture for the editor's table, not for scripts
  printJsonLine(line);
}

// Errors end with grep's status 2 rather than the list's 1, so scripts tell "nothing found"
// from "could not search".
int searchBatches(const std::string& query, const CommonOptions& common) {
  review::TranscriptionSearch found;
  try {
    // Only util::Error maps to status 2. Other exceptions leave this function.
    found = review::searchAllBatches(resolveWorkingFolder(common), query);
  } catch (const util::Error& error) {
    printError(error.what());
    return kExitSearchError;
  }
  for (const review::TranscriptionHit& hit : found.results) printHit(hit, common.json);
  // "500+" is used only in the plain capped message. JSON reports the real count along with the
  // capped flag.
  const std::string count = found.capped ? "500+" : std::to_string(found.results.size());
  if (common.json) {
    printJsonLine({{"type", "summary"}, {"results", found.results.size()}, {"capped", found.capped}});
  } else if (found.capped) {
    printError("stopped at " + count + " results; narrow the query to see the rest");
  }
  // A capped search still has results, so it returns 0.
  return found.results.empty() ? kExitNoMatch : kExitMatched;
}

int runBatches(const BatchesOptions& options, const CommonOptions& common) {
  // When --search is given, it replaces the listing entirely.
  if (options.search) return searchBatches(*options.search, common);
  return listBatches(common);
}

}  // namespace

Verb batchesVerb() {
  return makeVerb<BatchesOptions>({
      .name = "batches",
      .summary = "List the saved batches, newest first, or search the text of all of them",
      .operands = "",
      .description = "One row per batch: id, status derived from the saved pages, complete/all documents,\n"
                     "creation time and name. After them, one row per damaged batch: id, 'damaged' and why\n"
                     "(--json: type \"damaged\" with id and reason).\n\n"
                     "--search QUERY searches the transcriptions of every batch, newest batch first and its\n"
                     "pages in the editor's order, with the query language of 'grep' (quote the query), and\n"
                     "prints each match as BATCH_ID  FILE:LINE: context, the match between \u27E6 and \u27E7.\n"
                     "It stops at 500 results.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error. With --search as grep's: 0 something\n"
                    "matched, 1 nothing matched, 2 an error (a query under 3 characters, no working folder).",
      .flags = {{"--search", "QUERY", "search the transcriptions of every batch instead of listing them",
                 [](BatchesOptions& options, const std::string& query) { options.search = query; }}},
      .workingFolder = true,
      .jsonHelp = "JSON Lines: {\"type\":\"batch\"|\"damaged\"} rows; with --search {\"type\":\"match\", batchId,\n"
                  "batchName, fileId, fileName, matchStart, matchLength, context, lineNumber, charInLine}\n"
                  "then {\"type\":\"summary\", results, capped}",
      .run = runBatches,
  });
}

}  // namespace quillmark::cli
