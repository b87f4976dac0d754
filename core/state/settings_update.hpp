#pragma once
// The rule-bearing changes of the settings record, shared by the CLI and the runs. The window's
// store applies the same rules to its own copy.

#include <nlohmann/json.hpp>

#include <string>

namespace quillmark::state {

// Merges `partial` into `settings`. A `selectedProvider` different from the current one empties
// `selectedModels` first (a `selectedModels` in the same partial still wins).
nlohmann::ordered_json updateSettings(const nlohmann::ordered_json& settings,
                                      const nlohmann::ordered_json& partial);

// Sets one plain field named by a dotted path ("threadCount", "providers.local.baseUrl",
// "providers.openai.primaryModel.maxTokens"). `valueText` is read as JSON when it parses
// (3, true, null, "text", [..]) and as a string otherwise. The field must exist in the record
// (or be `runMode`, absent until first chosen) and the value must have its type and be one the
// screens allow; `apiKey` is refused (keys go to the credential store).
// Throws util::Error (Invalid) with a message naming the path. Then normalises.
nlohmann::ordered_json setSettingByPath(const nlohmann::ordered_json& settings, const std::string& path,
                                        const std::string& valueText);

}  // namespace quillmark::state
