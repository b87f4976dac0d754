// quillmark-cli estimate: the pages of some documents and what transcribing them would cost,
// as the New screen shows it before a run.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/flags.hpp"
#include "core/catalogue/price_estimate.hpp"
#include "core/catalogue/remote_models.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/images/file_kind.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/pdf_document.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/app_database.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

#include <unicode/locid.h>

#include <algorithm>
#include <filesystem>

namespace quillmark::cli {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The estimate's arguments. batch stays empty unless --batch or --live is given, so that chooseRun
// can fall back to Settings.
struct EstimateOptions {
  std::vector<std::string> paths;
  std::optional<std::string> provider;
  std::vector<std::string> models;
  std::optional<bool> batch;  // --batch or --live; else the saved run mode
  bool recursive = false;
};

// ICU's default follows LANG; a plain C or POSIX environment groups as English does.
std::string userLocale() {
  const std::string name = icu::Locale::getDefault().getName();
  // The name "c" is matched in lower case, alongside an empty name and any name starting with
  // "en_US_POSIX". All of these become "en".
  return name.empty() || name.starts_with("en_US_POSIX") || name == "c" ? "en" : name;
}

catalogue::DocumentPages countPages(const fs::path& path, images::FileKind kind) {
  // An image counts as a default entry. Only PDFs are opened to count their pages.
  if (kind == images::FileKind::Image) return {};
  try {
    return {.pdf = true, .pageCount = images::getPdfPageCount(path), .countFailed = false};
  } catch (const util::Error& error) {
    printError(error.what());  // names the file
    // An unreadable PDF keeps pdf = true with no count and countFailed set, and it is not dropped
    // from the list.
    return {.pdf = true, .pageCount = std::nullopt, .countFailed = true};
  }
}

void addFile(const fs::path& path, std::vector<catalogue::DocumentPages>& documents) {
  // The kind comes from the file name alone. A name that is not accepted is warned about and
  // skipped.
  const auto kind = images::classifyFileName(path.filename().string());
  if (!kind) {
    printError(images::skippedFileWarning(path.filename().string()));
    return;
  }
  documents.push_back(countPages(path, *kind));
}

// One entry per accepted document; a path that cannot be read is reported and skipped.
std::vector<catalogue::DocumentPages> collectDocuments(const EstimateOptions& options) {
  std::vector<catalogue::DocumentPages> documents;
  for (const std::string& argument : options.paths) {
    std::error_code error;
    // The error_code overloads return false instead of throwing, so an unreadable path falls
    // through to the "no such file or folder" message.
    if (fs::is_directory(argument, error)) {
      const auto scan = images::scanFolder(argument, options.recursive);
      for (const std::string& warning : scan.warnings) printError(warning);
      // Files found in a folder also go through addFile's name check.
      for (const auto& file : scan.files) addFile(file.path, documents);
    } else if (fs::is_regular_file(argument, error)) {
      addFile(argument, documents);
    } else {
      printError(argument + ": no such file or folder");
    }
  }
  return documents;
}

// The provider, models and run mode that the price is computed for.
struct RunChoice {
  std::string provider;
  std::vector<std::string> models;
  bool batch = false;
};

// "anthropic, google": the providers with batch jobs, by name.
std::string batchProviderList() {
  std::vector<std::string> ids;
  for (const state::ProviderInfo& info : state::providerTable()) {
    if (info.batchJobs) ids.emplace_back(info.id);
  }
  // Sorting makes the list independent of the order of the provider table.
  std::sort(ids.begin(), ids.end());
  std::string text;
  // For example, ids {"google", "anthropic"} give "anthropic, google".
  for (const std::string& id : ids) text += (text.empty() ? "" : ", ") + id;
  return text;
}

// The saved settings, with the flags over them. Saved models belong to the saved provider.
RunChoice chooseRun(const EstimateOptions& options) {
  const frontend::AppSettings settings = frontend::loadAppSettings(platform::AppDatabase::shared());
  RunChoice choice;
  // A --provider flag overrides the saved provider. An unknown id in either is a usage error.
  choice.provider = options.provider.value_or(settings.selectedProvider);
  const state::ProviderInfo* info = state::lookupProvider(choice.provider);
  if (!info) throw UsageError{"unknown provider '" + choice.provider + "' (" + state::providerIdList() + ")"};
  choice.models = options.models;
  // The saved models are used only for the saved provider. If the saved provider is X and the
  // command gives --provider Y, Y's primary model from Settings is used instead of X's models.
  if (choice.models.empty() && choice.provider == settings.selectedProvider) choice.models = settings.selectedModels;
  if (choice.models.empty()) {
    const std::string& primary = settings.provider(choice.provider).primaryModel.model;
    // An empty primary model means nothing can be priced, so --model is demanded.
    if (primary.empty()) throw UsageError{"no model chosen for " + choice.provider + ": give --model"};
    choice.models.push_back(primary);
  }
  // An explicit --batch for a provider without batch jobs is an error. A saved batch mode is
  // simply dropped on the next line.
  if (options.batch.value_or(false) && !info->batchJobs) {
    throw UsageError{"--batch is for providers with batch jobs (" + batchProviderList() + ")"};
  }
  // If the provider has batch jobs and no flag is given, the mode follows Settings. --live gives
  // false. If the provider has no batch jobs, the result is always false.
  choice.batch = info->batchJobs && options.batch.value_or(settings.batchMode);
  return choice;
}

// "6 pages × 2 models · ~$0.11", as the Start button's badge reads.
std::string summaryLine(long long pages, std::size_t models, const std::string& badge, const std::string& locale) {
  // Only exactly 1 gives "page". The count is grouped according to the locale.
  std::string line = catalogue::formatCount(pages, locale) + (pages == 1 ? " page" : " pages");
  // The model count is shown only when there are several: one model reads "6 pages · ~$0.11".
  if (models > 1) line += " × " + std::to_string(models) + " models";
  return line + " · " + badge;
}

int runEstimate(const EstimateOptions& options, const CommonOptions& common) {
  const RunChoice run = chooseRun(options);
  const auto documents = collectDocuments(options);
  // Every path skipped or unreadable is an Invalid error, which gives exit status 1.
  if (documents.empty()) throw util::Error(util::ErrorKind::Invalid, "No files to estimate");
  const std::string locale = userLocale();
  const catalogue::ModelIndex catalogue(catalogue::activeModels(platform::AppDatabase::shared()));
  // Only the total page figure from pageTotal is priced.
  const long long pages = catalogue::pageTotal(documents).pages;
  const auto estimate = catalogue::estimatePrice({run.provider, run.models, pages, run.batch, std::nullopt}, catalogue, locale);
  const std::string badge = catalogue::estimateBadge(estimate, locale);
  if (common.json) {
    // dollars is null when the estimate has no dollar figure. The badge and explanation are still
    // printed.
    printJsonLine(Json{{"provider", run.provider}, {"models", run.models}, {"batch", run.batch},
                       {"documents", documents.size()}, {"pages", pages},
                       {"dollars", estimate.dollars ? Json(*estimate.dollars) : Json()},
                       {"estimate", badge}, {"explanation", estimate.explanation},
                       {"unpriced", estimate.unpriced}});
    return kExitSuccess;
  }
  printLine(summaryLine(pages, run.models.size(), badge, locale));
  printLine(estimate.explanation);
  return kExitSuccess;
}

void chooseMode(EstimateOptions& options, bool batch) {
  // The first of --batch or --live sets the mode. Any second one throws, even "--batch --batch".
  if (options.batch) throw UsageError{"--batch and --live exclude each other"};
  options.batch = batch;
}

std::vector<Flag<EstimateOptions>> estimateFlags() {
  return {
      {"--provider", "ID", state::providerIdList(" or ") + "; default: Settings",
       [](EstimateOptions& options, const std::string& value) { options.provider = value; }},
      {"--model", "M",
       "repeat for several: the first is the primary model, each further one\nadds a version of every page; "
       "default: the models chosen in Settings",
       [](EstimateOptions& options, const std::string& value) { options.models.push_back(value); }, "", true},
      {"--batch", "", "price a provider batch job at half price (" + batchProviderList() + ")",
       [](EstimateOptions& options, const std::string&) { chooseMode(options, true); }},
      {"--live", "", "price a live run; default: the run mode in Settings",
       [](EstimateOptions& options, const std::string&) { chooseMode(options, false); }},
      {"--recursive", "", "take the subfolders of a folder too",
       [](EstimateOptions& options, const std::string&) { options.recursive = true; }},
  };
}

}  // namespace

Verb estimateVerb() {
  return makeVerb<EstimateOptions>({
      .name = "estimate",
      .summary = "Count the pages of documents and estimate what transcribing them costs",
      .operands = "PATH...",
      .description = "PATH is a JPEG, PNG or PDF, or a folder of them. A PDF counts its pages; one that\n"
                     "cannot be read counts as one. The provider, models and run mode are the saved ones\n"
                     "unless given. The figure is each model's measured cost per page from the model list.",
      .exitStatus = "Exit status: 0 success, 1 failed (for example no documents), 2 usage error.",
      .flags = estimateFlags(),
      .takeOperands =
          [](EstimateOptions& options, std::vector<std::string> operands) {
            if (operands.empty()) throw UsageError{"estimate needs at least one file or folder"};
            options.paths = std::move(operands);
          },
      .run = runEstimate,
  });
}

}  // namespace quillmark::cli
