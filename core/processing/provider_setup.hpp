#pragma once
// The provider of a run from the settings record: the selected provider's models and fallback,
// with the key the caller read from the credential store.

#include "core/processing/run_request.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quillmark::processing {

// `settings` is the normalised settings record. `providerId` empty: its selectedProvider.
// `models` empty: its selectedModels when the provider is the selected one. Throws util::Error
// (Invalid) for an unknown provider.
RunProvider runProviderFromSettings(const nlohmann::ordered_json& settings, std::string providerId,
                                    std::vector<std::string> models, std::string apiKey);

// The worker count a run uses: the setting, kept within 1 to 5.
int clampThreadCount(int threadCount);

}  // namespace quillmark::processing
