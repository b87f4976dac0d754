// quillmark-cli folder: choose, show or forget the working folder.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/working_folder.hpp"

namespace quillmark::cli {
namespace {

void printFolder(const VerbArguments& arguments, const std::filesystem::path& folder) {
  if (arguments.common.json) {
    printJsonLine({{"type", "folder"}, {"path", folder.string()}, {"name", folder.filename().string()}});
  } else {
    printLine(folder.string());
  }
}

}  // namespace

int runFolder(const VerbArguments& arguments) {
  const auto& rest = arguments.rest;
  if (rest.empty()) throw UsageError{"folder needs 'set DIR', 'show' or 'disconnect'"};
  storage::HandleStore handles(platform::AppDatabase::shared());
  if (rest[0] == "set") {
    if (rest.size() != 2) throw UsageError{"folder set takes one folder"};
    printFolder(arguments, storage::selectWorkingFolder(handles, rest[1]));
  } else if (rest[0] == "show" && rest.size() == 1) {
    printFolder(arguments, resolveWorkingFolder(arguments.common));
  } else if (rest[0] == "disconnect" && rest.size() == 1) {
    storage::disconnectWorkingFolder(handles);
    if (!arguments.common.json) printLine("Working directory disconnected");
  } else {
    throw UsageError{"unknown folder command '" + rest[0] + "'"};
  }
  return kExitSuccess;
}

}  // namespace quillmark::cli
