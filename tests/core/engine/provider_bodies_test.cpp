// The exact requests each client sends: address, headers, and the JSON body with its field
// order, for transcription and clean-up.

#include "core/engine/provider_client.hpp"
#include "tests/core/engine/provider_fixture.hpp"

#include <functional>

namespace quillmark::engine {
namespace {

// Drives each provider client through one request against the fake server and compares what
// arrived with a table of expected requests. Each BodyCase picks a provider, builds its
// ModelSettings lazily and chooses one of three calls: transcription, text clean-up, or clean-up
// with image. It also gives the request target, the body as exact ordered JSON, and headers that
// must match or be absent. The fixture points the hosted providers' endpoints at the fake, while
// the local provider gets the fake's address plus a per-case suffix.
enum class Call { Transcribe, Cleanup, CleanupWithImage };

struct BodyCase {
  const char* name;
  const char* provider;
  std::function<ModelSettings()> settings;
  Call call;
  const char* target;  // path and query
  std::string body;  // the exact JSON, in order
  std::vector<std::pair<const char*, const char*>> headers;  // nullptr value: must be absent
  // Local cases set this empty to check that no Authorization header is sent without a key.
  std::string apiKey = "KEY";
  // This is appended to the fake's base URL to form the client's base address. Cases vary it to
  // show that a trailing slash and a full chat-completions path both end up at
  // /v1/chat/completions.
  const char* localBaseSuffix = "/v1";
};

// Adds one parameter that collides with the built-in model key and one new key. The transcription
// rows show where each lands, and the clean-up rows expect both left out.
ModelSettings withCustom(ModelSettings settings) {
  settings.customParameters = {{"model", "custom/model"}, {"seed", 7}};
  return settings;
}

// Turns off temperature and the token limit. The expected bodies then drop those fields, except
// Anthropic, which still sends max_tokens 8192.
ModelSettings switchedOff(ModelSettings settings) {
  settings.temperatureEnabled = false;
  settings.maxTokensEnabled = false;
  return settings;
}

// The user message every chat-completions transcription sends: the prompt text first, then the
// image as a JPEG data URL.
const char* const kChatTranscriptionMessages =
    R"([{"role":"user","content":[{"type":"text","text":"P"},{"type":"image_url","image_url":{"url":"data:image/jpeg;base64,IMG"}}]}])";

// Splices the shared messages array between the fields before and after it, so each case spells
// out only what differs.
std::string chatBody(const std::string& head, const std::string& tail) {
  return head + R"(,"messages":)" + kChatTranscriptionMessages + tail;
}

// Field order differs by provider. OpenRouter puts top_p and usage straight after messages. OpenAI
// puts max_completion_tokens first and drops temperature and top_p for reasoning models. Anthropic
// puts the image before the text for clean-up but after it for transcription.
const std::vector<BodyCase> kBodyCases = {
    {"OpenRouterTranscriptionCustomParametersReplaceTheModel", "openrouter",
     [] { return withCustom(sampleSettings("google/gemini-3.5-flash-lite")); }, Call::Transcribe,
     "/api/v1/chat/completions",
     chatBody(R"({"model":"custom/model")",
              R"(,"top_p":0.95,"usage":{"include":true},"temperature":0.1,"max_tokens":8000,"seed":7})"), {{"Authorization", "Bearer KEY"}, {"Content-Type", "application/json"},
          {"HTTP-Referer", "https://quillmark.app"}, {"X-Title", "Quillmark"}}},
    {"OpenRouterCleanupWithoutImageLimitOrCustomParameters", "openrouter",
     [] { return withCustom(switchedOff(sampleSettings("qwen/qwen3-vl-235b-a22b-instruct"))); },
     Call::Cleanup, "/api/v1/chat/completions",
     R"({"model":"qwen/qwen3-vl-235b-a22b-instruct","messages":[{"role":"user","content":[{"type":"text","text":"CLEAN"}]}],"top_p":0.95,"usage":{"include":true}})",
     {}},
    {"OpenAIReasoningModelGetsNoSampling", "openai",
     [] { return sampleSettings("gpt-5-mini"); }, Call::Transcribe, "/v1/chat/completions", chatBody(R"({"model":"gpt-5-mini")", R"(,"max_completion_tokens":8000})"),
     {{"Authorization", "Bearer KEY"}, {"HTTP-Referer", nullptr}}},
    {"OpenAIOSeriesCleanupImageAfterText", "openai", [] { return sampleSettings(" o3"); },
     Call::CleanupWithImage, "/v1/chat/completions",
     R"({"model":" o3","messages":[{"role":"user","content":[{"type":"text","text":"CLEAN"},{"type":"image_url","image_url":{"url":"data:image/jpeg;base64,IMG"}}]}],"max_completion_tokens":8000})",
     {}},
    {"OpenAIOlderModelGetsBothSamplingValues", "openai",
     [] { return withCustom(sampleSettings("gpt-4.1")); }, Call::Transcribe,
     "/v1/chat/completions", chatBody(R"({"model":"custom/model")",
              R"(,"max_completion_tokens":8000,"top_p":0.95,"temperature":0.1,"seed":7})"), {}},
    {"AnthropicNormalisesTheNameAndKeepsTemperatureBelow47", "anthropic",
     [] { return withCustom(sampleSettings("claude-opus-4.5")); }, Call::Transcribe, "/v1/messages",
     R"({"model":"custom/model","messages":[{"role":"user","content":[{"type":"text","text":"P"},{"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"IMG"}}]}],"max_tokens":8000,"temperature":0.1,"seed":7})",
     {{"x-api-key", "KEY"}, {"anthropic-version", "2023-06-01"},
      {"anthropic-dangerous-direct-browser-access", "true"}, {"Authorization", nullptr}}},
    {"AnthropicEffortCleanupPutsTheImageFirst", "anthropic",
     [] { return withCustom(sampleSettings("claude-sonnet-4.7")); }, Call::CleanupWithImage,
     "/v1/messages",
     R"({"model":"claude-sonnet-4-7","messages":[{"role":"user","content":[{"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"IMG"}},{"type":"text","text":"CLEAN"}]}],"max_tokens":8000,"output_config":{"effort":"low"}})",
     {}},
    {"AnthropicLimitSwitchedOffStillSends8192", "anthropic",
     [] { return switchedOff(sampleSettings("claude-haiku-4.5")); }, Call::Cleanup, "/v1/messages",
     R"({"model":"claude-haiku-4-5","messages":[{"role":"user","content":[{"type":"text","text":"CLEAN"}]}],"max_tokens":8192})",
     {}},
    {"GeminiCustomParametersLandInGenerationConfig", "google",
     [] { return withCustom(sampleSettings("gemini-3.5-flash-lite")); }, Call::Transcribe,
     "/v1beta/models/gemini-3.5-flash-lite:generateContent?key=K%26Y%3D1",
     R"({"contents":[{"parts":[{"text":"P"},{"inline_data":{"mime_type":"image/jpeg","data":"IMG"}}]}],"generationConfig":{"topP":0.95,"temperature":0.1,"maxOutputTokens":8000,"model":"custom/model","seed":7}})",
     {{"Content-Type", "application/json"}, {"Authorization", nullptr}, {"x-api-key", nullptr}},
     "K&Y=1"},
    {"GeminiCleanupWithoutLimitOrCustomParameters", "google",
     [] { return withCustom(switchedOff(sampleSettings("gemini-2.5-flash-lite"))); },
     Call::CleanupWithImage, "/v1beta/models/gemini-2.5-flash-lite:generateContent?key=KEY",
     R"({"contents":[{"parts":[{"text":"CLEAN"},{"inline_data":{"mime_type":"image/jpeg","data":"IMG"}}]}],"generationConfig":{"topP":0.95}})",
     {}},
    {"LocalWithoutKeySendsNoAuthorization", "local",
     [] { return withCustom(sampleSettings("llava:7b")); }, Call::Transcribe,
     "/v1/chat/completions", chatBody(R"({"model":"custom/model")",
              R"(,"top_p":0.95,"temperature":0.1,"max_tokens":8000,"seed":7})"), {{"Authorization", nullptr}}, "", "/v1/"},
    {"LocalAddressAlreadyEndingInChatCompletions", "local",
     [] { return switchedOff(sampleSettings("llava:13b")); }, Call::Cleanup,
     "/v1/chat/completions",
     R"({"model":"llava:13b","messages":[{"role":"user","content":[{"type":"text","text":"CLEAN"}]}],"top_p":0.95})",
     {{"Authorization", "Bearer KEY"}}, "KEY", "/v1/chat/completions"},
};

