#include "cli/provider_choice.hpp"

#include "cli/verb.hpp"
#include "core/engine/remote_models.hpp"
#include "core/platform/app_database.hpp"
#include "core/frontend/api_key.hpp"
#include "core/frontend/app_settings.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/providers.hpp"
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

// QUILLMARK_API_KEY serves servers and CI; a desktop user's key is in the credential store.
std::string requireApiKey(const std::string& provider) {
  std::optional<std::string> given;
  if (const char* key = std::getenv("QUILLMARK_API_KEY"); key && *key) given = key;
  if (auto key = frontend::findApiKey(provider, platform::systemCredentialStore(), given)) return *key;
  throw util::Error(util::ErrorKind::Invalid, "No API key for " + state::providerLabel(provider) +
                                                  ": set QUILLMARK_API_KEY or save the key in Settings");
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw util::Error(util::ErrorKind::Io, path + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string pageImageBase64(const std::string& path) { return util::base64Encode(jpegBytes(path)); }

engine::CleanupPageRequest cleanupRequestFor(const ProviderChoice& choice) {
  engine::CleanupPageRequest request;
  request.providerName = choice.provider;
  request.apiKey = choice.apiKey;
  request.baseUrl = choice.baseUrl;
  request.primaryModel = choice.model;
  if (!choice.cleanupPrompt.empty()) request.promptTemplate = choice.cleanupPrompt;
  return request;
}

std::string dollars(const std::optional<double>& cost) {
  if (!cost) return "unknown";
  std::ostringstream text;
  text << "$" << std::fixed << std::setprecision(6) << *cost;
  return text.str();
}

ProviderChoice chooseProvider(const ProviderFlags& flags) {
  platform::AppDatabase& database = platform::AppDatabase::shared();
  // Requests are priced from the model list the last refresh stored, as in the app.
  engine::loadStoredModelPrices(database);
  const frontend::AppSettings settings = frontend::loadAppSettings(database);
  const std::string id = flags.provider.value_or(settings.selectedProvider);
  const state::ProviderInfo* info = state::lookupProvider(id);
  if (!info) throw UsageError{"unknown provider '" + id + "' (" + state::providerIdList() + ")"};
  const engine::ProviderSettings& stored = settings.provider(id);
  ProviderChoice choice;
  choice.provider = id;
  choice.model = stored.primaryModel;
  choice.fallbackModel = stored.fallbackModel;
  if (flags.model) choice.model.model = *flags.model;
  choice.baseUrl = flags.baseUrl.value_or(stored.baseUrl);
  if (!choice.baseUrl.empty() && !info->serverAddress) throw UsageError{"--base-url is for --provider local"};
  choice.cleanupPrompt = settings.cleanupPrompt;
  choice.apiKey = requireApiKey(id);
  return choice;
}

}  // namespace quillmark::cli
