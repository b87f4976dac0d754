// quillmark-cli transcribe: a live run into the working folder, the same batch on disk the
// desktop app makes. Progress on stderr, the batch id (or with --json the manifest) on stdout.

#include "cli/flags.hpp"
#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/run_output.hpp"
#include "cli/working_folder_option.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/frontend/source_folder.hpp"
#include "core/frontend/test_run.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/queue_file.hpp"
#include "core/jobs/batch_send.hpp"
#include "core/platform/app_database.hpp"
#include "core/processing/run_session.hpp"
#include "core/state/providers.hpp"
#include "core/storage/handle_store.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {
namespace {

// Upper bound passed to wholeNumber for --page-limit.
constexpr int kMostPages = 1'000'000;

// Filled by the flag handlers and takeOperands. requestOf takes it by value, so it can set
// pageLimit for a test run without changing the caller's copy.
struct TranscribeOptions {
  std::vector<std::string> paths;
  ProviderFlags provider;
  frontend::RunOverrides run;
  // testRun and batch are checked against each other and against pageLimit in requestOf, not while
  // the flags are read.
  bool testRun = false;
  bool batch = false;
};

// The files to send, in the order they were taken in, and the source folder chosen for them, if
// any.
struct Queue {
  std::vector<images::QueueFile> files;
  std::optional<std::filesystem::path> sourceFolder;
};

// A folder is taken as the New screen takes one (its files, no subfolders); the batch's source
// folder follows the desktop's rule.
Queue queueOf(const std::vector<std::string>& paths) {
  // Each PATH is made absolute, checked with the non-throwing status call, then taken as a folder
  // or as one file; skipped-file warnings go to stderr, and the files are appended in the order
  // the paths were given.
  Queue queue;
  std::vector<std::filesystem::path> folders;
  for (const std::string& text : paths) {
    const std::filesystem::path path = std::filesystem::absolute(text);
    images::Intake intake;
    // The non-throwing forms: a link loop or an unreadable folder is the user's to hear about by
    // name, not a library's internal error.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing path is not an I/O error here: the status is then not-found, and it falls through
    // to the usage error below.
    if (error && error != std::errc::no_such_file_or_directory) {
      throw util::Error(util::ErrorKind::Io, text + " cannot be read: " + error.message());
    }
    if (std::filesystem::is_directory(status)) {
      intake = images::intakeScannedFiles(images::scanFolder(path, false).files);
      // Only folder operands are collected for sourceFolderOf; a single file contributes only
      // through queue.files.
      folders.push_back(path);
    } else if (std::filesystem::is_regular_file(status)) {
      intake = images::intakeFiles({path});
    } else {
      // Anything that is neither a folder nor a regular file, a missing path included, is a usage
      // error (exit 2) naming the text as typed.
      throw UsageError{"no such file or folder: " + text};
    }
    for (const std::string& skipped : intake.skipped) printError(images::skippedFileWarning(skipped));
    queue.files.insert(queue.files.end(), intake.files.begin(), intake.files.end());
  }
  // sourceFolderOf gets both the folder operands and every queued file, so files that share a
  // folder can also yield a source folder.
  queue.sourceFolder = frontend::sourceFolderOf(folders, queue.files);
  return queue;
}

// The order matters: test-run conflicts are reported first, the provider is chosen before any path
// is scanned, and only then are the overrides filled in and combined with the saved settings by
// liveRunRequest.
processing::LiveRunRequest requestOf(TranscribeOptions options, const CommonOptions& common) {
  if (options.testRun) {
    if (options.run.pageLimit) throw UsageError{"--test-run and --page-limit cannot be combined"};
    if (options.batch) throw UsageError{"a test run is always live: --test-run and --batch cannot be combined"};
    // A test run is simply a page limit of kTestRunPages, which is why it cannot be combined with
    // an explicit --page-limit.
    options.run.pageLimit = frontend::kTestRunPages;
  }
  const ProviderChoice choice = chooseProvider(options.provider);
  Queue queue = queueOf(options.paths);
  options.run.provider = choice.provider;
  options.run.apiKey = choice.apiKey;
  options.run.baseUrl = choice.baseUrl;
  options.run.sourceFolder = queue.sourceFolder;
  frontend::FrontendContext context;
  // resolveWorkingFolder throws when no folder is given or remembered, so the request fails before
  // any settings are loaded.
  context.workingFolder = resolveWorkingFolder(common);
  const frontend::AppSettings settings = frontend::loadAppSettings(platform::AppDatabase::shared());
  return frontend::liveRunRequest(settings, options.run, std::move(queue.files), context);
}

// A batch send ends once its jobs are at the provider: 0 when the batch was submitted, 1 when
// nothing was sent, 130 after Ctrl+C.
int finishBatchSend(processing::RunSession& session, RunPrinter& printer, const InterruptStop& interrupt) {
  {
    // The callback lives only inside these braces: while wait blocks, Ctrl+C cancels the session,
    // and leaving the block unregisters it before printer.finish runs. If the token is already
    // stopped, the callback runs at once.
    std::stop_callback onInterrupt(interrupt.token(), [&session] { session.cancel(); });
    session.wait();
  }
  printer.finish();
  // The batch is read after the wait; a set currentBatch means the jobs were submitted, and its id
  // goes to stdout.
  const std::optional<storage::BatchManifest> batch = session.state().currentBatch;
  if (batch) printLine(batch->id);
  // Cancellation wins over success: if Ctrl+C arrives after the batch was submitted, the id is
  // still printed but the exit status is 130.
  if (interrupt.interrupted()) return kExitCancelled;
  return batch ? kExitSuccess : kExitFailed;
}

int runTranscribe(const TranscribeOptions& options, const CommonOptions& common) {
  // Before any thread starts, so every thread of the run inherits the blocked SIGINT.
  const InterruptStop interrupt;
  processing::LiveRunRequest request = requestOf(options, common);
  storage::HandleStore handles(platform::AppDatabase::shared());
  // The request holds only the address of handles; the session is declared after it, so the
  // session is destroyed first.
  request.services.handles = &handles;  // the source folder is remembered for resume
  RunPrinter printer;
  processing::RunSession session(printer.listener());
  // --batch goes through startBatchSend and ends when the jobs reach the provider; otherwise a
  // live run is started and finishRun waits for it and prints the outcome.
  if (options.batch) {
    jobs::startBatchSend(session, std::move(request));
    return finishBatchSend(session, printer, interrupt);
  }
  session.startRun(std::move(request));
  return finishRun(session, printer, interrupt, common.json);
}

// The providers whose batch service --batch can use, as the provider table says.
std::string batchServiceProviders() {
  // The ids of providers marked batchJobs, in table order and joined by ", "; an empty string when
  // none are marked.
  std::string ids;
  for (const state::ProviderInfo& provider : state::providerTable()) {
    if (!provider.batchJobs) continue;
    if (!ids.empty()) ids += ", ";
    ids += provider.id;
  }
  return ids;
}

std::vector<Flag<TranscribeOptions>> transcribeFlags() {
  using Options = TranscribeOptions;
  std::vector<Flag<Options>> flags = providerFlags(&Options::provider, false);
  // --model goes in second place, right after the first provider flag; its handler appends, so
  // each repeat adds one more model.
  flags.insert(flags.begin() + 1,
               {"--model", "M", "repeat for several: the first transcribes, the others make\nversions of every page; default: the models chosen in Settings",
                [](Options& options, const std::string& value) { options.run.models.push_back(value); }, "", true});
  const std::vector<Flag<Options>> own = {
      {"--workers", "N", "requests at once, 1 to 5; default: Settings",
       [](Options& options, const std::string& value) {
         // A value outside 1 to processing::kMaxThreadCount is rejected by wholeNumber.
         options.run.workers = wholeNumber("--workers", value, 1, processing::kMaxThreadCount);
       }},
      {"--name", "NAME", "the batch's name; default: the date and time",
       [](Options& options, const std::string& value) { options.run.name = value; }},
      {"--test-run", "",
       "the desktop's test run: the first " + std::to_string(frontend::kTestRunPages) +
           " pages, named \"Test run (" + std::to_string(frontend::kTestRunPages) + " pages)\"",
       [](Options& options, const std::string&) { options.testRun = true; }},
      {"--page-limit", "N",
       "a test run of the first N pages, named \"Test run (N pages)\"; the batch\nholds just the documents those pages come from",
       [](Options& options, const std::string& value) {
         // Accepted range is 1 to kMostPages; combining this with --test-run is rejected later, in
         // requestOf.
         options.run.pageLimit = wholeNumber("--page-limit", value, 1, kMostPages);
       }},
      {"--line-positions", "", "record where each line is on the page",
       [](Options& options, const std::string&) { options.run.linePositions = true; }},
      {"--batch", "",
       "send every page to the provider's batch service (" + batchServiceProviders() +
           ") at\nabout half the price; prints the batch id once the jobs are sent, and\n`jobs poll` collects the results",
       [](Options& options, const std::string&) { options.batch = true; }},
  };
  // The verb's own flags follow the provider flags.
  flags.insert(flags.end(), own.begin(), own.end());
  return flags;
}

}  // namespace

