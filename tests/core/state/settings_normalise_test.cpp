/*
 * Tests normaliseSettings, which turns whatever settings JSON was stored into a complete settings
 * object for a given moment. Missing fields get defaults, stored provider records merge over the
 * default ones, and unknown providers and invalid values are dropped. Retired models give way to
 * their successors once the retirement time has passed. The time is an argument, so the retirement
 * cases pin it with day() instead of reading the clock.
 */
#include "core/state/retired_models.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_normalise.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono;

// sys_days gives midnight UTC of the civil date, and the optional hour is added to it.
system_clock::time_point day(year_month_day date, hours hour = hours(0)) {
  return sys_days(date) + hour;
}

TEST(NormaliseSettings, FreshProfileGetsEveryDefault) {
  // A null stored value, as on a fresh profile, yields exactly the defaults.
  const Json settings = normaliseSettings(Json(), system_clock::now());
  EXPECT_EQ(settings, defaultSettings());
  EXPECT_EQ(settings["providers"]["openai"]["primaryModel"]["model"], "gpt-6.1-terra");
  EXPECT_EQ(settings["providers"]["local"]["baseUrl"], "http://localhost:11434/v1");
  // openai has no baseUrl key at all, unlike local.
  EXPECT_FALSE(settings["providers"]["openai"].contains("baseUrl"));
  EXPECT_EQ(settings["providers"]["local"]["fallbackModel"]["maxTokens"], 4096);
  EXPECT_EQ(settings["savedPrompts"][0]["id"], "default-prompt");
}

TEST(NormaliseSettings, StoredProviderRecordsMergeOverDefaultsAndUnknownProvidersGo) {
  // The stored text mixes valid fields, an empty apiKey, a fallbackModel that is the number 7, and
  // a provider "foo" that is not known.
  const Json stored = Json::parse(R"({
    "threadCount": 4,
    "providers": {
      "openai": {"apiKey": "", "primaryModel": {"model": "gpt-5.4", "temperature": 0.5}},
      "local": {"baseUrl": "http://127.0.0.1:8080/v1", "fallbackModel": 7},
      "foo": {"apiKey": "x"}
    }
  })");
  const Json settings = normaliseSettings(stored, system_clock::now());
  EXPECT_EQ(settings["threadCount"], 4);
  EXPECT_FALSE(settings["providers"].contains("foo"));
  // A stored model record replaces the default one whole.
  EXPECT_EQ(settings["providers"]["openai"]["primaryModel"], Json::parse(R"({"model":"gpt-5.4","temperature":0.5})"));
  // Replacing primaryModel leaves its sibling fallbackModel at the default.
  EXPECT_EQ(settings["providers"]["openai"]["fallbackModel"], defaultProviderSettings("openai")["fallbackModel"]);
  EXPECT_EQ(settings["providers"]["local"]["baseUrl"], "http://127.0.0.1:8080/v1");
  // A fallbackModel that is not an object (7) is replaced by the default record.
  EXPECT_EQ(settings["providers"]["local"]["fallbackModel"], defaultProviderSettings("local")["fallbackModel"]);
  // A provider missing from the stored text gets its whole default record.
  EXPECT_EQ(settings["providers"]["anthropic"], defaultProviderSettings("anthropic"));
}

struct RetirementCase {
  const char* name;
  const char* provider;
  const char* model;
  system_clock::time_point now;
  const char* expected;
};

class Retirement : public ::testing::TestWithParam<RetirementCase> {};

TEST_P(Retirement, PrimaryModelOnLoading) {
  const RetirementCase& c = GetParam();
  Json stored;
  // Only the one provider's primaryModel is stored; everything else comes from defaults.
  stored["providers"][c.provider]["primaryModel"] = {{"model", c.model}};
  const Json settings = normaliseSettings(stored, c.now);
  EXPECT_EQ(settings["providers"][c.provider]["primaryModel"]["model"], c.expected);
}

// gpt-5-mini is replaced at midnight on 11 Dec 2026 but kept at 23:00 the day before, so the
// switch falls on the day boundary. The same name under openrouter is kept, because retirement is
// looked up per provider, and a name not in the list passes through.
INSTANTIATE_TEST_SUITE_P(
    Table, Retirement,
    ::testing::Values(
        RetirementCase{"past_its_date", "openai", "gpt-5-mini", day(2026y / 12 / 11), "gpt-6.1-terra"},
        RetirementCase{"the_hour_before", "openai", "gpt-5-mini", day(2026y / 12 / 10, hours(23)), "gpt-5-mini"},
        RetirementCase{"other_provider_same_name", "openrouter", "gpt-5-mini", day(2030y / 1 / 1), "gpt-5-mini"},
        RetirementCase{"google_old_flash", "google", "gemini-2.5-flash", day(2026y / 12 / 1), "gemini-3.5-flash-lite"},
        RetirementCase{"anthropic_before_date", "anthropic", "claude-opus-4.5", day(2027y / 1 / 21), "claude-opus-4.5"},
        RetirementCase{"unknown_model_kept", "anthropic", "claude-x", day(2030y / 1 / 1), "claude-x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormaliseSettings, SelectedModelsFollowTheirProviderAndLoseRepeats) {
  const Json stored = Json::parse(R"({
    "selectedProvider": "google",
    "selectedModels": ["gemini-2.5-flash", "gemini-3.5-flash-lite", 5, "gemma-4-31b-it", "gemini-2.5-flash"]
  })");
  // Traced: flash becomes flash-lite, 5 is dropped as not a string, and the last flash also
  // becomes flash-lite, so repeats are removed after replacement, leaving [flash-lite, gemma].
  const Json settings = normaliseSettings(stored, day(2026y / 12 / 2));
  EXPECT_EQ(settings["selectedModels"], Json::parse(R"(["gemini-3.5-flash-lite","gemma-4-31b-it"])"));
}

TEST(NormaliseSettings, SelectedModelsWithoutStoredProviderCountAsOpenRouter) {
  // With no selectedProvider the names are read as OpenRouter ids: "google/gemini-2.5-flash" is
  // retired and replaced, while the bare "gemini-2.5-flash" is kept.
  const Json stored = Json::parse(R"({"selectedModels": ["google/gemini-2.5-flash", "gemini-2.5-flash"]})");
  const Json settings = normaliseSettings(stored, day(2026y / 12 / 5));
  EXPECT_EQ(settings["selectedModels"], Json::parse(R"(["google/gemini-3.5-flash-lite","gemini-2.5-flash"])"));
}

TEST(NormaliseSettings, RunModeIsKeptOnlyWhenItIsLiveOrBatch) {
  // The match is case-sensitive ("Batch" is dropped); non-strings and null are dropped too, and a
  // dropped runMode leaves the key absent rather than defaulted.
  const std::vector<std::pair<Json, std::optional<std::string>>> cases = {
      {"live", "live"}, {"batch", "batch"}, {"Batch", std::nullopt}, {"now", std::nullopt},
      {1, std::nullopt}, {nullptr, std::nullopt}};
  for (const auto& [stored, expected] : cases) {
    const Json settings = normaliseSettings(Json{{"runMode", stored}}, system_clock::now());
    if (expected) {
      EXPECT_EQ(settings["runMode"], *expected);
    } else {
      EXPECT_FALSE(settings.contains("runMode")) << stored.dump();
    }
  }
  EXPECT_FALSE(normaliseSettings(Json::object(), system_clock::now()).contains("runMode")) << "absent means live";
}

}  // namespace
}  // namespace quillmark::state
