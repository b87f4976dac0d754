#pragma once
// The provider identifiers used in settings, records and messages, in the settings' order.

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::state {

const std::vector<std::string>& providerIds();  // openrouter, google, openai, anthropic, local
bool isProviderId(std::string_view id);

}  // namespace quillmark::state
