// quillmark-cli transcribe: a live run into the working folder, the same batch on disk the
// desktop app makes. Progress on stderr, the batch id (or with --json the manifest) on stdout.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/run_output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/app_database.hpp"
#include "core/processing/provider_setup.hpp"
#include "core/processing/run_session.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/handle_store.hpp"

#include <algorithm>
#include <set>

namespace quillmark::cli {
namespace {

int positiveNumber(const std::string& flag, const std::string& value, int most) {
  try {
    std::size_t used = 0;
    const int number = std::stoi(value, &used);
    if (used == value.size() && number >= 1 && number <= most) return number;
  } catch (const std::exception&) {
  }
  throw UsageError{flag + " needs a whole number from 1 to " + std::to_string(most) + ", got '" + value + "'"};
}

std::vector<std::string> takeAll(std::vector<std::string>& arguments, const std::string& flag) {
  std::vector<std::string> values;
  while (auto value = takeOption(arguments, flag)) values.push_back(*value);
  return values;
}

bool takeFlag(std::vector<std::string>& arguments, const std::string& flag) {
  const auto found = std::find(arguments.begin(), arguments.end(), flag);
  if (found == arguments.end()) return false;
  arguments.erase(found);
  return true;
}

struct Queue {
  std::vector<images::QueueFile> files;
  std::optional<std::filesystem::path> sourceFolder;
};

// A folder is taken as the New screen takes one (its files, no subfolders) and becomes the
// batch's source folder; files picked one by one give theirs when they share one folder.
Queue queueOf(const std::vector<std::string>& paths) {
  Queue queue;
  std::set<std::filesystem::path> folders;
  for (const std::string& text : paths) {
    const std::filesystem::path path = std::filesystem::absolute(text);
    images::Intake intake;
    if (std::filesystem::is_directory(path)) {
      intake = images::intakeScannedFiles(images::scanFolder(path, false).files);
      folders.insert(path);
    } else if (std::filesystem::is_regular_file(path)) {
      intake = images::intakeFiles({path});
      folders.insert(path.parent_path());
    } else {
      throw UsageError{"no such file or folder: " + text};
    }
    for (const std::string& skipped : intake.skipped) printError(images::skippedFileWarning(skipped));
    queue.files.insert(queue.files.end(), intake.files.begin(), intake.files.end());
  }
  if (folders.size() == 1) queue.sourceFolder = *folders.begin();
  return queue;
}

processing::LiveRunRequest requestOf(const VerbArguments& arguments, std::vector<std::string> rest) {
  const std::vector<std::string> models = takeAll(rest, "--model");
  const auto workers = takeOption(rest, "--workers");
  const auto name = takeOption(rest, "--name");
  const auto pageLimit = takeOption(rest, "--page-limit");
  const bool linePositions = takeFlag(rest, "--line-positions");
  ProviderChoice choice = chooseProvider(rest);
  for (const std::string& argument : rest) {
    if (argument.starts_with("--")) throw UsageError{"unknown option '" + argument + "'"};
  }
  if (rest.empty()) throw UsageError{"transcribe needs at least one image, PDF or folder"};

  Queue queue = queueOf(rest);
  const nlohmann::ordered_json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  processing::LiveRunRequest request;
  request.provider = processing::runProviderFromSettings(settings, choice.provider, models, choice.apiKey);
  if (!choice.baseUrl.empty()) request.provider.settings.baseUrl = choice.baseUrl;
  request.workingFolder = resolveWorkingFolder(arguments.common);
  request.threadCount = workers ? positiveNumber("--workers", *workers, processing::kMaxThreadCount)
                                : processing::clampThreadCount(settings.value("threadCount", 2));
  request.name = name;
  if (pageLimit) request.pageLimit = positiveNumber("--page-limit", *pageLimit, 1'000'000);
  request.linePositions = linePositions || settings.value("linePositions", false);
  request.queue = std::move(queue.files);
  request.pendingSourceFolder = queue.sourceFolder;
  return request;
}

int runTranscribe(const VerbArguments& arguments) {
  // Before any thread starts, so every thread of the run inherits the blocked SIGINT.
  const InterruptStop interrupt;
  processing::LiveRunRequest request = requestOf(arguments, arguments.rest);
  storage::HandleStore handles(platform::AppDatabase::shared());
  request.services.handles = &handles;
  RunPrinter printer;
  processing::RunSession session(printer.listener());
  session.startRun(std::move(request));
  return finishRun(session, printer, interrupt, arguments.common.json);
}

}  // namespace

Verb transcribeVerb() {
  return {.name = "transcribe",
          .synopsis = "PATH... [--provider ID] [--model M]... [--workers N] [--name NAME] [--page-limit N] "
                      "[--line-positions] [--working-folder DIR] [--json]",
          .summary = "Transcribe images, PDFs and folders into a new batch",
          .help = "Runs a batch as the desktop app's Start button does: each PATH (a JPEG or PNG image, a\n"
                  "PDF, or a folder whose files are taken without subfolders) is cut into pages, the\n"
                  "pages are sent to the provider by N workers, and every finished page is saved in the\n"
                  "working folder at once. A folder, or files that share one, is remembered as the\n"
                  "batch's source folder for resume.\n\n"
                  "  --provider ID       openrouter, google, openai, anthropic or local; default: Settings\n"
                  "  --model M           repeat for several: the first transcribes, the others make\n"
                  "                      versions of every page; default: the models chosen in Settings\n"
                  "  --workers N         requests at once, 1 to 5; default: Settings\n"
                  "  --name NAME         the batch's name; default: the date and time\n"
                  "  --page-limit N      a test run of the first N pages, named \"Test run (N pages)\"\n"
                  "  --line-positions    record where each line is on the page\n\n"
                  "On a terminal a progress bar is drawn on stderr, otherwise every log line with its\n"
                  "level. At the end the batch id is printed (--json: the finalized manifest). Ctrl+C\n"
                  "cancels as the Cancel button does; finished pages stay saved.\n"
                  "The key comes from QUILLMARK_API_KEY when set, else from the credential store.\n\n"
                  "Exit status: 0 every document completed, 1 the run could not start, 2 usage error,\n"
                  "3 the batch finished with failures, 130 cancelled with Ctrl+C.",
          .run = runTranscribe};
}

}  // namespace quillmark::cli
