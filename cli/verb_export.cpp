// quillmark-cli export: one saved batch as a file in one of the export formats.

#include "cli/flags.hpp"
#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/working_folder_option.hpp"
#include "core/frontend/export_request.hpp"
#include "core/platform/app_database.hpp"
#include "core/results/page_xml_export.hpp"
#include "core/storage/batch_check.hpp"
#include "core/storage/handle_store.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

struct ExportOptions {
  std::string batchId;
  std::optional<results::ExportFormat> format;
  fs::path out = ".";
  bool versions = false;
  std::optional<fs::path> source;
};

// The flags are overrides on top of the loaded app settings. The context points at a local
// HandleStore, so exportRequest has to finish with it before this function returns.
results::ExportRequest buildRequest(const ExportOptions& options, const fs::path& workingFolder) {
  frontend::ExportOverrides overrides;
  overrides.batchId = options.batchId;
  overrides.format = *options.format;
  overrides.versions = options.versions;
  overrides.sourceFolder = options.source;
  storage::HandleStore handles(platform::AppDatabase::shared());
  frontend::FrontendContext context;
  context.workingFolder = workingFolder;
  context.handles = &handles;
  return frontend::exportRequest(frontend::loadAppSettings(platform::AppDatabase::shared()), overrides, context);
}

void report(const results::ExportResult& result, bool json) {
  if (json) {
    // path is null when nothing was written. In plain mode, nothing is printed on stdout in that
    // case.
    nlohmann::ordered_json line{{"type", "export"}, {"leftOut", result.leftOut}};
    line["path"] = result.path ? nlohmann::ordered_json(result.path->string()) : nlohmann::ordered_json();
    printJsonLine(line);
  } else if (result.path) {
    printLine(result.path->string());
  }
}

// An export of a damaged batch goes ahead with what its page records hold; the user is told.
void warnIfDamaged(const fs::path& workingFolder, const std::string& batchId) {
  const auto check = storage::checkBatch(workingFolder, batchId);
  // No warning is given when there is no check result, when the batch is undamaged, or when its
  // only damage is LinkToAnother.
  if (!check || check->damage == storage::BatchDamage::None || check->damage == storage::BatchDamage::LinkToAnother) {
    return;
  }
  printError("Batch " + batchId + " is damaged: " + check->reason + "; exporting the pages its records hold");
}

int runExport(const ExportOptions& options, const CommonOptions& common) {
  // Lives for the whole run. Its token lets generateOutput stop when interrupted.
  const InterruptStop interrupt;
  warnIfDamaged(resolveWorkingFolder(common), options.batchId);
  const results::ExportRequest request = buildRequest(options, resolveWorkingFolder(common));
  // Only a warning: the export goes ahead without the source images.
  if (request.format == results::ExportFormat::PdfWithImages && !request.sourceFolder) {
    printError("no source folder is known for this batch (--source DIR): the pages show their thumbnails");
  }
  const results::ExportResult result = results::generateOutput(request, options.out, interrupt.token());
  report(result, common.json);
  // The left-out message is judged against the number of records. It is printed after the result
  // line.
  if (const auto message = results::pageXmlLeftOutMessage(result.leftOut, request.records.size())) {
    printError(*message);
  }
  // No path means failure, even when no exception was thrown.
  return result.path ? kExitSuccess : kExitFailed;
}

std::vector<Flag<ExportOptions>> exportFlags() {
  return {
      {"--format", "FORMAT", "pdf-with-images, pdf, txt-zip, txt, csv or page-xml",
       [](ExportOptions& options, const std::string& value) {
         try {
           options.format = results::parseExportFormat(value);
         } catch (const util::Error& error) {
           // A bad format is turned into a usage error, so it ends with the usage status rather
           // than as a failed run.
           throw UsageError{error.what()};
         }
       },
       "", false, true},
      {"--out", "DIR", "the folder the file is written into; default: the current folder",
       [](ExportOptions& options, const std::string& value) { options.out = value; }},
      {"--versions", "", "add every saved version of each page",
       [](ExportOptions& options, const std::string&) { options.versions = true; }},
      {"--source", "DIR", "the folder of the original images; default: the one remembered\nfor the batch",
       [](ExportOptions& options, const std::string& value) { options.source = value; }},
  };
}

}  // namespace

Verb exportVerb() {
  return makeVerb<ExportOptions>({
      .name = "export",
      .summary = "Export a saved batch as PDF, CSV, text or PAGE XML",
      .operands = "BATCH_ID",
      .description = "The file is written into DIR as \"{batch name} - {YYYY-MM-DD_HH-mm}.{ext}\" and its\n"
                     "path printed. PDF with images uses the thumbnails without the original images,\n"
                     "and PAGE XML needs them for the page sizes; pages whose image is not there are\n"
                     "left out and listed on stderr. Page size, font size and font family come from the\n"
                     "export settings.",
      .exitStatus = "Exit status: 0 success, 1 failed or nothing exported, 2 usage error, 130 cancelled.",
      .flags = exportFlags(),
      .workingFolder = true,
      .takeOperands =
          [](ExportOptions& options, std::vector<std::string> operands) {
            if (operands.empty()) throw UsageError{"export needs a batch id"};
            if (operands.size() > 1) throw UsageError{"export takes one batch"};
            // --format is required, and it is checked here because flags have been applied by the
            // time operands are taken.
            if (!options.format) throw UsageError{"export needs --format FORMAT"};
            options.batchId = operands[0];
          },
      .run = runExport,
  });
}

}  // namespace quillmark::cli