class RequestBodies : public ::testing::TestWithParam<BodyCase> {
protected:
  ProviderFixture provider;
};

TEST_P(RequestBodies, MatchTheProviderProtocolExactly) {
  const BodyCase& c = GetParam();
  // An empty JSON object is the only scripted reply; the test examines the outgoing request, not
  // the result.
  provider.fake.script({testing::jsonReply(nlohmann::json::object())});
  // The key reaches the client as written; the Gemini row with key K&Y=1 expects it
  // percent-encoded in the query as K%26Y%3D1.
  const auto client = createProviderClient(c.provider, c.apiKey, provider.fake.baseUrl() + c.localBaseSuffix);
  if (c.call == Call::Transcribe) {
    client->transcribe({.imageBase64 = "IMG", .config = c.settings(), .stop = {}, .lineBoxes = nullptr});
  } else {
    client->cleanup({.textPrompt = "CLEAN",
                     .imageBase64 = c.call == Call::CleanupWithImage ? std::optional<std::string>("IMG")
                                                                     : std::nullopt,
                     .config = c.settings(),
                     .stop = {}});
  }
  const auto requests = provider.fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, c.target);
  // Parsing the expected text as ordered_json keeps its key order, so comparing the dumps checks
  // field order as well as values.
  EXPECT_EQ(requests[0].json().dump(), nlohmann::ordered_json::parse(c.body).dump());
  // Content-Type is checked for every case, so rows need not list it.
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  for (const auto& [header, value] : c.headers) {
    if (value) {
      EXPECT_EQ(requests[0].header(header), value) << header;
    } else {
      EXPECT_FALSE(requests[0].header(header)) << header;
    }
  }
}

// Each row's name becomes its test name, so names must be unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(Clients, RequestBodies, ::testing::ValuesIn(kBodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reaching FAIL means nothing was thrown; the message must name the provider exactly as passed.
TEST(ProviderFactory, UnknownProviderIsRefusedByName) {
  try {
    createProviderClient("mistral", "KEY");
    FAIL() << "no error";
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), "Unknown provider: mistral");
  }
}

}  // namespace
}  // namespace quillmark::engine
