// One page's clean-up: how replies are judged, which raise an error (and keep their cost), and
// the output limit reasoning models are given.

#include "core/engine/cleanup_error.hpp"
#include "core/engine/cleanup_page.hpp"
#include "core/engine/cleanup_prompt.hpp"
#include "core/engine/default_prompts.hpp"
#include "tests/core/engine/provider_fixture.hpp"

namespace quillmark::engine {
namespace {

using testing::ScriptedReply;

// Repeats one 44-character sentence ten times, 440 characters in all, so the reply reads as the
// same passage over and over; the Looping case expects it to be rejected even though it finished
// with "stop".
std::string loopingText() {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "the quick brown fox jumps over the lazy dog ";
  return text;
}

// One scripted reply and how the clean-up must end: an empty message means success, cleanupError
// selects the cost-carrying CleanupError over a plain util::Error, and allowEmpty is copied onto
// the request.
struct CleanupCase {
  const char* name;
  ScriptedReply reply;
  std::string message;  // empty: success
  bool cleanupError = false;
  bool allowEmpty = false;
};

// A chat-completion reply with empty content, a refusal field and finish "stop"; the expected
// message quotes the refusal text after the model name.
nlohmann::json refusalReply() {
  return {{"choices", {{{"message", {{"content", ""}, {"refusal", "policy"}}}, {"finish_reason", "stop"}}}}};
}

// Only the two cases that expect a CleanupError carry this usage, so the cost check below has
// tokens to price.
const nlohmann::json kUsage = {{"prompt_tokens", 1000}, {"completion_tokens", 1000}};

// A "length" finish with no text is an error even when empty text is allowed, while an empty
// "stop" reply succeeds only with allowEmpty. A reply that has text still fails when it is cut off
// or loops, and then keeps its cost. The content-filter reply is a single space, so whitespace
// counts as no text.
const std::vector<CleanupCase> kCleanupCases = {
    {"Refusal", testing::jsonReply(refusalReply()), "gpt-5.4 declined to clean this page: policy"},
    {"EmptyAtTheLimit", testing::chatCompletionReply("", "length"),
     "gpt-5.4 hit the Max Tokens limit before writing any text. Raise Max Tokens in Settings > Models."},
    {"EmptyAtTheLimitEvenWhenEmptyIsAllowed", testing::chatCompletionReply("", "length"),
     "gpt-5.4 hit the Max Tokens limit before writing any text. Raise Max Tokens in Settings > Models.",
     false, true},
    {"ContentFilter", testing::chatCompletionReply(" ", "content_filter"),
     "gpt-5.4 blocked this page as unsafe content (content_filter). Try a different model."},
    {"OtherFinish", testing::chatCompletionReply("", "tool_calls"),
     "gpt-5.4 returned no text (stopped with \"tool_calls\")."},
    {"EmptyStop", testing::chatCompletionReply("", "stop"),
     "gpt-5.4 returned an empty response. The page may be too long for the model's output limit, "
     "or the model may not handle this content."},
    {"EmptyAllowed", testing::chatCompletionReply("", "stop"), "", false, true},
    {"CutOffWithText", testing::chatCompletionReply("half a page", "length", kUsage),
     "gpt-5.4 was cut off at the Max Tokens limit (8,000) before finishing the page, so nothing was "
     "saved. Raise Max Tokens in Settings > Models.",
     true},
    {"Looping", testing::chatCompletionReply(loopingText(), "stop", kUsage),
     "gpt-5.4: The model repeated the same passages over and over instead of finishing the page, "
     "so nothing was saved. Try a different model.",
     true},
};

class CleanupReplies : public ::testing::TestWithParam<CleanupCase> {
protected:
  ProviderFixture provider;
};

TEST_P(CleanupReplies, AreJudgedWithTheUsersMessages) {
  const CleanupCase& c = GetParam();
  provider.fake.script({c.reply});
  CleanupPageRequest request;
  request.ocrText = "Tbe quick brovvn fox";
  request.mode = "text";
  request.providerName = "openai";
  request.apiKey = "KEY";
  request.primaryModel = sampleSettings("gpt-5.4");
  request.allowEmpty = c.allowEmpty;
  // Each case ends in exactly one of three ways: a result, a CleanupError with its cost, or
  // another util::Error; whichever is reached is checked against the case's flags.
  try {
    const CleanupPageResult result = cleanupPage(request);
    EXPECT_TRUE(c.message.empty()) << "expected: " << c.message;
    // EmptyAllowed is the only case that succeeds, so the cleaned text is empty.
    EXPECT_EQ(result.cleanedText, "");
    EXPECT_EQ(result.provider, "openai");
  } catch (const CleanupError& error) {
    EXPECT_TRUE(c.cleanupError) << error.what();
    EXPECT_EQ(error.what(), c.message);
    // The cost is priced from kUsage, which is why only those cases set cleanupError.
    ASSERT_TRUE(error.cost());
    EXPECT_NEAR(*error.cost(), 0.0175, 1e-12);  // 1000 × 2.5 + 1000 × 15 per million
  } catch (const util::Error& error) {
    EXPECT_FALSE(c.cleanupError);
    EXPECT_EQ(error.what(), c.message);
  }
}

// Names each instance after its case's name field.
INSTANTIATE_TEST_SUITE_P(Replies, CleanupReplies, ::testing::ValuesIn(kCleanupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CleanupPage, SendsTheFilledPromptWithTheImageOnlyInTextImageMode) {
  ProviderFixture provider;
  // The reply wraps its text in a code fence, and the result below expects the fence to be
  // removed.
  provider.fake.script({testing::geminiReply("```\nThe quick brown fox\n```")});
  CleanupPageRequest request;
  request.ocrText = "Tbe quick brovvn fox";
  request.imageBase64 = "IMG";
  request.mode = "text-image";
  request.providerName = "google";
  request.apiKey = "KEY";
  request.primaryModel = sampleSettings("gemini-2.5-flash-lite");
  // The override wins over the primary model's name: it is both the model reported back and the
  // model in the request path.
  request.modelOverride = "gemini-3.5-flash-lite";
  const CleanupPageResult result = cleanupPage(request);
  EXPECT_EQ(result.cleanedText, "The quick brown fox");
  EXPECT_EQ(result.model, "gemini-3.5-flash-lite");
  const auto sent = provider.fake.requests().at(0);
  EXPECT_EQ(sent.path, "/v1beta/models/gemini-3.5-flash-lite:generateContent");
  const auto parts = sent.json()["contents"][0]["parts"];
  // In text-image mode the filled prompt is the first part and the base64 image the second.
  EXPECT_EQ(parts[0]["text"], fillCleanupPrompt(kDefaultCleanupPrompt, request.ocrText, "text-image"));
  EXPECT_EQ(parts[1]["inline_data"]["data"], "IMG");
  // A reasoning model gets room to think before it answers.
  EXPECT_EQ(sent.json()["generationConfig"]["maxOutputTokens"], 32000);

  // The second run adds to the same fake, so its request is at index 1. Text mode sends only the
  // prompt part, and a Max Tokens of 50000 goes out unchanged, so in these two runs the 32000 acts
  // as a lower bound.
  provider.fake.script({testing::geminiReply("text")});
  request.mode = "text";
  request.primaryModel.maxTokens = 50000;
  cleanupPage(request);
  const auto second = provider.fake.requests().at(1).json();
  EXPECT_EQ(second["contents"][0]["parts"].size(), 1u);
  EXPECT_EQ(second["generationConfig"]["maxOutputTokens"], 50000);
}

// No ProviderFixture is set up, because both pages are expected to be refused before anything is
// sent.
TEST(CleanupPage, RefusesPagesItCannotSend) {
  CleanupPageRequest request;
  request.ocrText = " \n ";
  request.mode = "text";
  request.providerName = "openai";
  // The inner catch checks the message and then rethrows, so EXPECT_THROW can also check the type.
  EXPECT_THROW(
      {
        try {
          cleanupPage(request);
        } catch (const util::Error& error) {
          EXPECT_STREQ(error.what(), "No OCR text on this page to clean up");
          throw;
        }
      },
      util::Error);
  request.ocrText = "text";
  // Text-image mode with no imageBase64 set is refused; FAIL marks the run if nothing is thrown.
  request.mode = "text-image";
  try {
    cleanupPage(request);
    FAIL();
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), "Image is required for text+image cleanup mode");
  }
}

struct ReasoningCase {
  const char* provider;
  const char* model;
  bool reasoning;
};

class ReasoningModels : public ::testing::TestWithParam<ReasoningCase> {};

TEST_P(ReasoningModels, AreRecognisedPerProvider) {
  EXPECT_EQ(isReasoningModel(GetParam().provider, GetParam().model), GetParam().reasoning)
      << GetParam().provider << " " << GetParam().model;
}

// The provider decides which names count. Under google, gemma does not count. Under openrouter the
// vendor prefix matters too, so a gemini-like name behind another prefix does not count. Claude
// versions differ, and the openai and local rows here are not reasoning.
INSTANTIATE_TEST_SUITE_P(
    Table, ReasoningModels,
    ::testing::Values(ReasoningCase{"google", "gemini-2.5-flash-lite", true},
                      ReasoningCase{"google", "gemini-3.5-flash-lite", true},
                      ReasoningCase{"google", "gemini-2.0-flash", false},
                      ReasoningCase{"google", "gemma-4-31b-it", false},
                      ReasoningCase{"anthropic", "claude-opus-4.5", true},
                      ReasoningCase{"anthropic", "claude-haiku-4.5", false},
                      ReasoningCase{"openrouter", "anthropic/claude-sonnet-4.6", true},
                      ReasoningCase{"openrouter", "anthropic/claude-sonnet-4.5", false},
                      ReasoningCase{"openrouter", "google/gemini-3-flash-preview", true},
                      ReasoningCase{"openrouter", "google/gemma-3-27b-it", false},
                      ReasoningCase{"openrouter", "qwen/gemini-3-lookalike", false},
                      ReasoningCase{"openai", "gpt-5.4", false},
                      ReasoningCase{"local", "gemini-3", false}));

}  // namespace
}  // namespace quillmark::engine
