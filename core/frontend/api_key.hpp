#pragma once
// Which key a provider's requests carry. Keys live in the credential store under
// "apiKey.{provider}"; a server on the user's own computer usually needs none, so for such a
// provider a missing key or an unreachable store is no failure.

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::platform {
class CredentialStore;
}

namespace quillmark::frontend {

// `given` when it is set and not empty (quillmark-cli's QUILLMARK_API_KEY), else the stored
// key. nullopt when a provider that needs a key has none; "" for one that needs none.
// Throws util::Error when the store fails for a provider that needs a key, or (Invalid) for
// an unknown provider. Any thread.
std::optional<std::string> findApiKey(std::string_view provider, platform::CredentialStore& store,
                                      const std::optional<std::string>& given = std::nullopt);

}  // namespace quillmark::frontend
