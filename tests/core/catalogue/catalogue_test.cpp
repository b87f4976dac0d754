// The model catalogue: the built-in list, reading entries, finding a model by the name a
// request uses, the value score and the pickers' list.

#include "core/catalogue/built_in_models.hpp"
#include "core/catalogue/model_index.hpp"
#include "core/catalogue/model_value.hpp"
#include "core/catalogue/picker_models.hpp"
#include "core/catalogue/price_lookup.hpp"

#include <gtest/gtest.h>

#include <map>

namespace quillmark::catalogue {
namespace {

using Json = nlohmann::json;
using namespace std::chrono;

// A linear search of the built-in list by provider and exact name. It returns a pointer into that
// list, or nullptr when nothing matches.
const CatalogueEntry* builtIn(const std::string& provider, const std::string& name) {
  for (const CatalogueEntry& entry : builtInModels()) {
    if (entry.provider == provider && entry.name == name) return &entry;
  }
  return nullptr;
}

TEST(BuiltInModels, HasEveryProvidersListWithTheMeasuredFields) {
  const auto& models = builtInModels();
  // The per-provider counts below add up to this total: 122 + 28 + 15 + 16 = 181.
  ASSERT_EQ(models.size(), 181u);
  std::map<std::string, int> perProvider;
  int scored = 0, accuracy = 0;
  double highest = 0, lowest = 100;
  for (const CatalogueEntry& entry : models) {
    ++perProvider[entry.provider];
    EXPECT_TRUE(entry.measured()) << entry.name;
    // An entry counts as scored only when score, speed, openSource and costPerImage are all
    // present; a score must never appear without the other three.
    const bool measured = entry.score && entry.speed && entry.openSource && entry.costPerImage;
    EXPECT_EQ(measured, entry.score.has_value()) << entry.name << ": score without the other measurements";
    scored += measured;
    accuracy += entry.wordAccuracy && entry.cer;
    // highest and lowest start at 0 and 100, so the first score replaces both.
    if (entry.score) highest = std::max(highest, *entry.score), lowest = std::min(lowest, *entry.score);
  }
  EXPECT_EQ(perProvider, (std::map<std::string, int>{{"openrouter", 122}, {"openai", 28}, {"anthropic", 15}, {"google", 16}}));
  // 178 of the 181 entries are scored, which leaves 3 unscored entries, gpt-4o among them.
  EXPECT_EQ(scored, 178);
  EXPECT_EQ(accuracy, 172);
  EXPECT_EQ(highest, 98.99);
  EXPECT_EQ(lowest, 29.87);
  // Providers follow one another in blocks, each in its own order.
  EXPECT_EQ(models.front().name, "amazon/nova-lite-v1");
  // Index 121 is the last of the 122 OpenRouter entries, and index 122 is the first OpenAI entry.
  EXPECT_EQ(models[121].name, "z-ai/glm-5.3-flashx-legal");
  EXPECT_EQ(models[122].name, "gpt-5.1");
  EXPECT_EQ(models.back().name, "gemini-4-neon");
}

// The expected values for one named entry. score and perPage are empty for unmeasured models.
struct TellingRow {
  const char* provider;
  const char* name;
  std::optional<double> score;
  double input;
  double output;
  std::optional<double> perPage;
};

TEST(BuiltInModels, TellingRowsAreExact) {
  // The highest and lowest scores checked by the count test appear here alongside the entries that
  // hold them.
  const TellingRow rows[] = {
      {"openrouter", "google/gemini-3.5-flash-lite", 96.55, 0.3, 2.5, 0.001206},
      {"openrouter", "qwen/qwen3-vl-235b-a22b-instruct", 95.06, 0.22, 0.88, 0.001026},
      {"google", "gemini-3.5-flash-lite", 96.55, 0.3, 2.5, 0.001206},
      {"google", "gemini-2.5-flash-lite", 94.35, 0.1, 0.4, 0.00032},
      {"openai", "gpt-6.1-terra", 95.69, 1, 5, 0.00708},
      {"openai", "gpt-5.4", 94.51, 2.5, 15, 0.009043},
      {"anthropic", "claude-sonnet-5.5", 96.55, 2, 10, 0.011687},
      {"anthropic", "claude-opus-5.5", 96.08, 4, 20, 0.023422},
      {"openrouter", "google/gemini-3.1-pro-preview-customtools", 98.99, 0, 0, 0.328092},
      {"openrouter", "openai/gpt-5.4-nano", 29.87, 0.2, 1.25, 0.001011},
      {"openai", "gpt-4o", std::nullopt, 2.5, 10, std::nullopt},
  };
  for (const TellingRow& row : rows) {
    const CatalogueEntry* entry = builtIn(row.provider, row.name);
    ASSERT_NE(entry, nullptr) << row.name;
    EXPECT_EQ(entry->score, row.score) << row.name;
    EXPECT_EQ(entry->inputCost, row.input) << row.name;
    EXPECT_EQ(entry->outputCost, row.output) << row.name;
    EXPECT_EQ(entry->costPerImage, row.perPage) << row.name;
  }
}

// One JSON text to pass to catalogueEntryFromJson, and whether an entry should come back.
struct EntryCase {
  std::string label;
  std::string json;
  bool kept;
};

class EntryReading : public ::testing::TestWithParam<EntryCase> {};

// A wrong type in any field, required or optional, drops the whole entry, not just that field.
TEST_P(EntryReading, KeepsOnlyWellTypedEntries) {
  const auto entry = catalogueEntryFromJson(Json::parse(GetParam().json));
  EXPECT_EQ(entry.has_value(), GetParam().kept);
}

// The required fields in valid form; the cases append optional fields to it.
constexpr const char* kBase = R"("name":"m","provider":"openai","status":"success","input_cost":1,"output_cost":2)";

INSTANTIATE_TEST_SUITE_P(
    Catalogue, EntryReading,
    ::testing::Values(
        EntryCase{"required_fields_only", std::string("{") + kBase + "}", true},
        EntryCase{"null_optional_reads_as_absent", std::string("{") + kBase + R"(,"score":null})", true},
        EntryCase{"missing_name", R"({"provider":"openai","status":"success","input_cost":1,"output_cost":2})", false},
        EntryCase{"empty_name", R"({"name":"","provider":"openai","status":"success","input_cost":1,"output_cost":2})", false},
        EntryCase{"missing_status", R"({"name":"m","provider":"openai","input_cost":1,"output_cost":2})", false},
        EntryCase{"price_as_text", R"({"name":"m","provider":"openai","status":"success","input_cost":"1","output_cost":2})", false},
        EntryCase{"score_as_text", std::string("{") + kBase + R"(,"score":"95"})", false},
        EntryCase{"open_source_as_number", std::string("{") + kBase + R"(,"open_source":1})", false},
        EntryCase{"not_an_object", R"(["m"])", false}),
    [](const auto& info) { return info.param.label; });

TEST(EntryReading, ListDropsBadEntriesAndWritesTheCatalogueFieldNames) {
  // Only the first of the three elements survives: 7 is not an object, and {"name":"x"} lacks the
  // other required fields.
  const Json list = Json::parse(std::string("[{") + kBase + R"(,"cost_per_image":0.5,"open_source":true}, 7, {"name":"x"}])");
  const auto entries = catalogueEntriesFromJson(list);
  ASSERT_EQ(entries.size(), 1u);
  // Written keys use the catalogue's snake_case names in a fixed order. Costs print as floating
  // point, and absent optional fields such as score are left out.
  EXPECT_EQ(catalogueEntryToJson(entries[0]).dump(),
            R"({"name":"m","provider":"openai","status":"success","open_source":true,"input_cost":1.0,)"
            R"("output_cost":2.0,"cost_per_image":0.5})");
  // An object where a list is expected gives no entries.
  EXPECT_TRUE(catalogueEntriesFromJson(Json::object()).empty());
}

// One lookup, by name and provider, and the entry it should land on.
struct LookupCase {
  std::string label;
  std::string name;
  std::string provider;
  std::string foundProvider;  // empty: nothing found
  std::string foundName;
};

class ModelLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ModelLookup, FollowsTheCascade) {
  // Built once and shared by every parameter.
  static const ModelIndex index(builtInModels());
  const CatalogueEntry* entry = index.findModel(GetParam().name, GetParam().provider);
  if (GetParam().foundName.empty()) {
    // The message dereferences entry, but gtest evaluates it only when the expectation fails,
    // which is exactly when entry is not null.
    EXPECT_EQ(entry, nullptr) << entry->provider << " " << entry->name;
    return;
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->provider, GetParam().foundProvider);
  EXPECT_EQ(entry->name, GetParam().foundName);
}

// The cases walk the lookup: an exact name, hyphens read as dots only for Anthropic, letter case
// ignored, an OpenRouter name without its maker prefix, and the request's own provider preferred
// over a short key from another provider.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ModelLookup,
    ::testing::Values(
        LookupCase{"openrouter_full_name", "anthropic/claude-sonnet-4.5", "openrouter", "openrouter", "anthropic/claude-sonnet-4.5"},
        LookupCase{"anthropic_hyphens_for_dots", "claude-sonnet-4-5", "anthropic", "anthropic", "claude-sonnet-4.5"},
        LookupCase{"any_letter_case", "Claude-Opus-5.5", "anthropic", "anthropic", "claude-opus-5.5"},
        LookupCase{"openrouter_without_maker", "qwen3-vl-235b-a22b-instruct", "openrouter", "openrouter", "qwen/qwen3-vl-235b-a22b-instruct"},
        LookupCase{"own_provider_before_short_key", "gemini-3.5-flash-lite", "google", "google", "gemini-3.5-flash-lite"},
        LookupCase{"hyphens_only_for_anthropic", "claude-sonnet-4-5", "openrouter", "", ""},
        LookupCase{"unknown_model", "llava:7b", "local", "", ""}),
    [](const auto& info) { return info.param.label; });

