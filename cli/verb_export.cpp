// quillmark-cli export: one saved batch as a file in one of the export formats.

#include "cli/interrupt.hpp"
#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/platform/app_database.hpp"
#include "core/results/generate_output.hpp"
#include "core/results/page_xml_export.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/batch_list.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"
#include "core/util/error.hpp"

#include <filesystem>
#include <optional>

namespace quillmark::cli {
namespace {

namespace fs = std::filesystem;

struct ExportOptions {
  std::string batchId;
  results::ExportFormat format = results::ExportFormat::Pdf;
  fs::path out = ".";
  bool versions = false;
  std::optional<fs::path> source;
};

ExportOptions parseOptions(const std::vector<std::string>& rest) {
  ExportOptions options;
  std::optional<std::string> format;
  for (size_t i = 0; i < rest.size(); ++i) {
    const std::string& argument = rest[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= rest.size()) throw UsageError{argument + " needs a value"};
      return rest[++i];
    };
    if (argument == "--format") {
      format = value();
    } else if (argument == "--out") {
      options.out = value();
    } else if (argument == "--source") {
      options.source = value();
    } else if (argument == "--versions") {
      options.versions = true;
    } else if (argument.starts_with("-")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else if (!options.batchId.empty()) {
      throw UsageError{"export takes one batch"};
    } else {
      options.batchId = argument;
    }
  }
  if (options.batchId.empty()) throw UsageError{"export needs a batch id"};
  if (!format) throw UsageError{"export needs --format FORMAT"};
  try {
    options.format = results::parseExportFormat(*format);
  } catch (const util::Error& error) {
    throw UsageError{error.what()};
  }
  return options;
}

// The folder named on the command line, else the one remembered for the batch.
std::optional<fs::path> sourceFolder(const ExportOptions& options) {
  if (options.source) {
    std::error_code error;
    if (!fs::is_directory(*options.source, error)) {
      throw util::Error(util::ErrorKind::Invalid, options.source->string() + " is not a folder");
    }
    return options.source;
  }
  storage::HandleStore handles(platform::AppDatabase::shared());
  return storage::getSourceFolder(handles, options.batchId);
}

results::ExportRequest buildRequest(const ExportOptions& options, const fs::path& workingFolder) {
  auto batch = storage::loadBatch(workingFolder, options.batchId);
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Batch " + options.batchId + " not found");
  results::ExportRequest request;
  request.format = options.format;
  request.batchName = batch->manifest.name;
  request.records = std::move(batch->transcriptions);
  const auto settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  request.settings = results::exportSettingsFrom(settings.value("exports", nlohmann::ordered_json::object()));
  request.sourceFolder = sourceFolder(options);
  if (options.versions) {
    request.versions =
        results::loadExportVersions(storage::batchFolder(workingFolder, options.batchId), request.records);
  }
  return request;
}

void report(const results::ExportResult& result, bool json) {
  if (json) {
    nlohmann::ordered_json line{{"type", "export"}, {"leftOut", result.leftOut}};
    line["path"] = result.path ? nlohmann::ordered_json(result.path->string()) : nlohmann::ordered_json();
    printJsonLine(line);
  } else if (result.path) {
    printLine(result.path->string());
  }
}

}  // namespace

int runExport(const VerbArguments& arguments) {
  const InterruptStop interrupt;
  const ExportOptions options = parseOptions(arguments.rest);
  const results::ExportRequest request = buildRequest(options, resolveWorkingFolder(arguments.common));
  if (request.format == results::ExportFormat::PdfWithImages && !request.sourceFolder) {
    printError("no source folder is known for this batch (--source DIR): the pages show their thumbnails");
  }
  results::ExportResult result;
  try {
    result = results::generateOutput(request, options.out, interrupt.token());
  } catch (const util::CancelledError&) {
    return kExitCancelled;
  }
  report(result, arguments.common.json);
  if (const auto message = results::pageXmlLeftOutMessage(result.leftOut, request.records.size())) {
    printError(*message);
  }
  return result.path ? kExitSuccess : kExitFailed;
}

Verb exportVerb() {
  return {.name = "export",
          .synopsis = "BATCH_ID --format FORMAT [--out DIR] [--versions] [--source DIR] [--working-folder DIR] [--json]",
          .summary = "Export a saved batch as PDF, CSV, text or PAGE XML",
          .help = "FORMAT is pdf-with-images, pdf, txt-zip, txt, csv or page-xml. The file is written into\n"
                  "DIR (default: the current folder) as \"{batch name} - {YYYY-MM-DD_HH-mm}.{ext}\" and its\n"
                  "path printed. --versions adds every saved version of each page. --source names the\n"
                  "folder of the original images (default: the one remembered for the batch): PDF with\n"
                  "images uses the thumbnails without it, and PAGE XML needs it for the page sizes; pages\n"
                  "whose image is not there are left out and listed on stderr. Page size, font size and\n"
                  "font family come from the export settings.\n\n"
                  "Exit status: 0 success, 1 failed or nothing exported, 2 usage error, 130 cancelled.",
          .run = runExport};
}

}  // namespace quillmark::cli
