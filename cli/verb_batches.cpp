// quillmark-cli batches: the saved batches of the working folder, newest first.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_list.hpp"

namespace quillmark::cli {

namespace {

// A damaged batch is listed rather than left out, so its pages are not taken for lost.
void printDamaged(const storage::DamagedBatch& batch, bool json) {
  if (json) {
    printJsonLine({{"type", "damaged"}, {"id", batch.id}, {"reason", batch.reason}});
  } else {
    printLine(batch.id + "  damaged  " + batch.reason);
  }
}

}  // namespace

int runBatches(const Operands&, const CommonOptions& common) {
  const auto listing = storage::listAllBatches(resolveWorkingFolder(common));
  for (const storage::BatchSummary& row : listing.batches) {
    if (common.json) {
      nlohmann::ordered_json line{{"type", "batch"}};
      line.update(nlohmann::ordered_json(row));
      printJsonLine(line);
      continue;
    }
    printLine(row.id + "  " + row.status + "  " + std::to_string(row.completedCount) + "/" +
              std::to_string(row.fileCount) + "  " + row.createdAt + "  " + row.name);
  }
  for (const storage::DamagedBatch& batch : listing.damaged) printDamaged(batch, common.json);
  if (!listing.damaged.empty() && !common.json) {
    printError("damaged batches can be exported as they stand, or mended with 'batch repair ID'");
  }
  return kExitSuccess;
}

Verb batchesVerb() {
  return makeVerb<Operands>({
      .name = "batches",
      .summary = "List the saved batches, newest first",
      .operands = "",
      .description = "One row per batch: id, status derived from the saved pages, complete/all documents,\n"
                     "creation time and name. After them, one row per damaged batch: id, 'damaged' and why\n"
                     "(--json: type \"damaged\" with id and reason).",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .workingFolder = true,
      .run = runBatches,
  });
}

}  // namespace quillmark::cli