// Builds a test entry for OpenRouter with only name, status, score and per-image cost set; all
// other fields keep their defaults.
CatalogueEntry entry(std::string name, std::optional<double> score, std::optional<double> perPage,
                     std::string status = "success") {
  CatalogueEntry made;
  made.name = std::move(name);
  made.provider = "openrouter";
  made.status = std::move(status);
  made.score = score;
  made.costPerImage = perPage;
  return made;
}

TEST(ModelLookup, FirstEntryKeepsAShortKey) {
  // Both names shorten to "shared", and the first entry in the list keeps the short key.
  const ModelIndex index({entry("a/shared", 90, 0.1), entry("b/shared", 90, 0.2)});
  EXPECT_EQ(index.findModel("shared", "openrouter")->name, "a/shared");
}

TEST(ValueScore, WeighsScoreAgainstTheSpreadOfCosts) {
  const std::vector<CatalogueEntry> list = {
      entry("cheapest", 95, 0.001),         entry("dearest", 90, 0.011),
      entry("free", 80, 0),                 entry("unscored", std::nullopt, 0.005),
      entry("unpriced", 90, std::nullopt),  entry("failed", 99, 0.0001, "error"),
  };
  // costSpread leaves out failed entries and zero costs. The cheap end is therefore 0.001, not the
  // failed entry's 0.0001 or the free entry's 0. A list with only a free entry has no spread at
  // all, as the last check below shows.
  const auto spread = costSpread(list);
  ASSERT_TRUE(spread);
  // The failed entry's lower cost does not move the cheap end.
  EXPECT_EQ(spread->lowest, 0.001);
  // These numbers fit 0.07 × score plus 0.3 × a cost part that is 10 at the cheap end and 0 at the
  // dear end: cheapest 6.65 + 3 = 9.65, dearest 6.3 + 0 = 6.3, and free, below the cheap end, 5.6
  // + 3 = 8.6. An entry without a score, without a price or without a success status gets no
  // value.
  const std::map<std::string, std::optional<double>> expected = {
      {"cheapest", 9.65}, {"dearest", 6.3}, {"free", 8.6},
      {"unscored", std::nullopt}, {"unpriced", std::nullopt}, {"failed", std::nullopt}};
  for (const CatalogueEntry& model : list) {
    EXPECT_EQ(valueScore(model, spread), expected.at(model.name)) << model.name;
  }
  // With no spread, 0.07 × 90 + 0.3 × 5 = 6.3 + 1.5 = 7.8.
  EXPECT_EQ(valueScore(entry("x", 90, 0.002), CostSpread{0.002, 0.002}), 7.8);  // no spread: cost part 5
  EXPECT_FALSE(costSpread({entry("free", 80, 0)}));
}

