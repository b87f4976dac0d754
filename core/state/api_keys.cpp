/*
 * Derives credential-store account names from the provider table's ids, and blanks API keys in a
 * settings document before it is stored, leaving each field present.
 */
#include "core/state/api_keys.hpp"

#include "core/state/providers.hpp"

namespace quillmark::state {

std::string apiKeyAccount(const std::string& provider) { return "apiKey." + provider; }

std::vector<std::string> apiKeyAccounts() {
  std::vector<std::string> accounts;
  for (const std::string& id : providerIds()) accounts.push_back(apiKeyAccount(id));
  return accounts;
}

void blankApiKeys(nlohmann::ordered_json& settings) {
  if (!settings.is_object()) return;
  const auto providers = settings.find("providers");
  // A settings value with no providers object is left as it is; only records that already hold
  // apiKey change.
  if (providers == settings.end() || !providers->is_object()) return;
  for (auto& [id, record] : providers->items()) {
    if (record.is_object() && record.contains("apiKey")) record["apiKey"] = "";
  }
}

}  // namespace quillmark::state
