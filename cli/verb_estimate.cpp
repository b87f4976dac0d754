// quillmark-cli estimate: the pages of some documents and what transcribing them would cost,
// as the New screen shows it before a run.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/verb.hpp"
#include "core/engine/price_estimate.hpp"
#include "core/engine/remote_models.hpp"
#include "core/images/file_kind.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/pdf_document.hpp"
#include "core/images/queue_file.hpp"
#include "core/platform/app_database.hpp"
#include "core/state/providers.hpp"
#include "core/state/settings_store.hpp"
#include "core/util/error.hpp"

#include <unicode/locid.h>

#include <algorithm>
#include <filesystem>

namespace quillmark::cli {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

struct EstimateOptions {
  std::vector<std::string> paths;
  std::optional<std::string> provider;
  std::vector<std::string> models;
  std::optional<bool> batch;  // --batch or --live; else the saved run mode
  bool recursive = false;
};

EstimateOptions parseOptions(std::vector<std::string> rest) {
  EstimateOptions options;
  options.provider = takeOption(rest, "--provider");
  while (auto model = takeOption(rest, "--model")) options.models.push_back(*model);
  for (const std::string& argument : rest) {
    if (argument == "--batch" || argument == "--live") {
      if (options.batch) throw UsageError{"--batch and --live exclude each other"};
      options.batch = argument == "--batch";
    } else if (argument == "--recursive") {
      options.recursive = true;
    } else if (argument.starts_with("--")) {
      throw UsageError{"unknown option '" + argument + "'"};
    } else {
      options.paths.push_back(argument);
    }
  }
  if (options.paths.empty()) throw UsageError{"estimate needs at least one file or folder"};
  return options;
}

// ICU's default follows LANG; a plain C or POSIX environment groups as English does.
std::string userLocale() {
  const std::string name = icu::Locale::getDefault().getName();
  return name.empty() || name.starts_with("en_US_POSIX") || name == "c" ? "en" : name;
}

engine::DocumentPages countPages(const fs::path& path, images::FileKind kind) {
  if (kind == images::FileKind::Image) return {};
  try {
    return {.pdf = true, .pageCount = images::getPdfPageCount(path), .countFailed = false};
  } catch (const util::Error& error) {
    printError(error.what());  // names the file
    return {.pdf = true, .pageCount = std::nullopt, .countFailed = true};
  }
}

void addFile(const fs::path& path, std::vector<engine::DocumentPages>& documents) {
  const auto kind = images::classifyFileName(path.filename().string());
  if (!kind) {
    printError(images::skippedFileWarning(path.filename().string()));
    return;
  }
  documents.push_back(countPages(path, *kind));
}

// One entry per accepted document; a path that cannot be read is reported and skipped.
std::vector<engine::DocumentPages> collectDocuments(const EstimateOptions& options) {
  std::vector<engine::DocumentPages> documents;
  for (const std::string& argument : options.paths) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      const auto scan = images::scanFolder(argument, options.recursive);
      for (const std::string& warning : scan.warnings) printError(warning);
      for (const auto& file : scan.files) addFile(file.path, documents);
    } else if (fs::is_regular_file(argument, error)) {
      addFile(argument, documents);
    } else {
      printError(argument + ": no such file or folder");
    }
  }
  return documents;
}

struct RunChoice {
  std::string provider;
  std::vector<std::string> models;
  bool batch = false;
};

std::string textField(const Json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<std::string>() : "";
}

// The saved settings, with the flags over them. Saved models belong to the saved provider.
RunChoice chooseRun(const EstimateOptions& options) {
  const Json settings = state::SettingsStore(platform::AppDatabase::shared()).settings();
  RunChoice choice;
  const std::string savedProvider = textField(settings, "selectedProvider");
  choice.provider = options.provider.value_or(savedProvider);
  if (!state::isProviderId(choice.provider)) {
    throw UsageError{"unknown provider '" + choice.provider + "' (openrouter, google, openai, anthropic, local)"};
  }
  choice.models = options.models;
  if (choice.models.empty() && choice.provider == savedProvider) {
    for (const Json& model : settings.value("selectedModels", Json::array())) {
      if (model.is_string()) choice.models.push_back(model.get<std::string>());
    }
  }
  if (choice.models.empty()) {
    const Json record = settings.value("providers", Json::object()).value(choice.provider, Json::object());
    const std::string primary = textField(record.value("primaryModel", Json::object()), "model");
    if (primary.empty()) throw UsageError{"no model chosen for " + choice.provider + ": give --model"};
    choice.models.push_back(primary);
  }
  const bool batchCapable = engine::isBatchCapableProvider(choice.provider);
  if (options.batch.value_or(false) && !batchCapable) {
    throw UsageError{"--batch is for providers with batch jobs (anthropic, google)"};
  }
  choice.batch = batchCapable && options.batch.value_or(textField(settings, "runMode") == "batch");
  return choice;
}

// "6 pages × 2 models · ~$0.11", as the Start button's badge reads.
std::string summaryLine(long long pages, std::size_t models, const std::string& badge, const std::string& locale) {
  std::string line = engine::formatCount(pages, locale) + (pages == 1 ? " page" : " pages");
  if (models > 1) line += " × " + std::to_string(models) + " models";
  return line + " · " + badge;
}

int runEstimate(const VerbArguments& arguments) {
  const EstimateOptions options = parseOptions(arguments.rest);
  const RunChoice run = chooseRun(options);
  const auto documents = collectDocuments(options);
  if (documents.empty()) throw util::Error(util::ErrorKind::Invalid, "No files to estimate");
  const std::string locale = userLocale();
  const engine::ModelIndex catalogue(engine::activeModels(platform::AppDatabase::shared()));
  const long long pages = engine::pageTotal(documents).pages;
  const auto estimate = engine::estimatePrice({run.provider, run.models, pages, run.batch, std::nullopt}, catalogue, locale);
  const std::string badge = engine::estimateBadge(estimate, locale);
  if (arguments.common.json) {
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

}  // namespace

Verb estimateVerb() {
  return {.name = "estimate",
          .synopsis = "PATH... [--provider ID] [--model M]... [--batch | --live] [--recursive] [--json]",
          .summary = "Count the pages of documents and estimate what transcribing them costs",
          .help = "PATH is a JPEG, PNG or PDF, or a folder of them (--recursive takes its\n"
                  "subfolders too). A PDF counts its pages; one that cannot be read counts as one.\n"
                  "The provider, models and run mode are the saved ones unless given: --model may\n"
                  "be repeated (the first is the primary model, each further one adds a version of\n"
                  "every page). --batch prices a provider batch job at half price (anthropic,\n"
                  "google). The figure is each model's measured cost per page from the model list.\n\n"
                  "Exit status: 0 success, 1 failed (for example no documents), 2 usage error.",
          .run = runEstimate};
}

}  // namespace quillmark::cli
