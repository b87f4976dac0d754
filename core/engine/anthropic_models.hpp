#pragma once
// Anthropic model names: how they are sent and which request fields each family accepts.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

// Trimmed, every dot between two digits a hyphen: "claude-sonnet-4.5" -> "claude-sonnet-4-5".
std::string normalizeAnthropicModel(std::string_view model);

struct AnthropicFamily {
  std::string family;  // opus, sonnet, haiku, fable or mythos
  int major = 0;
  int minor = 0;  // 0 when the name has none
};

// "claude-{family}-{major}[-{minor}]" on a normalised name; anything may follow. A dated
// snapshot ("claude-opus-4-20250514") has no minor: a minor is one or two digits.
std::optional<AnthropicFamily> anthropicFamily(std::string_view normalizedModel);

// Newer models reject a temperature.
bool anthropicAcceptsTemperature(std::string_view normalizedModel);
// Models that take an effort setting (and reason before answering).
bool isAnthropicEffortCapable(std::string_view normalizedModel);

}  // namespace quillmark::engine
