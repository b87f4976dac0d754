/*
 * Chooses the provider, model, address and key a verb uses: the saved settings, with any flags
 * laid over them. The key comes from QUILLMARK_API_KEY together with the credential store.
 * requireApiKey fails when neither yields one, while findApiKey settles for the environment's key.
 * It also reads page images after a regular-file check and a pixel-budget check, and hands them to
 * providers as base64 JPEG, re-encoding PNGs.
 */
#include "cli/provider_choice.hpp"

#include "cli/verb.hpp"
#include "core/catalogue/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/frontend/api_key.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/pixel_budget.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/frontend/cleanup_request.hpp"
#include "core/platform/credential_store.hpp"
#include "core/platform/file_bytes.hpp"
#include "core/state/providers.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace quillmark::cli {
namespace {

// The key from the credential store. A server without a desktop session often has no store
// to reach (no D-Bus session bus); the user is told the way that works there.
std::optional<std::string> storedApiKey(const std::string& provider, const std::optional<std::string>& given) {
  try {
    return frontend::findApiKey(provider, platform::systemCredentialStore(), given);
  } catch (const util::Error& error) {
    // Errors other than Io propagate unchanged. An Io error keeps its kind and name and gains the
    // hint.
    if (error.kind() != util::ErrorKind::Io) throw;
    throw util::Error(util::ErrorKind::Io,
                      std::string(error.what()) +
                          "\nWithout a desktop session, pass the key in QUILLMARK_API_KEY instead.",
                      error.name());
  }
}

// The JPEG quality used only when re-encoding a PNG; a JPEG is never re-encoded.
constexpr double kPngToJpegQuality = 0.92;

bool startsWith(const std::string& bytes, std::string_view magic) {
  return bytes.compare(0, magic.size(), magic) == 0;
}

// Providers are always sent JPEG: a PNG is re-encoded, a JPEG passes unchanged.
std::string jpegBytes(const std::string& path) {
  const std::string bytes = readImageFile(path);
  // The leading bytes decide the format, not the file's extension.
  if (startsWith(bytes, "\xFF\xD8\xFF")) return bytes;
  if (!startsWith(bytes, "\x89PNG\r\n\x1A\n")) {
    throw util::Error(util::ErrorKind::Invalid, path + ": not a JPEG or PNG image");
  }
  cv::Mat image;
  try {
    image = images::decodeImage(bytes);
  } catch (const util::Error& error) {
    // Decode failures keep their kind but are prefixed with the path, so the user sees which page
    // failed.
    throw util::Error(error.kind(), path + ": " + error.what());
  }
  return images::encodeJpeg(image, kPngToJpegQuality);
}

}  // namespace

// QUILLMARK_API_KEY serves servers and CI; a desktop user's key is in the credential store.
std::optional<std::string> environmentKey() {
  // An empty variable counts as unset.
  if (const char* key = std::getenv("QUILLMARK_API_KEY"); key && *key) return std::string(key);
  return std::nullopt;
}

std::optional<std::string> findApiKey(const std::string& provider) {
  const std::optional<std::string> given = environmentKey();
  try {
    return storedApiKey(provider, given);
  } catch (const util::Error&) {
    return given;  // no credential store: only the environment's key
  }
}

std::string requireApiKey(const std::string& provider) {
  // Unlike findApiKey, store errors propagate here, carrying the QUILLMARK_API_KEY hint for Io
  // failures.
  if (auto key = storedApiKey(provider, environmentKey())) return *key;
  throw util::Error(util::ErrorKind::Invalid, "No API key for " + state::providerLabel(provider) +
                                                  ": set QUILLMARK_API_KEY or save the key in Settings");
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Only a failure to open is reported here.
  if (!in) throw util::Error(util::ErrorKind::Io, path + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string readImageFile(const std::string& path) {
  // Checked before any byte is read, so a path naming a pipe or device is refused without reading
  // from it.
  platform::requireRegularFile(path);
  std::string bytes = readFileBytes(path);
  try {
    // The budget is checked on the encoded bytes, before anything decodes them.
    images::requireWithinPixelBudget(bytes);
  } catch (const util::Error& error) {
    throw util::Error(error.kind(), path + ": " + error.what());
  }
  return bytes;
}

std::string pageImageBase64(const std::string& path) { return util::base64Encode(jpegBytes(path)); }

engine::CleanupPageRequest cleanupRequestFor(const ProviderChoice& choice) {
  return frontend::cleanupRequest(choice.settings, choice.provider, choice.apiKey,
                                  {.model = choice.chosenModel, .baseUrl = choice.baseUrl});
}

std::string dollars(const std::optional<double>& cost) {
  // An absent cost prints "unknown". A known one gets six fixed decimals, for example 0.5 gives
  // "$0.500000".
  if (!cost) return "unknown";
  std::ostringstream text;
  text << "$" << std::fixed << std::setprecision(6) << *cost;
  return text.str();
}

ProviderChoice chooseProvider(const ProviderFlags& flags) {
  platform::AppDatabase& database = platform::AppDatabase::shared();
  // Requests are priced from the model list the last refresh stored, as in the app.
  catalogue::loadStoredModelPrices(database);
  const frontend::AppSettings settings = frontend::loadAppSettings(database);
  // --provider wins; otherwise the provider selected in Settings.
  const std::string id = flags.provider.value_or(settings.selectedProvider);
  const state::ProviderInfo* info = state::lookupProvider(id);
  if (!info) throw UsageError{"unknown provider '" + id + "' (" + state::providerIdList() + ")"};
  const engine::ProviderSettings& stored = settings.provider(id);
  ProviderChoice choice;
  choice.provider = id;
  choice.model = stored.primaryModel;
  choice.fallbackModel = stored.fallbackModel;
  // --model replaces only the primary model's name; its other settings and the fallback model stay
  // as stored.
  if (flags.model) choice.model.model = *flags.model;
  choice.baseUrl = flags.baseUrl.value_or(stored.baseUrl);
  // The stored address is used when the flag is absent, so a saved address also triggers this for
  // a provider without serverAddress.
  if (!choice.baseUrl.empty() && !info->serverAddress) throw UsageError{"--base-url is for --provider local"};
  choice.cleanupPrompt = settings.cleanupPrompt;
  // Only the flag's value, std::nullopt without it. cleanupRequestFor passes it on as the model.
  choice.chosenModel = flags.model;
  // Looked up last, so the usage errors above are reported before any credential store is
  // contacted.
  choice.apiKey = requireApiKey(id);
  choice.settings = settings;
  return choice;
}

}  // namespace quillmark::cli
