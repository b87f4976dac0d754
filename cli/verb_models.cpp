// quillmark-cli models: the models the pickers offer, with value, score and prices, and
// `models refresh`, one check of the maintained list on the configuration endpoint.

#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/flags.hpp"
#include "core/catalogue/picker_models.hpp"
#include "core/catalogue/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/http_client.hpp"
#include "core/state/providers.hpp"

#include <algorithm>
#include <cstdio>

namespace quillmark::cli {
namespace {

using catalogue::PickerModel;

// Two decimals, or "-" as the pickers show a missing figure.
std::string figure(const std::optional<double>& value) {
  // A missing figure prints as "-", the same mark the pickers show.
  if (!value) return "-";
  char text[32];
  // Two decimals, rounded by printf: a value of 7.456 prints as "7.46".
  std::snprintf(text, sizeof text, "%.2f", *value);
  return text;
}

// A price of exactly 0 per million tokens reads "Free". Any other price gets "$" and two decimals,
// so 0.15 prints as "$0.15".
std::string price(double perMillion) {
  if (perMillion == 0) return "Free";
  std::string text = "$";
  return text.append(figure(perMillion));
}

// Six decimals keep a cost below one cent readable. 0.000425 prints as "$0.000425", where two
// decimals would show "$0.00".
std::string perPage(const std::optional<double>& cost) {
  if (!cost) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "$%.6f", *cost);
  return text;
}

// Pads with spaces on the right up to `width`. Longer text is kept whole, so an overlong cell
// pushes the later columns of its row to the right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void printTable(const std::vector<PickerModel>& models) {
  // Starts at 5, the length of the "MODEL" header, and grows to the longest model name. The other
  // columns have fixed widths, and the name column gets 2 extra spaces as a gap.
  std::size_t nameWidth = 5;
  for (const PickerModel& model : models) nameWidth = std::max(nameWidth, model.entry.name.size());
  // Takes its cells by value so each one can be moved into `padded`. The last column is not
  // padded, so rows carry no trailing spaces.
  const auto row = [&](std::string provider, std::string name, std::string value, std::string score,
                       std::string in, std::string out, std::string page) {
    printLine(padded(std::move(provider), 11) + padded(std::move(name), nameWidth + 2) + padded(std::move(value), 7) +
              padded(std::move(score), 7) + padded(std::move(in), 10) + padded(std::move(out), 10) + page);
  };
  row("PROVIDER", "MODEL", "VALUE", "SCORE", "IN $/1M", "OUT $/1M", "$/PAGE");
  for (const PickerModel& model : models) {
    const auto& entry = model.entry;
    // The value comes from the picker's own calculation, while score and prices come from the
    // catalogue entry.
    row(entry.provider, entry.name, figure(model.value), figure(entry.score), price(entry.inputCost),
        price(entry.outputCost), perPage(entry.costPerImage));
  }
}

// The offered models of one provider, or of all in the provider list's order, each provider's
// by value.
std::vector<PickerModel> listedModels(const std::optional<std::string>& provider) {
  // Builds the picker list from the models stored as active in the shared app database, with the
  // current time passed in.
  const auto all = catalogue::pickerModels(catalogue::activeModels(platform::AppDatabase::shared()),
                                        std::chrono::system_clock::now());
  std::vector<PickerModel> listed;
  // Walks the providers in `providerIds()` order and skips all but the requested one. Sorting
  // happens per provider, so the output is grouped by provider first and ordered by value within
  // each group.
  for (const std::string& id : state::providerIds()) {
    if (provider && id != *provider) continue;
    auto offered = catalogue::modelsForProvider(all, id);
    catalogue::sortByValue(offered);
    listed.insert(listed.end(), offered.begin(), offered.end());
  }
  return listed;
}

// `refresh` is set by the "refresh" operand, and `provider` and `force` by their flags.
// `takeModelsOperands` rejects --provider with refresh and --force without it.
struct ModelsOptions {
  bool refresh = false;
  std::optional<std::string> provider;
  bool force = false;
};

