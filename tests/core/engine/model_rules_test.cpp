// Which request fields each Anthropic model gets, and the OpenAI sampling rule.

#include "core/engine/anthropic_models.hpp"
#include "core/engine/openai_client.hpp"

#include <gtest/gtest.h>

namespace quillmark::engine {
namespace {

// Checks model-name rules through a parameterised table and one plain test. Each AnthropicCase
// gives a configured name, the name expected after normalizeAnthropicModel, and whether that
// normalised name should accept a temperature and an effort setting. Both flags are checked
// against the normalised name, so each row also pins that dotted versions become dashed and
// surrounding spaces are trimmed before the model predicates run. The OpenAI test passes raw
// names, spaces included, to openAIRejectsSampling.
struct AnthropicCase {
  const char* configured;
  const char* sent;
  bool temperature;
  bool effort;
};

class AnthropicModels : public ::testing::TestWithParam<AnthropicCase> {};

TEST_P(AnthropicModels, NormaliseAndPickTheirFields) {
  const AnthropicCase& c = GetParam();
  const std::string sent = normalizeAnthropicModel(c.configured);
  EXPECT_EQ(sent, c.sent);
  EXPECT_EQ(anthropicAcceptsTemperature(sent), c.temperature) << sent;
  EXPECT_EQ(isAnthropicEffortCapable(sent), c.effort) << sent;
}

// Rows run from current families through dated snapshots to unversioned and foreign names. The
// last rows show that a name with no dotted version passes through unchanged and gets temperature
// but no effort.
INSTANTIATE_TEST_SUITE_P(
    Table, AnthropicModels,
    ::testing::Values(AnthropicCase{" claude-opus-4.5 ", "claude-opus-4-5", true, true},
                      AnthropicCase{"claude-sonnet-4.7", "claude-sonnet-4-7", false, true},
                      AnthropicCase{"claude-sonnet-4.5", "claude-sonnet-4-5", true, false},
                      AnthropicCase{"claude-sonnet-4.6", "claude-sonnet-4-6", true, true},
                      AnthropicCase{"claude-haiku-4.5", "claude-haiku-4-5", true, false},
                      AnthropicCase{"claude-haiku-5.5", "claude-haiku-5-5", false, true},
                      AnthropicCase{"claude-opus-4.8", "claude-opus-4-8", false, true},
                      AnthropicCase{"claude-fable-5", "claude-fable-5", false, true},
                      AnthropicCase{"claude-mythos-3", "claude-mythos-3", false, true},
                      AnthropicCase{"claude-sonnet-3.7", "claude-sonnet-3-7", true, false},
                      // A dated snapshot has no minor version: this is Opus 4.0.
                      AnthropicCase{"claude-opus-4-20250514", "claude-opus-4-20250514", true, false},
                      AnthropicCase{"claude-3-5-sonnet-latest", "claude-3-5-sonnet-latest", true, false},
                      AnthropicCase{"my-proxy-model", "my-proxy-model", true, false}));

TEST(OpenAISampling, ReasoningModelsRejectIt) {
  for (const char* model : {"gpt-5", "gpt-5-mini", " gpt-6.1-terra", "o3", "o4-mini"}) {
    EXPECT_TRUE(openAIRejectsSampling(model)) << model;
  }
  // These keep sampling: a bare "gpt-" with nothing after the dash, a name that only begins with
  // o, and a name where gpt-5 follows a prefix.
  for (const char* model : {"gpt-4.1", "gpt-4o", "gpt-", "omni-custom", "chatgpt-5"}) {
    EXPECT_FALSE(openAIRejectsSampling(model)) << model;
  }
}

}  // namespace
}  // namespace quillmark::engine
