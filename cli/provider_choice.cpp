#include "cli/provider_choice.hpp"

#include "cli/verb.hpp"
#include "core/engine/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/api_keys.hpp"
#include "core/state/providers.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_store.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace quillmark::cli {
namespace {

// The label a provider list shows, for messages.
std::string providerLabel(const std::string& id) {
  if (id == "google") return "Google Gemini";
  if (id == "openai") return "OpenAI";
  if (id == "anthropic") return "Anthropic";
  if (id == "local") return "Local Models";
  return "OpenRouter";
}

// QUILLMARK_API_KEY serves servers and CI; a desktop user's key is in the credential store.
std::string findApiKey(const std::string& provider) {
  if (const char* key = std::getenv("QUILLMARK_API_KEY"); key && *key) return key;
  const bool local = provider == "local";
  try {
    if (auto stored = platform::systemCredentialStore().read(state::apiKeyAccount(provider))) return *stored;
  } catch (const util::Error&) {
    if (!local) throw;
  }
  if (local) return "";  // a local server usually needs no key
  throw util::Error(util::ErrorKind::Invalid, "No API key for " + providerLabel(provider) +
                                                  ": set QUILLMARK_API_KEY or save the key in Settings");
}

std::string textField(const nlohmann::ordered_json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<std::string>() : "";
}

constexpr int kPngToJpegQuality = 92;

bool startsWith(const std::string& bytes, std::string_view magic) {
  return bytes.compare(0, magic.size(), magic) == 0;
}

// Providers are always sent JPEG: a PNG is re-encoded, a JPEG passes unchanged.
std::string jpegBytes(const std::string& path) {
  const std::string bytes = readFileBytes(path);
  if (startsWith(bytes, "\xFF\xD8\xFF")) return bytes;
  if (!startsWith(bytes, "\x89PNG\r\n\x1A\n")) {
    throw util::Error(util::ErrorKind::Invalid, path + ": not a JPEG or PNG image");
  }
  const std::vector<uchar> encoded(bytes.begin(), bytes.end());
  const cv::Mat image = cv::imdecode(encoded, cv::IMREAD_COLOR);
  if (image.empty()) throw util::Error(util::ErrorKind::Format, path + ": the PNG image cannot be decoded");
  std::vector<uchar> jpeg;
  cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kPngToJpegQuality});
  return std::string(jpeg.begin(), jpeg.end());
}

}  // namespace

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, path + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string pageImageBase64(const std::string& path) { return util::base64Encode(jpegBytes(path)); }

std::string dollars(const std::optional<double>& cost) {
  if (!cost) return "unknown";
  std::ostringstream text;
  text << "$" << std::fixed << std::setprecision(6) << *cost;
  return text.str();
}

std::optional<std::string> takeOption(std::vector<std::string>& arguments, const std::string& flag) {
  const auto found = std::find(arguments.begin(), arguments.end(), flag);
  if (found == arguments.end()) return std::nullopt;
  if (found + 1 == arguments.end()) throw UsageError{flag + " needs a value"};
  std::string value = *(found + 1);
  arguments.erase(found, found + 2);
  return value;
}

ProviderChoice chooseProvider(std::vector<std::string>& arguments) {
  platform::AppDatabase& database = platform::AppDatabase::shared();
  // Requests are priced from the model list the last refresh stored, as in the app.
  engine::loadStoredModelPrices(database);
  const nlohmann::ordered_json settings = state::SettingsStore(database).settings();
  const std::string id =
      takeOption(arguments, "--provider").value_or(textField(settings, "selectedProvider"));
  if (!state::isProviderId(id)) {
    throw UsageError{"unknown provider '" + id + "' (openrouter, google, openai, anthropic, local)"};
  }
  const auto providers = settings.find("providers");
  const bool stored = providers != settings.end() && providers->contains(id);
  const nlohmann::ordered_json record = stored ? (*providers)[id] : state::defaultProviderSettings(id);
  ProviderChoice choice;
  choice.provider = id;
  choice.model = engine::modelSettingsFromJson(record.value("primaryModel", nlohmann::ordered_json::object()));
  if (auto model = takeOption(arguments, "--model")) choice.model.model = *model;
  choice.baseUrl = takeOption(arguments, "--base-url").value_or(id == "local" ? textField(record, "baseUrl") : "");
  if (!choice.baseUrl.empty() && id != "local") throw UsageError{"--base-url is for --provider local"};
  choice.cleanupPrompt = textField(settings, "cleanupPrompt");
  choice.apiKey = findApiKey(id);
  return choice;
}

}  // namespace quillmark::cli
