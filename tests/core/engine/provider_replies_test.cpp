// How each client reads a reply: text, finish reason and cost, and how it reports failures:
// RateLimitError with its wait, the user's messages per status, malformed and blocked replies,
// and cancellation while the body streams.

#include "core/engine/provider_client.hpp"
#include "core/engine/rate_limit_error.hpp"
#include "tests/core/engine/provider_fixture.hpp"

#include <chrono>
#include <thread>

namespace quillmark::engine {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedReply;

// Scripts one reply on the fake server, makes a real client call, and checks what the client
// returns or throws. ReplyCase rows check the uniform result per provider: text, finish reason,
// cost and model name. FailureCase rows check the thrown message and, when a wait is expected,
// that a RateLimitError carries it. Standalone tests cover parsing a Retry-After value and two
// ways a stop token ends a call: while the body streams, and before anything is sent. Hosted
// clients reach the fake through the ProviderFixture's endpoint overrides, so each client is built
// while a fixture lives.
struct ReplyCase {
  const char* name;
  const char* provider;
  const char* model;
  ScriptedReply reply;
  bool cleanup;
  std::string text;
  std::optional<std::string> finishReason;
  std::optional<double> cost;
};

// Builds an OpenRouter-style chat reply whose text carries a label, so rows can vary the usage and
// the two finish reasons.
nlohmann::json openRouterReply(const nlohmann::json& usage, const char* finish, const char* native) {
  return {{"choices",
           {{{"message", {{"content", "Transcription: Dear Sir"}}},
             {"finish_reason", finish},
             {"native_finish_reason", native}}}},
          {"usage", usage}};
}

// Usage that reports a cost of exactly zero alongside token counts, to see which calls keep the
// zero.
const nlohmann::json kZeroCostUsage = {{"cost", 0}, {"prompt_tokens", 1000}, {"completion_tokens", 1000}};

// Transcription strips the leading "Transcription:" label and code fences, while clean-up returns
// the text as sent. A reported zero cost stands for transcription, but clean-up falls back to a
// figure computed from tokens. A native finish reason such as RECITATION replaces the generic
// stop. Missing choices or candidates give empty text with no reason or cost rather than an error.
const std::vector<ReplyCase> kReplyCases = {
    {"OpenRouterReportedZeroCostIsKeptForTranscription", "openrouter", "google/gemini-3.5-flash-lite",
     testing::jsonReply(openRouterReply(kZeroCostUsage, "stop", "STOP")), false, "Dear Sir", "stop", 0.0},
    {"OpenRouterZeroCostFallsBackToTokensForCleanup", "openrouter", "google/gemini-3.5-flash-lite",
     testing::jsonReply(openRouterReply(kZeroCostUsage, "stop", "STOP")), true,
     "Transcription: Dear Sir", "stop", 0.0028},
    {"OpenRouterNativeRecitationWinsOverStop", "openrouter", "google/gemini-3.5-flash-lite",
     testing::jsonReply(openRouterReply({{"native_tokens_prompt", 1000}}, "stop", "RECITATION")), false,
     "Dear Sir", "RECITATION", 0.0003},
    {"OpenAICostFromTokens", "openai", "gpt-5.4",
     testing::chatCompletionReply("```\nText\n```", "length",
                                  {{"prompt_tokens", 1000}, {"completion_tokens", 500}}),
     false, "Text", "length", 0.01},
    {"OpenAIMissingChoicesIsEmptyText", "openai", "gpt-5.4", testing::jsonReply({{"id", "x"}}), false,
     "", std::nullopt, std::nullopt},
    {"OpenAIUnknownModelHasNoCost", "openai", "gpt-unknown",
     testing::chatCompletionReply("Text", "stop", {{"prompt_tokens", 10}}), false, "Text", "stop",
     std::nullopt},
    {"AnthropicJoinsTextBlocksAndSkipsThinking", "anthropic", "claude-sonnet-5.5",
     testing::jsonReply({{"content",
                          {{{"type", "thinking"}, {"thinking", "hmm"}},
                           {{"type", "text"}, {"text", "Transcription: line one"}},
                           {{"type", "text"}, {"text", " and two"}}}},
                         {"stop_reason", "max_tokens"},
                         {"usage", {{"input_tokens", 1000}, {"output_tokens", 100}}}}),
     false, "line one and two", "max_tokens", 0.003},
    {"GeminiLeavesOutThoughtParts", "google", "gemini-2.5-flash-lite",
     testing::jsonReply(
         {{"candidates",
           {{{"content", {{"parts", {{{"text", "plan"}, {"thought", true}}, {{"text", "Page text"}}}}}},
             {"finishReason", "MAX_TOKENS"}}}},
          {"usageMetadata", {{"promptTokenCount", 1000}, {"candidatesTokenCount", 1000}}}}),
     false, "Page text", "MAX_TOKENS", 0.0005},
    {"GeminiWithoutCandidatesIsEmptyText", "google", "gemini-2.5-flash-lite",
     testing::jsonReply(nlohmann::json::object()), false, "", std::nullopt, std::nullopt},
    {"LocalNeverReportsACost", "local", "llava:7b",
     testing::chatCompletionReply("Text", "stop", {{"prompt_tokens", 1000}}), false, "Text", "stop",
     std::nullopt},
};

class ProviderReplies : public ::testing::TestWithParam<ReplyCase> {
protected:
  ProviderFixture provider;
};

// Both result types are copied into the same four locals, so one set of checks serves both calls.
TEST_P(ProviderReplies, MapToTheUniformResult) {
  const ReplyCase& c = GetParam();
  provider.fake.script({c.reply});
  const auto client = createProviderClient(c.provider, "KEY", provider.localBaseUrl());
  std::string text;
  std::optional<std::string> finish;
  std::optional<double> cost;
  std::string model;
  if (c.cleanup) {
    const auto result = client->cleanup({.textPrompt = "T", .imageBase64 = std::nullopt,
                                         .config = sampleSettings(c.model), .stop = {}});
    std::tie(text, finish, cost, model) = std::tie(result.text, result.finishReason, result.cost, result.model);
  } else {
    const auto result = client->transcribe({.imageBase64 = "IMG", .config = sampleSettings(c.model),
                                            .stop = {}, .lineBoxes = nullptr});
    std::tie(text, finish, cost, model) = std::tie(result.text, result.finishReason, result.cost, result.model);
  }
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(finish, c.finishReason);
  // The result reports the model name as configured, not its normalised form; claude-sonnet-5.5
  // comes back unchanged.
  EXPECT_EQ(model, c.model);
  // Presence is asserted first; the value is then compared with a tolerance because costs come out
  // of floating-point arithmetic.
  ASSERT_EQ(cost.has_value(), c.cost.has_value());
  if (cost) {
    EXPECT_NEAR(*cost, *c.cost, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, ProviderReplies, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  const char* provider;
  ScriptedReply reply;
  std::string message;
  std::optional<long long> retryAfterMs;  // set: a RateLimitError is expected
  // Set on rows that must fail through cleanup instead of transcribe.
  bool cleanup = false;
};

// A reply with this status, a literal body and no headers, for bodies that are not valid JSON.
ScriptedReply rawReply(int status, const char* body) { return {status, body, {}, false}; }

// A rate limit is recognised by status 429, by 529 from Anthropic only, by Gemini's
// RESOURCE_EXHAUSTED even under 400, and by quota or too-many-requests wording under other
// statuses or inside a 200 reply. Without a Retry-After value the wait is 60000 ms. Other failures
// become plain errors naming the provider and status, with advice added for a refused key or a
// hosted model's 404.
const std::vector<FailureCase> kFailureCases = {
    {"RateLimitWithRetryAfterSeconds", "openrouter", testing::errorReply(429, "Slow down", "7"),
     "Slow down", 7000},
    {"RateLimitWithoutHeaderOrMessage", "openai", rawReply(429, "not json"), "Rate limit exceeded", 60000},
    {"AnthropicOverloaded529", "anthropic", testing::errorReply(529, "Overloaded"), "Overloaded", 60000},
    {"GeminiResourceExhausted", "google",
     testing::errorReply(400, "Quota exceeded", std::nullopt, "RESOURCE_EXHAUSTED"), "Quota exceeded", 60000},
    {"GeminiOtherStatusIsAPlainError", "google",
     testing::errorReply(503, "Unavailable", std::nullopt, "UNAVAILABLE"),
     "Google API error: 503 - Unavailable", std::nullopt},
    {"AnthropicStatus529IsNotALimitElsewhere", "openai", testing::errorReply(529, "Busy"),
     "OpenAI API error: 529 - Busy", std::nullopt},
    {"KeyNotAccepted", "openai", testing::errorReply(401, "Incorrect API key"),
     "OpenAI did not accept the API key. Check the key in Settings. (OpenAI API error: 401 - Incorrect API key)",
     std::nullopt},
    {"UnknownModelAdvisesAnother", "anthropic", testing::errorReply(404, "model: claude-x"),
     "Anthropic API error: 404 - model: claude-x\nIf Anthropic no longer offers this model, choose "
     "another in the model list and start again.",
     std::nullopt},
    {"LocalUnknownModelGetsNoAdvice", "local", testing::errorReply(404, "model not found"),
     "Local model API error: 404 - model not found", std::nullopt},
    {"UnreadableErrorBody", "openrouter", rawReply(500, "<html>oops</html>"), "OpenRouter API error: 500",
     std::nullopt},
    {"ReplyCutOffIsNotUnreachable", "anthropic", {200, std::string(400, ' ') + "{}", {}, false, true},
     "Anthropic's reply was cut off: Transferred a partial file", std::nullopt},
    {"MalformedSuccessBody", "openai", rawReply(200, "{\"choices\": ["),
     "OpenAI sent a reply that is not valid JSON", std::nullopt},
    {"GeminiSafetyBlock", "google",
     testing::jsonReply({{"promptFeedback", {{"blockReason", "PROHIBITED_CONTENT"}}}}),
     "Content blocked by Google safety filters: PROHIBITED_CONTENT", std::nullopt},
    {"OpenRouterCleanupErrorInASuccessfulReply", "openrouter",
     testing::jsonReply({{"error", {{"message", "Upstream failed"}, {"code", 502}}}}),
     "OpenRouter API error: 502 - Upstream failed", std::nullopt, true},
    // Regression: an error inside a 200 reply was read as a reply without text.
    {"ErrorInASuccessfulReplyIsTheProvidersMessage", "openai",
     testing::jsonReply({{"error", {{"message", "The server had an error"}, {"code", "server_error"}}}}),
     "OpenAI API error: The server had an error", std::nullopt},
    {"RateLimitInASuccessfulReplyIsARateLimit", "openrouter",
     {200, R"({"error":{"message":"Rate limit exceeded: free-models-per-min","code":429}})", {{"Retry-After", "12"}},
      false},
     "Rate limit exceeded: free-models-per-min", 12000},
    // A limit told only in the provider's words is a rate limit too, keeping the full message.
    {"QuotaMessageUnderAnotherStatus", "openai", testing::errorReply(403, "Quota exceeded for this minute"),
     "OpenAI API error: 403 - Quota exceeded for this minute", 60000},
    {"TooManyRequestsInASuccessfulReplyWithoutCode", "openrouter",
     testing::jsonReply({{"error", {{"message", "Too many requests, try again later"}}}}),
     "OpenRouter API error: Too many requests, try again later", 60000},
    {"GeminiQuotaInASuccessfulReplyIsARateLimit", "google",
     testing::jsonReply({{"error", {{"message", "Quota exceeded"}, {"status", "RESOURCE_EXHAUSTED"}}}}),
     "Quota exceeded", 60000},
};

class ProviderFailures : public ::testing::TestWithParam<FailureCase> {
protected:
  ProviderFixture provider;
};

// The RateLimitError handler comes first, so rows expecting a wait are checked on it, including
// bridgeText, which puts "RateLimitError: " before the message.
TEST_P(ProviderFailures, ThrowTheUsersMessage) {
  const FailureCase& c = GetParam();
  provider.fake.script({c.reply});
  const auto client = createProviderClient(c.provider, "KEY", provider.localBaseUrl());
  try {
    if (c.cleanup) {
      client->cleanup({.textPrompt = "T", .imageBase64 = std::nullopt,
                       .config = sampleSettings("some-model"), .stop = {}});
    } else {
      client->transcribe({.imageBase64 = "IMG", .config = sampleSettings("some-model"),
                          .stop = {}, .lineBoxes = nullptr});
    }
    // Reaching here means the call returned normally.
    FAIL() << "no error";
  } catch (const RateLimitError& error) {
    ASSERT_TRUE(c.retryAfterMs) << error.what();
    EXPECT_EQ(error.retryAfterMs(), *c.retryAfterMs);
    EXPECT_EQ(error.what(), c.message);
    EXPECT_EQ(error.bridgeText(), "RateLimitError: " + c.message);
  } catch (const util::Error& error) {
    // A plain error on a row that expects a wait fails here.
    EXPECT_FALSE(c.retryAfterMs) << "expected a RateLimitError";
    EXPECT_EQ(error.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, ProviderFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A numeric value is read as seconds and an HTTP date as the gap from now; anything unreadable or
// absent gives the default wait.
TEST(RetryAfter, SecondsOrAnHttpDate) {
  const auto now = std::chrono::system_clock::from_time_t(1'792'567'680);  // 2026-10-21 07:28:00 UTC
  EXPECT_EQ(retryAfterMs("Wed, 21 Oct 2026 07:28:30 GMT", now), 30'000);
  EXPECT_EQ(retryAfterMs("Wed, 21 Oct 2026 07:27:00 GMT", now), 0);  // already passed
  // Regression (found by fuzzing): a date millennia away overflowed the clock.
  EXPECT_EQ(retryAfterMs("Sat, 11 Nov 9111 00:00:00 GMT", now), (225'375'264'000LL - 1'792'567'680LL) * 1000);
  // 2.5 seconds gives 2000 ms, so the fraction does not round up.
  EXPECT_EQ(retryAfterMs("2.5", now), 2000);
  EXPECT_EQ(retryAfterMs("soon", now), RateLimitError::kDefaultRetryAfterMs);
  EXPECT_EQ(retryAfterMs(std::nullopt, now), RateLimitError::kDefaultRetryAfterMs);
}

// The fake stalls halfway through a long body, and a second thread requests stop after 200 ms. The
// stop therefore lands while the client is reading, not before it sends.
TEST(ProviderCancellation, StopWhileTheBodyStreamsEndsTheRequest) {
  ProviderFixture provider;
  ScriptedReply slow = testing::anthropicReply(std::string(4000, 'x'));
  slow.stallHalfway = true;
  provider.fake.script({slow});
  // No base URL is passed; the fixture's endpoint override sends this hosted client to the fake.
  const auto client = createProviderClient("anthropic", "KEY");
  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    stop.request_stop();
  });
  EXPECT_THROW(client->transcribe({.imageBase64 = "IMG", .config = sampleSettings("claude-sonnet-5.5"),
                                   .stop = stop.get_token(), .lineBoxes = nullptr}),
               util::CancelledError);
  // Joined before leaving scope, so the thread never outlives the stop_source it captures by
  // reference.
  canceller.join();
  provider.fake.release();
}

TEST(ProviderCancellation, AStoppedRequestNeverReachesTheProvider) {
  ProviderFixture provider;
  std::stop_source stop;
  // Stop is requested before the call, so the client must throw without sending anything, which
  // the empty request log confirms.
  stop.request_stop();
  const auto client = createProviderClient("google", "KEY");
  EXPECT_THROW(client->cleanup({.textPrompt = "T", .imageBase64 = std::nullopt,
                                .config = sampleSettings("gemini-2.5-flash-lite"),
                                .stop = stop.get_token()}),
               util::CancelledError);
  EXPECT_TRUE(provider.fake.requests().empty());
}

}  // namespace
}  // namespace quillmark::engine
