#include "core/state/providers.hpp"

#include <algorithm>

namespace quillmark::state {

const std::vector<std::string>& providerIds() {
  static const std::vector<std::string> ids = {"openrouter", "google", "openai", "anthropic", "local"};
  return ids;
}

bool isProviderId(std::string_view id) {
  const auto& ids = providerIds();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace quillmark::state