TEST(PickerModels, LeaveOutRetiredNamesFromTheirDayAndSortByValue) {
  // Converts a calendar day to a system clock time point at midnight.
  const auto onDay = [](year_month_day day) { return sys_days(day) + 0s; };
  const auto has = [](const std::vector<PickerModel>& models, const std::string& name) {
    return std::any_of(models.begin(), models.end(), [&](const PickerModel& m) { return m.entry.name == name; });
  };
  // The day before claude-sonnet-4.5's retirement for Anthropic and the day of it.
  const auto before = modelsForProvider(pickerModels(builtInModels(), onDay(2026y / 11 / 29)), "anthropic");
  const auto after = modelsForProvider(pickerModels(builtInModels(), onDay(2026y / 11 / 30)), "anthropic");
  EXPECT_TRUE(has(before, "claude-sonnet-4.5"));
  EXPECT_FALSE(has(after, "claude-sonnet-4.5"));
  // 14 of the 15 Anthropic entries remain after the retirement.
  EXPECT_EQ(after.size(), 14u);
  // Retirement is per provider: OpenRouter keeps its own name.
  EXPECT_TRUE(has(modelsForProvider(pickerModels(builtInModels(), onDay(2027y / 6 / 1)), "openrouter"),
                  "anthropic/claude-sonnet-4.5"));
  // A provider with no entries in the built-in list gets an empty list.
  EXPECT_TRUE(modelsForProvider(pickerModels(builtInModels(), onDay(2027y / 6 / 1)), "local").empty());

  auto openai = modelsForProvider(pickerModels(builtInModels(), onDay(2026y / 12 / 15)), "openai");
  sortByValue(openai);
  // After sortByValue, values run from highest to lowest, and every entry with a value comes
  // before any entry without one.
  for (std::size_t i = 1; i < openai.size(); ++i) {
    if (!openai[i].value) continue;
    ASSERT_TRUE(openai[i - 1].value) << "an entry without a value sorted before " << openai[i].entry.name;
    EXPECT_GE(*openai[i - 1].value, *openai[i].value);
  }
  EXPECT_FALSE(openai.back().value);  // gpt-4o and friends are unmeasured
  // A missing value is written as JSON null.
  EXPECT_TRUE(pickerModelToJson(openai.back())["value"].is_null());
}

TEST(ModelPrices, ReplacedListPricesRequestsAndAnEmptyOneIsIgnored) {
  CatalogueEntry remote = entry("maker/new-model", 90, 0.01);
  remote.inputCost = 1;
  remote.outputCost = 4;
  // useModelPrices replaces the process-wide list that modelPrices() returns. The empty list that
  // follows is ignored, so the remote list stays in place.
  useModelPrices({remote});
  useModelPrices({});
  // Found by its short name under OpenRouter: 1,000,000 input tokens at 1 per million plus 500,000
  // output tokens at 4 per million = 1 + 2 = 3.0.
  EXPECT_EQ(requestCost(modelPrices(), "new-model", "openrouter", 1'000'000, 500'000), 3.0);
  // The replacement removes the built-in entries from modelPrices() instead of merging with them,
  // while builtInPrices() still holds them.
  EXPECT_FALSE(modelPrices().findPrice("gpt-5.4", "openai"));
  EXPECT_TRUE(builtInPrices().findPrice("gpt-5.4", "openai"));
  // Restores the built-in prices so later tests in the same process see the defaults.
  useModelPrices(builtInModels());
}

}  // namespace
}  // namespace quillmark::catalogue
