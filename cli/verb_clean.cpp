// quillmark-cli clean: delete completed batches older than some days.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_removal.hpp"

#include <charconv>

namespace quillmark::cli {
namespace {

int parseDays(const std::vector<std::string>& rest) {
  if (rest.size() != 2 || rest[0] != "--older-than") throw UsageError{"clean needs --older-than DAYS"};
  int days = -1;
  const std::string& text = rest[1];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc() || end != text.data() + text.size() || days < 0) {
    throw UsageError{"DAYS must be a whole number of days, 0 or more"};
  }
  return days;
}

}  // namespace

int runClean(const VerbArguments& arguments) {
  const int days = parseDays(arguments.rest);
  const int deleted = storage::deleteCompletedBatchesOlderThan(resolveWorkingFolder(arguments.common), days);
  if (arguments.common.json) {
    printJsonLine({{"type", "cleaned"}, {"deleted", deleted}});
  } else {
    printLine("Deleted " + std::to_string(deleted) + " old batches");
  }
  return kExitSuccess;
}

}  // namespace quillmark::cli
