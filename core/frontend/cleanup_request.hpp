#pragma once
// The clean-up request of the viewer's "AI Cleanup" dialog: the selected provider of the
// settings with its key, primary model and clean-up prompt, and the model the dialog picked.

#include "core/engine/cleanup_page.hpp"
#include "core/frontend/app_settings.hpp"

#include <optional>
#include <string>

namespace quillmark::platform {
class CredentialStore;
}

namespace quillmark::frontend {

// Throws util::Error (Invalid, name "NoProvider") "No provider configured." without a selected
// provider, and (Invalid, name "NoApiKey") "Add a {provider name} API key in Settings before
// running AI cleanup." when a provider that needs a key has none.
engine::CleanupPageRequest cleanupPageRequest(const AppSettings& settings, platform::CredentialStore& store,
                                              const std::optional<std::string>& model);

}  // namespace quillmark::frontend
