// The model catalogue for the page: the models a provider's pickers offer, a check of the
// maintained list (every window hears "qm:models" when it changed), what the settings screen
// shows about that list, and the price estimate of a queue.

#include "host/src/app/models_refresh_schedule.hpp"
#include "host/src/bridge/command_table.hpp"

#include "core/catalogue/picker_models.hpp"
#include "core/catalogue/price_estimate.hpp"
#include "core/catalogue/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

#include <unicode/locid.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr const char* kErrorName = "Data";
constexpr const char* kDefaultLocale = "en";

platform::AppDatabase& database() { return platform::AppDatabase::shared(); }

std::string providerArgument(const Json& args) {
  std::string provider = args.at("provider").get<std::string>();
  if (!state::isProviderId(provider)) {
    throw util::Error(util::ErrorKind::Invalid,
                      "Unknown provider '" + provider + "' (openrouter, google, openai, anthropic, local)", kErrorName);
  }
  return provider;
}

// models_picker {provider} -> PickerModel[]: the list in use without retired names, each
// entry with its value, highest value first.
Json pickerModelsOf(const Json& args) {
  const std::string provider = providerArgument(args);
  const auto all = catalogue::pickerModels(catalogue::activeModels(database()), std::chrono::system_clock::now());
  auto offered = catalogue::modelsForProvider(all, provider);
  catalogue::sortByValue(offered);
  OrderedJson reply = OrderedJson::array();
  for (const catalogue::PickerModel& model : offered) reply.push_back(catalogue::pickerModelToJson(model));
  return reply;
}

Json optionalNumber(const auto& value) { return value ? Json(*value) : Json(); }

// models_status {} -> {remoteVersion, lastChecked}: null when no list was stored or no check
// was ever made.
Json modelsStatus() {
  return Json{{"remoteVersion", optionalNumber(catalogue::storedRemoteModelsVersion(database()))},
              {"lastChecked", optionalNumber(catalogue::lastModelsFetch(database()))}};
}

// The page sends navigator.language ("en-US", "de"); ICU names it "en_US". Anything ICU
// cannot read groups numbers as English does.
std::string icuLocale(const Json& args) {
  const auto tag = args.find("locale");
  if (tag == args.end() || !tag->is_string() || tag->get<std::string>().empty()) return kDefaultLocale;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag->get<std::string>(), status);
  if (U_FAILURE(status) || locale.isBogus() || std::string(locale.getLanguage()).empty()) return kDefaultLocale;
  return locale.getName();
}

std::optional<catalogue::TestRunCalibration> calibrationArgument(const Json& args) {
  const auto found = args.find("calibration");
  if (found == args.end() || found->is_null()) return std::nullopt;
  return catalogue::TestRunCalibration{.provider = found->at("provider").get<std::string>(),
                                    .models = found->at("models").get<std::vector<std::string>>(),
                                    .costPerPage = found->at("costPerPage").get<double>()};
}

catalogue::EstimateRequest estimateRequest(const Json& args) {
  catalogue::EstimateRequest request;
  request.provider = providerArgument(args);
  request.models = args.at("models").get<std::vector<std::string>>();
  request.pages = args.at("pages").get<long long>();
  if (request.pages < 0) throw util::Error(util::ErrorKind::Invalid, "pages must not be negative", kErrorName);
  // The switch keeps its state for the next batch-capable provider; it prices nothing here.
  request.batchMode = args.at("batchMode").get<bool>() && catalogue::isBatchCapableProvider(request.provider);
  request.calibration = calibrationArgument(args);
  return request;
}

// price_estimate {provider, models, pages, batchMode, calibration?, locale?} ->
// {dollars, badge, explanation, unpriced, fromTestRun}, priced from the list in use.
Json priceEstimate(const Json& args) {
  const catalogue::EstimateRequest request = estimateRequest(args);
  const std::string locale = icuLocale(args);
  const catalogue::ModelIndex catalogue(catalogue::activeModels(database()));
  const catalogue::PriceEstimate estimate = catalogue::estimatePrice(request, catalogue, locale);
  return Json{{"dollars", optionalNumber(estimate.dollars)},
              {"badge", catalogue::estimateBadge(estimate, locale)},
              {"explanation", estimate.explanation},
              {"unpriced", estimate.unpriced},
              {"fromTestRun", estimate.fromTestRun}};
}

}  // namespace

void addModelCommands(CommandTable& table) {
  table.add("models_picker", [](const Json& args, CommandContext&) { return pickerModelsOf(args); });
  // models_refresh {forced} -> {success, version?, updated} | {success: false, error}.
  table.add("models_refresh", [](const Json& args, CommandContext& context) {
    const auto result = refreshModelsAndAnnounce(args.at("forced").get<bool>(), database(), context.services);
    return Json(catalogue::modelsRefreshResultToJson(result));
  });
  table.add("models_status", [](const Json&, CommandContext&) { return modelsStatus(); });
  table.add("price_estimate", [](const Json& args, CommandContext&) { return priceEstimate(args); });
}

}  // namespace quillmark::host
