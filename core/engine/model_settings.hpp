#pragma once
// The narrow view of a provider's model settings that a client needs for one request. The
// settings record keeps more; callers convert with modelSettingsFromJson so the clients do not
// depend on how settings are stored.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::engine {

struct ModelSettings {
  std::string model;
  std::string prompt;
  std::optional<double> temperature;
  bool temperatureEnabled = true;  // an absent flag counts as on
  std::optional<long long> maxTokens;
  bool maxTokensEnabled = true;
  std::optional<double> topP;
  // Extra body fields typed by the user: an object of strings, numbers and booleans. Merged
  // into transcription requests only.
  nlohmann::ordered_json customParameters = nlohmann::ordered_json::object();
};

// Reads `model`, `prompt`, `temperature`, `temperatureEnabled`, `maxTokens`,
// `maxTokensEnabled`, `topP` and `customParameters` from a model settings record; missing or
// mistyped fields keep their defaults. Never throws.
ModelSettings modelSettingsFromJson(const nlohmann::ordered_json& record);

}  // namespace quillmark::engine
