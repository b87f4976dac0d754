// quillmark-cli clean: delete completed batches older than some days.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "cli/working_folder_option.hpp"
#include "core/storage/batch_removal.hpp"

#include <charconv>

namespace quillmark::cli {
namespace {

struct CleanOptions {
  // Kept optional so that takeOperands can tell whether --older-than was given at all.
  std::optional<int> days;
};

int runClean(const CleanOptions& options, const CommonOptions& common) {
  // The value is set here because takeOperands throws when --older-than is missing.
  const int deleted = storage::deleteCompletedBatchesOlderThan(resolveWorkingFolder(common), *options.days);
  if (common.json) {
    printJsonLine({{"type", "cleaned"}, {"deleted", deleted}});
  } else {
    printLine("Deleted " + std::to_string(deleted) + " old batches");
  }
  return kExitSuccess;
}

int parseDays(const std::string& text) {
  int days = -1;
  // "7" gives 7. "-3" parses, but days < 0 rejects it. "7d" fails the end check. A value too large
  // for int fails with result_out_of_range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc() || end != text.data() + text.size() || days < 0) {
    throw UsageError{"DAYS must be a whole number of days, 0 or more"};
  }
  return days;
}

}  // namespace

Verb cleanVerb() {
  return makeVerb<CleanOptions>({
      .name = "clean",
      .summary = "Delete completed batches older than DAYS days",
      .description = "Only batches whose every document is complete are deleted; unfinished, failed and\n"
                     "submitted batches stay.",
      .exitStatus = "Exit status: 0 success, 1 failed, 2 usage error.",
      .flags = {{"--older-than", "DAYS", "the age in whole days, 0 or more",
                 [](CleanOptions& options, const std::string& value) { options.days = parseDays(value); }, "", false,
                 true}},
      .workingFolder = true,
      .takeOperands =
          [](CleanOptions& options, std::vector<std::string> operands) {
            // Positional operands are rejected along with a missing --older-than, and both cases
            // give the same message.
            if (!operands.empty() || !options.days) throw UsageError{"clean needs --older-than DAYS"};
          },
      .run = runClean,
  });
}

}  // namespace quillmark::cli
