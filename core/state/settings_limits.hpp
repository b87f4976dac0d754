#pragma once
// The ranges the settings screens allow for numbers the user sets: the sliders of temperature
// and max tokens, and the number of workers. quillmark-cli refuses what the screens could not
// set, and the screens draw their sliders from the same table (served as `settings_limits`).

#include <nlohmann/json.hpp>

#include <string_view>

namespace quillmark::state {

struct NumberRange {
  double min;
  double max;
  double step;
};

inline constexpr NumberRange kTemperatureRange{0, 1, 0.1};
inline constexpr NumberRange kMaxTokensRange{1000, 16000, 1000};
inline constexpr NumberRange kThreadCountRange{1, 5, 1};

// The range of a model settings field (`temperature`, `maxTokens`), or null when it has none.
inline const NumberRange* modelFieldRange(std::string_view field) {
  if (field == "temperature") return &kTemperatureRange;
  if (field == "maxTokens") return &kMaxTokensRange;
  return nullptr;
}

// {temperature: {min, max, step}, maxTokens: {...}, threadCount: {...}} for the screens.
inline nlohmann::json settingsLimitsJson() {
  const auto range = [](const NumberRange& r) { return nlohmann::json{{"min", r.min}, {"max", r.max}, {"step", r.step}}; };
  return {{"temperature", range(kTemperatureRange)},
          {"maxTokens", range(kMaxTokensRange)},
          {"threadCount", range(kThreadCountRange)}};
}

}  // namespace quillmark::state
