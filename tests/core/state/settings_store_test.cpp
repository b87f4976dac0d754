/*
 * Tests SettingsStore, which keeps the shared settings part as one versioned JSON text in the
 * LocalStorage table, together with updateSettings and setSettingByPath. load reads and normalises
 * that text, falls back to defaults when it is missing or unreadable, and rewrites an older
 * version at once. save and saveChanges write only when the text would change, blank API keys and
 * drop window-only fields. changeSettings applies a function to the stored settings, and the
 * two-connection test shows that concurrent changes are not lost. setSettingByPath parses a text
 * value for a dotted path and refuses unknown fields, keys and out-of-range values.
 */
#include "core/platform/app_database.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_store.hpp"
#include "core/state/settings_update.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;
using platform::KeyValueTable;

class SettingsStoreTest : public ::testing::Test {
protected:
  testing::TempFolder folder;
  std::unique_ptr<platform::AppDatabase> database = platform::AppDatabase::Open(folder / "app.db");
  // Declared after database, so the store binds to a database that is already open.
  SettingsStore store{*database};

  // Reads the raw stored text, bypassing the store, to check what is actually on disk.
  std::optional<std::string> storedText() {
    return database->get(KeyValueTable::LocalStorage, kSettingsStorageKey);
  }
};

TEST_F(SettingsStoreTest, FreshProfileLoadsDefaultsAndWritesNothing) {
  const LoadedSettings loaded = store.load();
  EXPECT_EQ(loaded.state, defaultSettingsPart());
  // An empty text and nothing stored show that loading defaults writes nothing back.
  EXPECT_FALSE(loaded.text);
  EXPECT_FALSE(storedText());
}

TEST_F(SettingsStoreTest, SavedTextNeverHoldsAKeyAndKeepsOnlyTheSettingsPart) {
  Json state = defaultSettingsPart();
  state["settings"]["providers"]["openai"]["apiKey"] = "sk-secret-123";
  state["workingDirectoryName"] = "Letters";
  state["view"] = "library";  // a place field: this window's own, never shared
  // save returns the text and whether it was written.
  const auto [text, written] = store.save(state);
  EXPECT_TRUE(written);
  EXPECT_EQ(storedText(), text);
  // The key must not appear anywhere in the text, not just in its own field.
  EXPECT_EQ(text.find("sk-secret"), std::string::npos);
  const Json stored = Json::parse(text);
  EXPECT_EQ(stored["version"], 2);
  // The apiKey field is kept in the text but emptied.
  EXPECT_EQ(stored["state"]["settings"]["providers"]["openai"]["apiKey"], "");
  EXPECT_FALSE(stored["state"].contains("view"));
  // workingDirectoryName is shared and survives the round trip, unlike view.
  EXPECT_EQ(store.load().state["workingDirectoryName"], "Letters");
  EXPECT_FALSE(store.save(state).second) << "the same text is not written twice";
}

TEST_F(SettingsStoreTest, OlderVersionIsMigratedAndWrittenBackAtOnce) {
  database->set(KeyValueTable::LocalStorage, kSettingsStorageKey,
                R"({"state":{"settings":{"theme":"dark","providers":{"openai":{"apiKey":"sk-old"}}},"view":"editor"},"version":1})");
  const LoadedSettings loaded = store.load();
  // version reports what was read (1), even though the text is rewritten as version 2 during this
  // load.
  EXPECT_EQ(loaded.version, 1);
  EXPECT_EQ(loaded.state["settings"]["theme"], "dark");
  const Json rewritten = Json::parse(storedText().value());
  EXPECT_EQ(rewritten["version"], 2);
  EXPECT_EQ(rewritten["state"]["settings"]["providers"]["openai"]["apiKey"], "")
      << "a key an old text held in the clear is gone once loaded";
  EXPECT_FALSE(rewritten["state"].contains("view"));
}

TEST_F(SettingsStoreTest, UnreadableTextCountsAsAbsent) {
  // Invalid JSON, an array and a bare string all fall back to defaults; only an object counts.
  for (const char* text : {"{not json", "[1,2]", "\"text\""}) {
    database->set(KeyValueTable::LocalStorage, kSettingsStorageKey, text);
    EXPECT_EQ(store.load().state, defaultSettingsPart()) << text;
  }
}

// A window saves its whole settings part; what quillmark-cli or another window changed since the
// window last loaded must survive, and the window's own changes (also to null) must land.
TEST_F(SettingsStoreTest, WindowSaveKeepsChangesMadeElsewhereSinceItLoaded) {
  // base is the state the window loaded; the change below lands in the store after it was taken.
  const Json base = store.load().state;
  store.changeSettings([](Json settings) {
    settings["customOutputPath"] = "/from/the/cli";
    return settings;
  });
  Json window = base;
  window["settings"]["theme"] = "dark";
  window["settings"]["providers"]["openai"]["activePromptId"] = nullptr;
  window["workingDirectoryName"] = "Letters";
  // Only what the window changed relative to base is applied onto the current stored state, so
  // customOutputPath, untouched by the window, survives.
  const auto [text, written] = store.saveChanges(base, window);
  EXPECT_TRUE(written);
  const Json stored = store.load().state;
  EXPECT_EQ(stored["settings"]["customOutputPath"], "/from/the/cli");
  EXPECT_EQ(stored["settings"]["theme"], "dark");
  // Setting a field to null counts as a change and is stored as null, not dropped.
  EXPECT_EQ(stored["settings"]["providers"]["openai"]["activePromptId"], nullptr);
  EXPECT_EQ(stored["workingDirectoryName"], "Letters");
  EXPECT_EQ(storedText(), text);
  EXPECT_FALSE(store.saveChanges(window, window).second) << "nothing changed, nothing written";
}