int listModels(const ModelsOptions& options, bool json) {
  // The provider is checked before anything is listed. An unknown id is a usage error (exit 2)
  // that names the valid ids, rather than an empty list.
  if (options.provider && !state::isProviderId(*options.provider)) {
    throw UsageError{"unknown provider '" + *options.provider + "' (" + state::providerIdList() + ")"};
  }
  const auto models = listedModels(options.provider);
  // Text mode prints one table. JSON mode prints one JSON object per line for each model.
  if (!json) {
    printTable(models);
    return kExitSuccess;
  }
  for (const PickerModel& model : models) printJsonLine(catalogue::pickerModelToJson(model));
  return kExitSuccess;
}

int refreshModels(bool forced, bool json) {
  // The HTTP client lives only for this call.
  platform::CurlHttpClient http;
  const auto result = catalogue::refreshRemoteModels(
      forced, {platform::AppDatabase::shared(), http, std::chrono::system_clock::now(), std::stop_token()});
  // In JSON mode the result record is printed even on failure. The error then still goes to
  // stderr, and the exit status is failed.
  if (json) printJsonLine(catalogue::modelsRefreshResultToJson(result));
  if (!result.success) {
    // An empty error text is replaced with a generic message, so a failure never prints a blank
    // line.
    printError(result.error.empty() ? "Update failed" : result.error);
    return kExitFailed;
  }
  if (json) return kExitSuccess;
  // An absent version is reported as a check that was skipped because the last one was recent.
  // `--force` is the way around it.
  if (!result.version) {
    printLine("Checked less than 30 minutes ago; run 'models refresh --force' to check now");
  } else if (result.updated) {
    printLine("Updated to v" + catalogue::modelsVersionText(*result.version));
  } else {
    printLine("Already up to date (v" + catalogue::modelsVersionText(*result.version) + ")");
  }
  return kExitSuccess;
}

int runModels(const ModelsOptions& options, const CommonOptions& common) {
  // Refresh and listing are exclusive. The refresh flag decides which one runs, and listing
  // ignores `force`.
  if (options.refresh) return refreshModels(options.force, common.json);
  return listModels(options, common.json);
}

// Takes the operands by value so it can erase "refresh" from its own copy. "refresh" counts only
// as the first operand, so "models refresh now" fails on 'now'.
void takeModelsOperands(ModelsOptions& options, std::vector<std::string> operands) {
  if (!operands.empty() && operands.front() == "refresh") {
    options.refresh = true;
    operands.erase(operands.begin());
  }
  if (!operands.empty()) throw UsageError{"unexpected argument '" + operands.front() + "'"};
  // These checks read the flag fields, so the flags must already be parsed into `options` when
  // this runs.
  if (options.refresh && options.provider) throw UsageError{"--provider lists models; refresh takes none"};
  if (!options.refresh && options.force) throw UsageError{"--force is for 'models refresh'"};
}

}  // namespace

Verb modelsVerb() {
  return makeVerb<ModelsOptions>({
      .name = "models",
      .summary = "List the models with value, score and prices, or check for a newer list",
      .operands = "[refresh]",
      .description = "Lists the models the pickers offer (retired names left out), each provider's\n"
                     "ordered by value: score and cost per page weighed 0.7 to 0.3, from 0 to 10.\n"
                     "Prices are dollars per million input and output tokens and per page. The list\n"
                     "is the one fetched from the configuration endpoint when one is stored, else\n"
                     "the built-in one. --json prints each model's catalogue entry with its value.\n\n"
                     "refresh asks the configuration endpoint for a newer list, unless the last\n"
                     "check was less than 30 minutes ago.",
      .exitStatus = "Exit status: 0 success, 1 failed (the endpoint's error is printed), 2 usage error.",
      .flags =
          {
              {"--provider", "ID", "list only this provider's models: " + state::providerIdList(" or "),
               [](ModelsOptions& options, const std::string& value) { options.provider = value; }},
              {"--force", "", "with refresh: ask regardless of the last check",
               [](ModelsOptions& options, const std::string&) { options.force = true; }},
          },
      .takeOperands = takeModelsOperands,
      .run = runModels,
  });
}

}  // namespace quillmark::cli
