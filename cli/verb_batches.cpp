// quillmark-cli batches: the saved batches of the working folder, newest first.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_list.hpp"

namespace quillmark::cli {

int runBatches(const VerbArguments& arguments) {
  if (!arguments.rest.empty()) throw UsageError{"batches takes no arguments"};
  const auto rows = storage::listBatches(resolveWorkingFolder(arguments.common));
  for (const storage::BatchSummary& row : rows) {
    if (arguments.common.json) {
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

}  // namespace quillmark::cli
