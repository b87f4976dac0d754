#pragma once
// The request of a page's clean-up, built the same way for every front end: a provider with its
// key, the provider's address and primary model in the settings with the caller's choices over
// them, and the settings' clean-up prompt. The viewer's "AI Cleanup" dialog uses the selected
// provider; quillmark-cli the one its flags name.

#include "core/engine/cleanup_page.hpp"
#include "core/frontend/app_settings.hpp"

#include <optional>
#include <string>

namespace quillmark::platform {
class CredentialStore;
}

namespace quillmark::frontend {

// A clean-up's choices over the settings; each empty one takes the setting.
struct CleanupOverrides {
  // Sent in place of the provider's primary model, whose other settings stay.
  std::optional<std::string> model = {};
  std::optional<std::string> baseUrl = {};  // the local server's address over the stored one
};

// The request of `provider` (a known provider id) with `apiKey`; the text, image and mode are
// the caller's.
engine::CleanupPageRequest cleanupRequest(const AppSettings& settings, const std::string& provider,
                                          std::string apiKey, const CleanupOverrides& overrides);

// The viewer's: the selected provider with its stored key and the model the dialog picked.
// Throws util::Error (Invalid, name "NoProvider") "No provider configured." without a selected
// provider, and (Invalid, name "NoApiKey") "Add a {provider name} API key in Settings before
// running AI cleanup." when a provider that needs a key has none.
engine::CleanupPageRequest cleanupPageRequest(const AppSettings& settings, platform::CredentialStore& store,
                                              const std::optional<std::string>& model);

}  // namespace quillmark::frontend
