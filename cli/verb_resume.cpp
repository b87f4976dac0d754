// quillmark-cli resume: sends what a saved batch is missing, reading its documents again from
// the batch's source folder (or --source DIR).

#include "cli/flags.hpp"
#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/run_output.hpp"
#include "cli/working_folder_option.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/platform/app_database.hpp"
#include "core/processing/resume_matching.hpp"
#include "core/processing/run_session.hpp"
#include "core/state/providers.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/handle_store.hpp"

namespace quillmark::cli {
namespace {

// `resume` carries the batch id and --source, and `provider` carries the provider flags.
// `runResume` copies the first and fills in the provider choice.
struct ResumeOptions {
  frontend::ResumeOverrides resume;
  ProviderFlags provider;
};

// A batch is best resumed with the provider that made it; the settings may name another.
void warnOfAnotherProvider(const std::filesystem::path& workingFolder, const std::string& batchId,
                           const std::string& provider) {
  const auto manifest = storage::readManifest(workingFolder, batchId);
  // No warning is printed when the manifest cannot be read, records no provider, or names the
  // chosen one.
  if (!manifest || manifest->provider.empty() || manifest->provider == provider) return;
  // The warning goes to stderr, and the resume continues with the chosen provider.
  printError("Batch " + batchId + " was made with " + state::providerLabel(manifest->provider) + "; resuming with " +
             state::providerLabel(provider) + ". Use --provider " + manifest->provider +
             " to resume with the provider that made it.");
}

// A batch with nothing outstanding is complete, which is success, not a resume that failed to
// start. Reading it first also reports a damaged batch before any provider is chosen.
bool reportComplete(const std::filesystem::path& workingFolder, const std::string& batchId, bool json) {
  const auto manifest = storage::readManifest(workingFolder, batchId);
  // An unreadable manifest returns false, leaving the resume itself to report the missing or
  // damaged batch.
  if (!manifest) return false;
  const auto pageIds = storage::transcribedPageIds(storage::batchFolder(workingFolder, batchId));
  // Outstanding documents are found by comparing the manifest with the page ids already
  // transcribed in the batch folder.
  if (!processing::outstandingDocuments(*manifest, pageIds).empty()) return false;
  // The notice goes to stderr. Stdout gets the batch id, or the manifest in JSON mode, like a
  // finished run.
  printError("Batch " + batchId + " is complete: every document has its pages; nothing to resume");
  if (json) {
    printJsonLine(*manifest);
  } else {
    printLine(batchId);
  }
  return true;
}

int runResume(const ResumeOptions& options, const CommonOptions& common) {
  // Checked before the interrupt handler is set up and a provider is chosen, so a complete batch
  // needs no API key.
  if (reportComplete(resolveWorkingFolder(common), options.resume.batchId, common.json)) return kExitSuccess;
  const InterruptStop interrupt;
  // Choosing the provider comes first because the warning below compares against the chosen
  // provider.
  const ProviderChoice choice = chooseProvider(options.provider);  // with its key
  warnOfAnotherProvider(resolveWorkingFolder(common), options.resume.batchId, choice.provider);
  // Starts from the parsed overrides, then fills in the key and provider from the choice and the
  // model and base URL from the flags.
  frontend::ResumeOverrides overrides = options.resume;
  overrides.apiKey = choice.apiKey;
  overrides.provider = choice.provider;
  overrides.model = options.provider.model;
  overrides.baseUrl = options.provider.baseUrl;
  // `context.handles` points at this local store, which stays valid only until `runResume`
  // returns. That covers the whole session.
  storage::HandleStore handles(platform::AppDatabase::shared());
  frontend::FrontendContext context;
  context.workingFolder = resolveWorkingFolder(common);
  context.handles = &handles;
  processing::ResumeRequest request =
      frontend::resumeRequest(frontend::loadAppSettings(platform::AppDatabase::shared()), overrides, context);

  RunPrinter printer;
  // The session reports progress to the printer's listener, and `finishRun` turns the session's
  // outcome into the exit status.
  processing::RunSession session(printer.listener());
  session.resumeBatch(std::move(request));
  return finishRun(session, printer, interrupt, common.json);
}

std::vector<Flag<ResumeOptions>> resumeFlags() {
  std::vector<Flag<ResumeOptions>> flags = providerFlags(&ResumeOptions::provider);
  flags.push_back({"--source", "DIR", "the folder of the batch's documents; default: the one remembered for it",
                   [](ResumeOptions& options, const std::string& value) {
                     // Made absolute when the flag is parsed, so a relative DIR is resolved
                     // against the current folder at that moment.
                     options.resume.sourceFolder = std::filesystem::absolute(value);
                   }});
  return flags;
}

}  // namespace

Verb resumeVerb() {
  return makeVerb<ResumeOptions>({
      .name = "resume",
      .summary = "Send the pages a saved batch is still missing",
      .operands = "BATCH_ID",
      .description = "Finds the batch's unfinished and failed documents and the pages missing from its PDFs,\n"
                     "matches them to the files of its source folder (or DIR, searched with subfolders),\n"
                     "sends them with the provider and primary model chosen in Settings (or --provider,\n"
                     "--model), and finalizes the batch again; a batch made with another provider is warned of. A batch that another window or process is running is left alone.",
      .exitStatus = "Exit status: 0 every document completed (also when nothing was left to send), 1 the\n"
                    "resume could not start (no such batch, a damaged one, one running elsewhere), 2 usage\n"
                    "error, 3 the batch finished with failures, 130 cancelled with Ctrl+C.",
      .flags = resumeFlags(),
      .workingFolder = true,
      .takeOperands =
          [](ResumeOptions& options, std::vector<std::string> operands) {
            if (operands.empty()) throw UsageError{"resume needs a batch id"};
            // Exactly one batch id is accepted, and any extra operand is named in the error.
            if (operands.size() > 1) throw UsageError{"unexpected argument '" + operands.back() + "'"};
            options.resume.batchId = operands[0];
          },
      .run = runResume,
  });
}

}  // namespace quillmark::cli
