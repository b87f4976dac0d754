// quillmark-cli batches: the saved batches of the working folder, newest first.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_list.hpp"

namespace quillmark::cli {

int runBatches(const Operands&, const CommonOptions& common) {
  const auto rows = storage::listBatches(resolveWorkingFolder(common));
  for (const storage::BatchSummary& row : rows) {
    if (common.json) {
      nlohmann::ordered_json line{{"type", "batch"}};
      line.update(nlohmann::ordered_json(row));
      printJsonLine(line);
      continue;
    }
    printLine(row.id + "  " + row.status + "  " + std::to_string(row.completedCount) + "/" +
              std::to_string(row.fileCount) + "  " + row.createdAt + "  " + row.name);
  }
  return kExitSuccess;
}

Verb batchesVerb() {
  return makeVerb<Operands>({
      .name = "batches",
      .summary = "List the saved batches, newest first",
      .operands = "",
      .description = "One row per batch: id, status derived from the saved pages, complete/all documents,\n"
                     "creation time and name.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .workingFolder = true,
      .run = runBatches,
  });
}

}  // namespace quillmark::cli
