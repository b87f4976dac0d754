// The model catalogue through the bridge: the pickers' lists from the list in use, checks of
// the maintained list that tell every window when it changed, and the price estimate.

#include "host/src/bridge/command_table.hpp"

#include "tests/host/models_endpoint.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Costs per page run from 0.001 to 0.051, so values are easy to work out by hand. The retired
// name counts towards that spread but is never offered.
const Json kRemoteList = Json::parse(R"({"version": 7, "models": [
  {"name": "unmeasured", "provider": "anthropic", "status": "success", "input_cost": 1, "output_cost": 2},
  {"name": "dear", "provider": "anthropic", "status": "success", "score": 90, "input_cost": 3,
   "output_cost": 15, "cost_per_image": 0.021},
  {"name": "claude-sonnet-4.5", "provider": "anthropic", "status": "success", "score": 99, "input_cost": 3,
   "output_cost": 15, "cost_per_image": 0.01},
  {"name": "cheap", "provider": "anthropic", "status": "success", "score": 95, "input_cost": 0.5,
   "output_cost": 2, "cost_per_image": 0.001},
  {"name": "other", "provider": "openai", "status": "success", "score": 50, "input_cost": 1,
   "output_cost": 1, "cost_per_image": 0.051}
]})");

// Each test gets its own home and data folders, a served models endpoint and recording services.
// run and reply send commands as window win-1.
class ModelCommands : public ::testing::Test {
protected:
  CommandReply run(const std::string& command, const Json& args = Json::object()) {
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  Json reply(const std::string& command, const Json& args = Json::object()) {
    const CommandReply answer = run(command, args);
    EXPECT_TRUE(answer.ok) << command << ": " << answer.payload;
    // A failed reply counts as a test failure and returns null JSON.
    return answer.ok ? Json::parse(answer.payload) : Json();
  }

  // The list in use from here on; a test run after another in the same process finds it stored.
  void storeRemoteList() {
    // Serves the list with status 200, then forces a refresh. A failing ASSERT here ends only this
    // helper, not the calling test.
    endpoint.serve(200, kRemoteList.dump());
    ASSERT_EQ(reply("models_refresh", {{"forced", true}})["version"], 7);
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  ModelsEndpoint endpoint;
  RecordingServices services;
};

TEST_F(ModelCommands, RefreshTellsEveryWindowOnlyWhenTheStoredListChanged) {
  // Before any check there is neither a stored version nor a time of the last check.
  EXPECT_EQ(reply("models_status"), (Json{{"remoteVersion", nullptr}, {"lastChecked", nullptr}}));
  endpoint.serve(200, kRemoteList.dump());
  EXPECT_EQ(reply("models_refresh", {{"forced", true}}), (Json{{"success", true}, {"version", 7}, {"updated", true}}));
  // The same version a second time is reported as not updated.
  EXPECT_EQ(reply("models_refresh", {{"forced", true}}), (Json{{"success", true}, {"version", 7}, {"updated", false}}));
  // Checked a moment ago: an unforced check asks nothing.
  EXPECT_EQ(reply("models_refresh", {{"forced", false}}), (Json{{"success", true}, {"updated", false}}));
  endpoint.serve(500, "");
  // A server error is reported inside a successful reply and leaves the stored version at 7, as
  // the status below shows.
  EXPECT_EQ(reply("models_refresh", {{"forced", true}}), (Json{{"success", false}, {"error", "Server returned 500"}}));

  const auto events = services.events();
  // Of the four refreshes only the first changed the stored list, so there is exactly one event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "qm:models");
  EXPECT_EQ(events[0].window, std::nullopt) << "every window, the caller's too";
  EXPECT_EQ(events[0].except, std::nullopt);
  // The event carries only the new version.
  EXPECT_EQ(events[0].payload, (Json{{"version", 7}}));
  const Json status = reply("models_status");
  EXPECT_EQ(status["remoteVersion"], 7);
  // lastChecked holds an integer once a check has run.
  EXPECT_TRUE(status["lastChecked"].is_number_integer());
}

TEST_F(ModelCommands, PickerOffersTheStoredListByValueWithoutRetiredNames) {
  storeRemoteList();
  // Only anthropic models are listed, highest value first.
  const Json models = reply("models_picker", {{"provider", "anthropic"}});
  std::vector<std::string> names;
  for (const Json& model : models) names.push_back(model["name"]);
  // unmeasured has no score and no cost per image, so it has no value and sorts last.
  EXPECT_EQ(names, (std::vector<std::string>{"cheap", "dear", "unmeasured"}));
  // The value is 0.7 times the score over 10 plus 0.3 times a cost part. The cost part is 10 ×
  // (0.051 − cost) / (0.051 − 0.001), so it is 10 for the cheapest model, 0 for the dearest, and 6
  // for dear's 0.021.
  Json cheap = models[0];
  EXPECT_NEAR(cheap["value"].get<double>(), 9.65, 1e-9);  // 0.7 × 9.5 + 0.3 × 10
  cheap.erase("value");
  // Apart from value, the picker returns the stored entry unchanged.
  EXPECT_EQ(cheap, kRemoteList["models"][3]);
  EXPECT_NEAR(models[1]["value"].get<double>(), 8.1, 1e-9);  // 0.7 × 9 + 0.3 × 6
  EXPECT_TRUE(models[2]["value"].is_null());

  // A known provider with no entries gives an empty list, not an error.
  EXPECT_EQ(reply("models_picker", {{"provider", "local"}}), Json::array());
}

TEST_F(ModelCommands, BadArgumentsAreNamedErrors) {
  // Each case must fail with a named DataError. models_refresh without forced is refused as an
  // argument list it does not expect.
  const std::vector<std::tuple<std::string, Json, std::string>> cases = {
      {"models_picker", {{"provider", "nobody"}}, "DataError: Unknown provider 'nobody'"},
      {"price_estimate", {{"provider", "nobody"}, {"models", {"m"}}, {"pages", 1}, {"batchMode", false}},
       "DataError: Unknown provider 'nobody'"},
      {"price_estimate", {{"provider", "openai"}, {"models", {"m"}}, {"pages", -1}, {"batchMode", false}},
       "DataError: pages must not be negative"},
      {"models_refresh", Json::object(), "DataError: the arguments of models_refresh are not what it expects"},
  };
  for (const auto& [command, args, expected] : cases) {
    const CommandReply answer = run(command, args);
    EXPECT_FALSE(answer.ok) << command;
    // A prefix match, so any details after the error text are free to vary.
    EXPECT_TRUE(answer.payload.starts_with(expected)) << answer.payload;
  }
}

struct EstimateCase {
  const char* name;
  Json args;
  Json expected;
};

// Reuses ModelCommands' home, endpoint and services, with an EstimateCase as the parameter.
class PriceEstimateCommand : public ModelCommands, public ::testing::WithParamInterface<EstimateCase> {};

// Priced from the list in use, as the CLI's estimate is, not from the prices read at start.
TEST_P(PriceEstimateCommand, AnswersTheFiguresAndTextsOfTheNewScreen) {
  const EstimateCase& c = GetParam();
  storeRemoteList();
  Json answer = reply("price_estimate", c.args);
  // Dollars are compared with a tolerance and then copied into the answer, so the whole object can
  // be compared exactly. A null expected amount is compared exactly as it is.
  if (c.expected["dollars"].is_number()) {
    EXPECT_NEAR(answer["dollars"].get<double>(), c.expected["dollars"].get<double>(), 1e-9);
    answer["dollars"] = c.expected["dollars"];
  }
  EXPECT_EQ(answer, c.expected);
}

// Tail shared by the explanations of estimates priced from the catalogue.
const char* const kCatalogueNote =
    ". Dense pages and models that reason first cost more. Run Test 5 pages for a figure based on your documents.";

// The German locale groups thousands with a dot, as in ~$2.100 and 200.000. An unpriced model is
// named in the text and in unpriced but adds nothing to the total. An unreadable locale falls back
// to commas: 0.051 × 200,000 = 10,200. A calibration is used only when its provider and model
// order match the request: 0.02 × 10 pages = 0.20. With the models reversed, no price is given.
INSTANTIATE_TEST_SUITE_P(
    Table, PriceEstimateCommand,
    ::testing::Values(
        // 0.021 a page × 200,000 pages, halved.
        EstimateCase{"catalogue_batch_german_grouping",
                     {{"provider", "anthropic"}, {"models", {"dear", "my-model"}}, {"pages", 200000},
                      {"batchMode", true}, {"locale", "de-DE"}},
                     {{"dollars", 2100.0},
                      {"badge", "~$2.100"},
                      {"explanation", std::string("Approximate: each model's benchmark cost per page × 200.000 pages, "
                                                  "halved for batch pricing") +
                                          kCatalogueNote + " No price data for my-model."},
                      {"unpriced", {"my-model"}},
                      {"fromTestRun", false}}},
        EstimateCase{"catalogue_unreadable_locale_groups_as_english",
                     {{"provider", "openai"}, {"models", {"other"}}, {"pages", 200000},
                      {"batchMode", false}, {"locale", "!!"}},
                     {{"dollars", 10200.0},
                      {"badge", "~$10,200"},
                      {"explanation", std::string("Approximate: each model's benchmark cost per page × 200,000 pages") +
                                          kCatalogueNote},
                      {"unpriced", Json::array()},
                      {"fromTestRun", false}}},
        // OpenRouter has no batch jobs: the switch left on "batch" does not halve the price.
        EstimateCase{"test_run_calibration",
                     {{"provider", "openrouter"}, {"models", {"a", "b"}}, {"pages", 10}, {"batchMode", true},
                      {"calibration", {{"provider", "openrouter"}, {"models", {"a", "b"}}, {"costPerPage", 0.02}}}},
                     {{"dollars", 0.2},
                      {"badge", "~$0.20"},
                      {"explanation", "Based on your test run's real cost per page."},
                      {"unpriced", Json::array()},
                      {"fromTestRun", true}}},
        EstimateCase{"calibration_of_other_models_order",
                     {{"provider", "openrouter"}, {"models", {"b", "a"}}, {"pages", 10}, {"batchMode", false},
                      {"calibration", {{"provider", "openrouter"}, {"models", {"a", "b"}}, {"costPerPage", 0.02}}}},
                     {{"dollars", nullptr},
                      {"badge", "no price data"},
                      {"explanation", "No price data for b, a, so no estimate. Run Test 5 pages to see the real cost."},
                      {"unpriced", {"b", "a"}},
                      {"fromTestRun", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::host