// Two processes are two connections to one file: each change waits for the other.
TEST_F(SettingsStoreTest, ChangesThroughTwoConnectionsAtOnceAreAllKept) {
  // Each thread opens its own connection to the same file and appends 25 models.
  constexpr int kChangesEach = 25;
  auto appendModels = [&](const std::string& prefix) {
    auto connection = platform::AppDatabase::Open(folder / "app.db");
    SettingsStore other(*connection);
    for (int i = 0; i < kChangesEach; ++i) {
      // Each change reads, appends and writes; if two changes interleaved, one append would be
      // lost and the total would fall below 50.
      other.changeSettings([&](Json settings) {
        settings["selectedModels"].push_back(prefix + std::to_string(i));
        return settings;
      });
    }
  };
  std::thread first(appendModels, "a");
  std::thread second(appendModels, "b");
  first.join();
  second.join();
  // 2 × 25 = 50 entries means no change from either connection was lost.
  EXPECT_EQ(store.settings()["selectedModels"].size(), 2u * kChangesEach);
}

TEST(UpdateSettings, AnotherProviderEmptiesTheSelectedModels) {
  Json settings = defaultSettings();
  settings["selectedModels"] = {"a", "b"};
  // Switching to openrouter keeps the selection; switching to google empties it unless the same
  // update supplies selectedModels.
  EXPECT_EQ(updateSettings(settings, {{"selectedProvider", "openrouter"}})["selectedModels"], Json({"a", "b"}));
  EXPECT_EQ(updateSettings(settings, {{"selectedProvider", "google"}})["selectedModels"], Json::array());
  EXPECT_EQ(updateSettings(settings, {{"selectedProvider", "google"}, {"selectedModels", {"c"}}})["selectedModels"],
            Json({"c"}));
}

struct PathCase {
  const char* name;
  const char* path;
  const char* value;
  const char* expected;  // JSON of the field afterwards, or nullptr when refused
};

class SettingByPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SettingByPath, SetsOrRefuses) {
  const PathCase& c = GetParam();
  const Json settings = defaultSettings();
  if (!c.expected) {
    EXPECT_THROW(setSettingByPath(settings, c.path, c.value), util::Error);
    return;
  }
  const Json updated = setSettingByPath(settings, c.path, c.value);
  // Turns the dotted path into a JSON pointer, e.g. "providers.openai.primaryModel.maxTokens"
  // becomes "/providers/openai/primaryModel/maxTokens".
  std::string pointer = "/" + std::string(c.path);
  for (char& ch : pointer) ch = ch == '.' ? '/' : ch;
  EXPECT_EQ(updated.at(Json::json_pointer(pointer)), Json::parse(c.expected));
}

// Ranges seen in the cases: threadCount 3 is accepted and 9 refused; maxTokens 12000 is accepted,
// 999 and 16001 refused; temperature 1 is accepted, 1.5, 1e400 and NaN refused. Hex and blank
// numbers are refused, a retired model is replaced as on loading, and apiKey and whole records
// cannot be set this way.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingByPath,
    ::testing::Values(
        PathCase{"thread_count", "threadCount", "3", "3"},
        PathCase{"thread_count_out_of_range", "threadCount", "9", nullptr},
        PathCase{"thread_count_not_a_number", "threadCount", "many", nullptr},
        PathCase{"local_base_url_as_plain_text", "providers.local.baseUrl", "http://127.0.0.1:8080/v1",
                 R"("http://127.0.0.1:8080/v1")"},
        PathCase{"nested_model_field", "providers.openai.primaryModel.maxTokens", "12000", "12000"},
        PathCase{"max_tokens_below_the_slider", "providers.openai.primaryModel.maxTokens", "999", nullptr},
        PathCase{"max_tokens_above_the_slider", "providers.local.fallbackModel.maxTokens", "16001", nullptr},
        PathCase{"temperature_at_the_top", "providers.google.fallbackModel.temperature", "1", "1"},
        PathCase{"temperature_above_the_slider", "providers.google.primaryModel.temperature", "1.5", nullptr},
        PathCase{"temperature_too_large_to_hold", "providers.google.primaryModel.temperature", "1e400", nullptr},
        PathCase{"temperature_not_a_number", "providers.google.primaryModel.temperature", "NaN", nullptr},
        PathCase{"max_tokens_in_hexadecimal", "providers.openai.primaryModel.maxTokens", "0x1000", nullptr},
        PathCase{"max_tokens_blank", "providers.openai.primaryModel.maxTokens", "", nullptr},
        PathCase{"retired_model_is_replaced", "providers.openai.primaryModel.model", "gpt-5-mini",
                 R"("gpt-6.1-terra")"},
        PathCase{"boolean", "linePositions", "true", "true"},
        PathCase{"theme_unknown", "theme", "purple", nullptr},
        PathCase{"run_mode_absent_until_chosen", "runMode", "batch", R"("batch")"},
        PathCase{"run_mode_unknown", "runMode", "later", nullptr},
        PathCase{"unknown_field", "colour", "red", nullptr},
        PathCase{"api_key_refused", "providers.openai.apiKey", "sk-1", nullptr},
        PathCase{"record_is_not_plain", "providers.openai", "{}", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::state
