/*
 * Resolves the key for a provider's requests: an unknown provider throws first, then a non-empty
 * given key wins over the stored one.
 */
#include "core/frontend/api_key.hpp"

#include "core/platform/credential_store.hpp"
#include "core/state/api_keys.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

namespace quillmark::frontend {

std::optional<std::string> findApiKey(std::string_view provider, platform::CredentialStore& store,
                                      const std::optional<std::string>& given) {
  const state::ProviderInfo* info = state::lookupProvider(provider);
  if (!info) throw util::Error(util::ErrorKind::Invalid, "Unknown provider: " + std::string(provider));
  if (given && !given->empty()) return given;
  try {
    if (auto stored = store.read(state::apiKeyAccount(std::string(provider)))) return stored;
  } catch (const util::Error&) {
    // A store failure is fatal only for a provider that needs a key; any other provider falls
    // through to the empty key below.
    if (info->keyNeeded) throw;
  }
  if (!info->keyNeeded) return std::string();
  return std::nullopt;
}

}  // namespace quillmark::frontend
