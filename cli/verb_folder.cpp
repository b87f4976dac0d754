// quillmark-cli folder: choose, show or forget the working folder.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/working_folder.hpp"

namespace quillmark::cli {
namespace {

// Prints one result line. In JSON mode the line carries the whole path and its last component as
// name, so "/home/ann/Notes" gives name "Notes". Otherwise only the path is printed.
void printFolder(const CommonOptions& common, const std::filesystem::path& folder) {
  if (common.json) {
    printJsonLine({{"type", "folder"}, {"path", folder.string()}, {"name", folder.filename().string()}});
  } else {
    printLine(folder.string());
  }
}

}  // namespace

// Dispatches on the first operand. set needs exactly one more operand; show and disconnect take
// none. An extra operand after those two falls through to the last branch, so "show x" reports
// "unknown folder command 'show'".
int runFolder(const Operands& arguments, const CommonOptions& common) {
  const auto& rest = arguments.rest;
  if (rest.empty()) throw UsageError{"folder needs 'set DIR', 'show' or 'disconnect'"};
  storage::HandleStore handles(platform::AppDatabase::shared());
  if (rest[0] == "set") {
    if (rest.size() != 2) throw UsageError{"folder set takes one folder"};
    // Prints the path that selectWorkingFolder returns, not rest[1] as it was typed.
    printFolder(common, storage::selectWorkingFolder(handles, rest[1]));
  } else if (rest[0] == "show" && rest.size() == 1) {
    printFolder(common, resolveWorkingFolder(common));
  } else if (rest[0] == "disconnect" && rest.size() == 1) {
    storage::disconnectWorkingFolder(handles);
    // In JSON mode disconnect prints nothing, and only the exit status tells of success.
    if (!common.json) printLine("Working directory disconnected");
  } else {
    throw UsageError{"unknown folder command '" + rest[0] + "'"};
  }
  return kExitSuccess;
}

Verb folderVerb() {
  return makeVerb<Operands>({
      .name = "folder",
      .summary = "Choose, show or forget the working folder",
      .operands = "set DIR | show | disconnect",
      .description = "set DIR makes DIR the working folder (it gets batches/ and config.json) for the CLI and the\n"
                     "desktop app; show prints it; disconnect forgets it and leaves the files alone.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .dashOperands = true,  // a value or a name may start with '-'
      .takeOperands = keepOperands,
      .run = runFolder,
  });
}

}  // namespace quillmark::cli