Verb transcribeVerb() {
  return makeVerb<TranscribeOptions>({
      .name = "transcribe",
      .summary = "Transcribe images, PDFs and folders into a new batch",
      .operands = "PATH...",
      .description = "Runs a batch as the desktop app's Start button does: each PATH (a JPEG or PNG image, a\n"
                     "PDF, or a folder whose files are taken without subfolders) is cut into pages, the\n"
                     "pages are sent to the provider by N workers, and every finished page is saved in the\n"
                     "working folder at once. A folder, or files that share one, is remembered as the\n"
                     "batch's source folder for resume.",
      .notes = "On a terminal a progress bar is drawn on stderr, otherwise every log line with its\n"
               "level. At the end the batch id is printed (--json: the finalized manifest). Ctrl+C\n"
               "cancels as the Cancel button does; finished pages stay saved.\n"
               "The key comes from QUILLMARK_API_KEY when set, else from the credential store.",
      .exitStatus = "Exit status: 0 every document completed (--batch: the jobs were sent), 1 the run could\n"
                    "not start, 2 usage error, 3 the batch finished with failures, 130 cancelled with Ctrl+C.",
      .flags = transcribeFlags(),
      .workingFolder = true,
      .takeOperands =
          [](TranscribeOptions& options, std::vector<std::string> operands) {
            // Every operand is kept as a path; whether each one exists is checked later, in
            // queueOf.
            if (operands.empty()) throw UsageError{"transcribe needs at least one image, PDF or folder"};
            options.paths = std::move(operands);
          },
      .run = runTranscribe,
  });
}

}  // namespace quillmark::cli
