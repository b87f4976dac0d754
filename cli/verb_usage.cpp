// quillmark-cli usage: how many batches the working folder holds and how much room they take.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/size_format.hpp"

namespace quillmark::cli {

int runUsage(const Operands&, const CommonOptions& common) {
  // storageUsage runs over the resolved working folder, which throws when no folder is given or
  // remembered.
  const auto usage = storage::storageUsage(resolveWorkingFolder(common));
  if (common.json) {
    // The JSON record carries the raw totals and the per-batch sizes; the text form gives only the
    // count and the formatted total, as in "4 batches • <size> used".
    printJsonLine({{"type", "usage"},
                   {"totalBatches", usage.totalBatches},
                   {"totalSize", usage.totalSize},
                   {"batchSizes", usage.batchSizes}});
  } else {
    printLine(std::to_string(usage.totalBatches) + " batches • " + storage::formatStorageSize(usage.totalSize) +
              " used");
  }
  return kExitSuccess;
}

Verb usageVerb() {
  return makeVerb<Operands>({
      .name = "usage",
      .summary = "Show how many batches there are and the room they take",
      .operands = "",
      .description = "",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .workingFolder = true,
      .run = runUsage,
  });
}

}  // namespace quillmark::cli
