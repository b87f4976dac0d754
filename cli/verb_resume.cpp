// quillmark-cli resume: sends what a saved batch is missing, reading its documents again from
// the batch's source folder (or --source DIR).

#include "cli/interrupt.hpp"
#include "cli/provider_choice.hpp"
#include "cli/run_output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/platform/app_database.hpp"
#include "core/processing/provider_setup.hpp"
#include "core/processing/run_session.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/handle_store.hpp"

namespace quillmark::cli {
namespace {

int runResume(const VerbArguments& arguments) {
  const InterruptStop interrupt;
  std::vector<std::string> rest = arguments.rest;
  const auto source = takeOption(rest, "--source");
  if (rest.size() != 1 || rest[0].starts_with("--")) {
    throw UsageError{rest.empty() ? "resume needs a batch id" : "unexpected argument '" + rest.back() + "'"};
  }
  std::vector<std::string> none;
  const ProviderChoice choice = chooseProvider(none);  // the selected provider, with its key
  const nlohmann::ordered_json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();

  processing::ResumeRequest request;
  request.workingFolder = resolveWorkingFolder(arguments.common);
  request.batchId = rest[0];
  if (source) request.sourceFolder = std::filesystem::absolute(*source);
  request.provider = processing::runProviderFromSettings(settings, choice.provider, {}, choice.apiKey);
  request.provider.models.clear();  // a resume uses the configured primary model alone
  request.threadCount = processing::clampThreadCount(settings.value("threadCount", 2));
  request.linePositions = settings.value("linePositions", false);
  storage::HandleStore handles(platform::AppDatabase::shared());
  request.services.handles = &handles;

  RunPrinter printer;
  processing::RunSession session(printer.listener());
  session.resumeBatch(std::move(request));
  return finishRun(session, printer, interrupt, arguments.common.json);
}

}  // namespace

Verb resumeVerb() {
  return {.name = "resume",
          .synopsis = "BATCH_ID [--source DIR] [--working-folder DIR] [--json]",
          .summary = "Send the pages a saved batch is still missing",
          .help = "Finds the batch's unfinished and failed documents and the pages missing from its PDFs,\n"
                  "matches them to the files of its source folder (or DIR, searched with subfolders),\n"
                  "sends them with the provider and primary model chosen in Settings, and finalizes\n"
                  "the batch again. A batch that another window or process is running is left alone.\n\n"
                  "Exit status: 0 every document completed, 1 the resume could not start, 2 usage\n"
                  "error, 3 the batch finished with failures, 130 cancelled with Ctrl+C.",
          .run = runResume};
}

}  // namespace quillmark::cli
