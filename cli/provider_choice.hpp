#pragma once
// What the provider verbs share: which provider, model and key a verb uses (the saved
// settings with flags over them; the key from QUILLMARK_API_KEY or the credential store), and
// reading a page image.

#include "core/engine/model_settings.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::cli {

struct ProviderChoice {
  std::string provider;
  std::string apiKey;
  std::string baseUrl;  // the local server's; empty elsewhere
  engine::ModelSettings model;  // the provider's primary model settings
  std::string cleanupPrompt;    // the clean-up template in use; empty means the default
};

// The saved settings (the app database) with --provider ID, --model M and --base-url URL over
// them; the flags are taken out of `arguments` (the rest stays).
// Throws UsageError for an unknown provider or a flag without its value, util::Error when no
// key can be found for a provider that needs one.
ProviderChoice chooseProvider(std::vector<std::string>& arguments);

// The value after `flag` (removed with it), if the flag is present.
std::optional<std::string> takeOption(std::vector<std::string>& arguments, const std::string& flag);

// The whole file; util::Error (Io) when it cannot be read.
std::string readFileBytes(const std::string& path);

// A page image as providers take it: base64 JPEG. A PNG is re-encoded; anything else is
// refused with util::Error.
std::string pageImageBase64(const std::string& path);

// "$0.001234", or "unknown".
std::string dollars(const std::optional<double>& cost);

}  // namespace quillmark::cli
