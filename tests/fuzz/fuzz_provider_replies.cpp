// Whatever a provider (or something pretending to be one) answers: every client reads the
// reply, for transcription with and without line positions and for clean-up. The first input
// byte picks the provider, the second the status, the third what is asked; the rest is the
// reply body, its first line also sent as Retry-After. The answer is a result or the
// system's own error, never a crash or a stray library exception.

#include "fuzz_input.hpp"

#include "core/engine/line_box_request.hpp"
#include "core/engine/provider_client.hpp"

#include <array>

using namespace quillmark;

namespace {

class ReplayHttp final : public platform::HttpClient {
public:
  platform::HttpResponse reply;
  platform::HttpResponse send(const platform::HttpRequest&, std::stop_token,
                              const platform::HttpChunkSink& onChunk) override {
    if (onChunk) {
      onChunk(reply.body);
      platform::HttpResponse streamed = reply;
      streamed.body.clear();
      return streamed;
    }
    return reply;
  }
};

constexpr std::array<const char*, 5> kProviders{"openrouter", "openai", "anthropic", "google", "local"};
constexpr std::array<long, 8> kStatuses{200, 200, 200, 429, 529, 500, 401, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string provider = kProviders[data[0] % kProviders.size()];
  const std::uint8_t asked = data[2];
  ReplayHttp http;
  http.reply.status = kStatuses[data[1] % kStatuses.size()];
  http.reply.body = std::string(fuzz::bytesOf(data + 3, size - 3));
  http.reply.headers = {{"Retry-After", http.reply.body.substr(0, http.reply.body.find('\n'))}};
  if (http.reply.status == 0) http.reply.transportError = 28;  // timed out

  engine::ClientServices services = engine::defaultClientServices();
  services.http = &http;
  const auto client = engine::createProviderClient(provider, "key", {}, services);
  engine::ModelSettings config;
  config.model = asked & 8 ? "claude-sonnet-4-5-20250929" : "gpt-4o";
  config.prompt = "Transcribe";

  if (asked & 1) {
    engine::CleanupRequest request;
    request.textPrompt = "Clean";
    if (asked & 2) request.imageBase64 = "AAAA";
    request.config = config;
    fuzz::expectOwnErrors("cleanup", [&] { client->cleanup(request); });
  } else {
    const engine::LineBoxRequest boxes(asked & 4 ? engine::BoxFormat::Pixels : engine::BoxFormat::Grid, 1000, 1400);
    engine::TranscriptionRequest request;
    request.imageBase64 = "AAAA";
    request.config = config;
    if (asked & 2) request.lineBoxes = &boxes;
    fuzz::expectOwnErrors("transcribe", [&] { client->transcribe(request); });
  }
  return 0;
}
