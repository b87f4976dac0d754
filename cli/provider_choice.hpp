#pragma once
// What the provider verbs share: which provider, model and key a verb uses (the saved
// settings with flags over them; the key from QUILLMARK_API_KEY or the credential store), and
// reading a page image.

#include "cli/flags.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/engine/model_settings.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/state/providers.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::cli {

struct ProviderChoice {
  std::string provider;
  std::string apiKey;
  std::string baseUrl;  // the local server's; empty elsewhere
  engine::ModelSettings model;          // the provider's primary model settings
  engine::ModelSettings fallbackModel;  // and its fallback model's
  std::string cleanupPrompt;    // the clean-up template in use; empty means the default
  std::optional<std::string> chosenModel;  // --model, over the primary model
  frontend::AppSettings settings;          // as read for this choice
};

// --provider ID, --model M and --base-url URL as given.
struct ProviderFlags {
  std::optional<std::string> provider;
  std::optional<std::string> model;
  std::optional<std::string> baseUrl;
};

// The flags of the verbs that call a provider, setting `member` of the verb's options. Without
// `withModel` the verb declares its own --model.
template <typename Options>
std::vector<Flag<Options>> providerFlags(ProviderFlags Options::*member, bool withModel = true) {
  std::vector<Flag<Options>> flags;
  flags.push_back({"--provider", "ID", state::providerIdList(" or ") + "; default: Settings",
                   [member](Options& options, const std::string& value) { (options.*member).provider = value; }});
  if (withModel) {
    flags.push_back({"--model", "M", "the model; default: the provider's primary model in Settings",
                     [member](Options& options, const std::string& value) { (options.*member).model = value; }});
  }
  flags.push_back({"--base-url", "URL", "the local server's address; default: Settings",
                   [member](Options& options, const std::string& value) { (options.*member).baseUrl = value; }});
  return flags;
}

// The saved settings (the app database) with the flags over them. Throws UsageError for an
// unknown provider or an address for a provider that takes none, util::Error when no key can
// be found for a provider that needs one.
ProviderChoice chooseProvider(const ProviderFlags& flags);

// A clean-up request with the choice's provider, key, model and clean-up prompt; the text,
// image and mode are the caller's.
engine::CleanupPageRequest cleanupRequestFor(const ProviderChoice& choice);

// The key a provider's requests carry: QUILLMARK_API_KEY when set, else the stored key; "" for
// a provider that needs none. util::Error naming both ways when there is none.
std::string requireApiKey(const std::string& provider);
// The same, std::nullopt when there is none (or no credential store to ask).
std::optional<std::string> findApiKey(const std::string& provider);

// The whole file; util::Error (Io) when it cannot be read.
std::string readFileBytes(const std::string& path);

// The same for a page image, which must be a regular file (never a pipe or a device) within
// the pixel budget; util::Error (Invalid) names it otherwise.
std::string readImageFile(const std::string& path);

// A page image as providers take it: base64 JPEG. A PNG is re-encoded; anything else is
// refused with util::Error.
std::string pageImageBase64(const std::string& path);

// "$0.001234", or "unknown".
std::string dollars(const std::optional<double>& cost);

}  // namespace quillmark::cli
