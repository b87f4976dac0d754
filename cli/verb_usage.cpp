// quillmark-cli usage: how many batches the working folder holds and how much room they take.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/size_format.hpp"

namespace quillmark::cli {

int runUsage(const VerbArguments& arguments) {
  if (!arguments.rest.empty()) throw UsageError{"usage takes no arguments"};
  const auto usage = storage::storageUsage(resolveWorkingFolder(arguments.common));
  if (arguments.common.json) {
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

}  // namespace quillmark::cli
