// The line-position request as the clients that honour it send and read it, and the reply
// readers that provider batch jobs reuse (refusals, reasoning-only replies, batch prices).

#include "core/engine/anthropic_client.hpp"
#include "core/engine/gemini_client.hpp"
#include "core/engine/provider_client.hpp"
#include "tests/core/engine/provider_fixture.hpp"

namespace quillmark::engine {
namespace {

// A line request with fixed answers: it appends " +LINES" to the prompt, offers a bare object
// schema, and parses only the exact reply {"lines":["a"]} into text "a" and one line.
class FakeLines final : public LinePositionRequest {
public:
  std::string promptWithInstruction(std::string_view prompt) const override {
    return std::string(prompt) + " +LINES";
  }
  nlohmann::ordered_json schema() const override { return {{"type", "object"}}; }
  std::optional<Parsed> parse(std::string_view reply) const override {
    if (reply != R"({"lines":["a"]})") return std::nullopt;
    return Parsed{"a", nlohmann::ordered_json::array({"a"})};
  }
};

TEST(LinePositions, AreAskedForAndReadBackByTheClientsThatHonourThem) {
  ProviderFixture provider;
  const FakeLines lines;
  // The three calls below use these replies in order: chat-completion, then Gemini, then
  // Anthropic.
  provider.fake.script({testing::chatCompletionReply(R"({"lines":["a"]})"),
                        testing::geminiReply("not json"),
                        testing::anthropicReply("Transcription: plain")});
  // Builds a new client for each call and transcribes a fixed image with the given line request.
  const auto ask = [&](const char* id, const char* model, const LinePositionRequest* request) {
    return createProviderClient(id, "KEY")->transcribe(
        {.imageBase64 = "IMG", .config = sampleSettings(model), .stop = {}, .lineBoxes = request});
  };
  const TranscriptionResult read = ask("openrouter", "google/gemini-3.5-flash-lite", &lines);
  EXPECT_EQ(read.text, "a");
  EXPECT_EQ(read.lines, nlohmann::ordered_json::array({"a"}));
  const TranscriptionResult unreadable = ask("google", "gemini-3.5-flash-lite", &lines);
  // A reply the request cannot parse gives empty text and no lines, not the raw reply.
  EXPECT_EQ(unreadable.text, "");
  EXPECT_FALSE(unreadable.lines);
  // The Transcription: label in front of the reply is removed from the text.
  const TranscriptionResult plain = ask("anthropic", "claude-sonnet-5.5", &lines);
  EXPECT_EQ(plain.text, "plain");  // Anthropic never asks for positions

  const auto requests = provider.fake.requests();
  const auto openRouter = requests[0].json();
  EXPECT_EQ(openRouter["messages"][0]["content"][0]["text"], "P +LINES");
  // The JSON keeps insertion order, so model must be the first key and response_format the last.
  EXPECT_EQ(openRouter.items().begin().key(), "model");
  EXPECT_EQ((--openRouter.end()).key(), "response_format");
  EXPECT_EQ(openRouter["response_format"].dump(),
            R"({"type":"json_schema","json_schema":{"name":"lines","strict":true,"schema":{"type":"object"}}})");
  const auto gemini = requests[1].json();
  EXPECT_EQ(gemini["contents"][0]["parts"][0]["text"], "P +LINES");
  // Gemini gets the schema inside generationConfig with a JSON response type, next to the model's
  // sampling settings.
  EXPECT_EQ(gemini["generationConfig"].dump(),
            R"({"topP":0.95,"temperature":0.1,"maxOutputTokens":8000,"responseMimeType":"application/json","responseJsonSchema":{"type":"object"}})");
  const auto anthropic = requests[2].json();
  // Anthropic's prompt goes out without the line instruction.
  EXPECT_EQ(anthropic["messages"][0]["content"][0]["text"], "P");
}

TEST(ReplyReaders, AnthropicRefusalReasoningAndBatchPrice) {
  const nlohmann::json refused = {
      {"content", {{{"type", "thinking"}, {"thinking", "..."}}}},
      {"stop_reason", "refusal"},
      {"usage", {{"input_tokens", 1000}, {"output_tokens", 1000}}}};
  // Content made only of thinking marks the reply as reasoning only, and a refusal stop with no
  // details gets a generic text; the last argument halves the price.
  const AnthropicReply reply = readAnthropicReply(refused, "claude-opus-5.5", catalogue::builtInPrices(), 0.5);
  EXPECT_EQ(reply.refusal, "the request was refused");
  EXPECT_TRUE(reply.reasoningOnly);
  ASSERT_TRUE(reply.cost);
  EXPECT_NEAR(*reply.cost, 0.012, 1e-12);  // (1000 × 4 + 1000 × 20) / 1e6, half price

  nlohmann::json explained = refused;
  explained["stop_details"] = {{"explanation", "Policy"}};
  // An explanation in stop_details replaces that generic text; without the last argument the call
  // uses its default price factor.
  EXPECT_EQ(readAnthropicReply(explained, "claude-opus-5.5", catalogue::builtInPrices()).refusal, "Policy");
}

TEST(ReplyReaders, GeminiBatchPriceAndAnthropicNameForms) {
  const nlohmann::json response = {
      {"candidates", {{{"content", {{"parts", {{{"text", "x"}}}}}}}}},
      {"usageMetadata", {{"promptTokenCount", 1000}, {"candidatesTokenCount", 1000}}}};
  // The 0.5 again halves the listed price.
  const GeminiReply reply = readGeminiReply(response, "gemini-2.5-flash-lite", catalogue::builtInPrices(), 0.5);
  ASSERT_TRUE(reply.cost);
  EXPECT_NEAR(*reply.cost, 0.00025, 1e-12);
  // Anthropic's hyphenated name finds the dotted entry; OpenRouter's short name its full one.
  EXPECT_TRUE(catalogue::builtInPrices().findPrice("claude-sonnet-5-5", "anthropic"));
  EXPECT_TRUE(catalogue::builtInPrices().findPrice("gemini-3.5-flash-lite", "openrouter"));
  // The hyphenated form is not matched when the provider is openrouter.
  EXPECT_FALSE(catalogue::builtInPrices().findPrice("claude-sonnet-5-5", "openrouter"));
}

}  // namespace
}  // namespace quillmark::engine
