/*
 * Builds the default settings record from a per-provider model table and the shared prompts.
 * defaultProviderSettings looks a provider up in that table and assembles its record, with a
 * primary and a fallback model record built by modelRecord. defaultSettings calls it for each id
 * from providerIds and wraps the results with the app-wide defaults, and defaultSettingsPart nests
 * that record under `settings` beside the other persisted fields. Records are ordered_json, so
 * keys come out in insertion order.
 */
#include "core/state/settings_defaults.hpp"

#include "core/state/default_prompts.hpp"
#include "core/state/providers.hpp"

#include <map>

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;

constexpr double kDefaultTemperature = 0.1;
constexpr int kDefaultThreadCount = 2;
constexpr const char* kLocalServerBaseUrl = "http://localhost:11434/v1";

// One row of the provider table: the model names for the primary and fallback slots, the max
// tokens both slots share, and each slot's own topP.
struct ModelDefaults {
  const char* primary;
  const char* fallback;
  int maxTokens;
  double primaryTopP;
  double fallbackTopP;
};

// Built once on the first call as a function-local static and returned by reference. The key is
// the provider id that defaultProviderSettings looks up.
const std::map<std::string, ModelDefaults>& modelDefaults() {
  static const std::map<std::string, ModelDefaults> table = {
      {"openrouter", {"google/gemini-3.5-flash-lite", "qwen/qwen3-vl-235b-a22b-instruct", 8000, 0.95, 0.9}},
      {"google", {"gemini-3.5-flash-lite", "gemini-2.5-flash-lite", 8000, 0.95, 0.9}},
      {"openai", {"gpt-6.1-terra", "gpt-5.4", 8000, 0.9, 0.9}},
      {"anthropic", {"claude-sonnet-5.5", "claude-opus-5.5", 8000, 0.95, 0.9}},
      {"local", {"llava:7b", "llava:13b", 4096, 0.95, 0.9}},
  };
  return table;
}

// Every model record starts with temperature and max tokens both enabled at the same temperature.
// Only the name, max tokens, topP and prompt differ between slots.
Json modelRecord(const char* model, int maxTokens, double topP, std::string_view prompt) {
  return Json{{"model", model},         {"temperature", kDefaultTemperature},
              {"temperatureEnabled", true}, {"maxTokens", maxTokens},
              {"maxTokensEnabled", true},   {"topP", topP},
              {"prompt", std::string(prompt)}};
}

Json savedPrompt(std::string_view id, std::string_view name, std::string_view text) {
  return Json{{"id", std::string(id)}, {"name", std::string(name)}, {"text", std::string(text)}};
}

}  // namespace

Json defaultProviderSettings(const std::string& provider) {
  const auto defaults = modelDefaults().find(provider);
  // An id missing from the table yields JSON null rather than an object. defaultSettings would
  // store that null for any id that providerIds lists but the table lacks.
  if (defaults == modelDefaults().end()) return nullptr;
  const ModelDefaults& models = defaults->second;
  // Insertion order sets the key order: apiKey first, then baseUrl for local only, then the
  // remaining fields.
  Json record = {{"apiKey", ""}};
  if (provider == "local") record["baseUrl"] = kLocalServerBaseUrl;
  record["fallbackEnabled"] = false;
  record["activePromptId"] = std::string(kDefaultPromptId);
  record["primaryModel"] =
      modelRecord(models.primary, models.maxTokens, models.primaryTopP, kDefaultTranscriptionPrompt);
  record["fallbackModel"] =
      modelRecord(models.fallback, models.maxTokens, models.fallbackTopP, kDefaultFallbackPrompt);
  return record;
}

Json defaultSettings() {
  Json providers = Json::object();
  // One record per id from providerIds, each built fresh.
  for (const std::string& id : providerIds()) providers[id] = defaultProviderSettings(id);
  return Json{
      {"selectedProvider", "openrouter"},
      {"selectedModels", Json::array()},
      {"threadCount", kDefaultThreadCount},
      {"theme", "system"},
      {"providers", providers},
      {"exports", {{"pageSize", "letter"}, {"fontSize", "medium"}, {"fontFamily", "sans-serif"}}},
      {"autosaveEnabled", true},
      {"librarySortByFileName", true},
      {"linePositions", false},
      {"savedPrompts", Json::array({savedPrompt(kDefaultPromptId, kDefaultPromptName,
                                                kDefaultTranscriptionPrompt)})},
      {"cleanupPrompt", std::string(kDefaultCleanupPrompt)},
      {"savedCleanupPrompts", Json::array({savedPrompt(kDefaultCleanupPromptId, kDefaultCleanupPromptName,
                                                       kDefaultCleanupPrompt)})},
      {"activeCleanupPromptId", std::string(kDefaultCleanupPromptId)},
      {"outputFormat", "pdf-with-images"},
      {"outputMode", "downloads"},
      {"customOutputPath", ""},
  };
}

// The three fields beside `settings` start as null, or as an ascending sort by file name.
// settingsPartFromState copies stored fields over these.
Json defaultSettingsPart() {
  return Json{{"settings", defaultSettings()},
              {"workingDirectoryName", nullptr},
              {"lastLibrarySearchScope", nullptr},
              {"librarySearchSort", {{"key", "fileName"}, {"dir", "asc"}}}};
}

}  // namespace quillmark::state
