#pragma once
// A fake provider with every provider endpoint pointed at it, for the client tests.

#include "core/engine/model_settings.hpp"
#include "core/util/error.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillmark::engine {

class ProviderFixture {
public:
  ProviderFixture() {
    for (const char* name : {"QUILLMARK_ENDPOINT_OPENROUTER", "QUILLMARK_ENDPOINT_OPENAI",
                             "QUILLMARK_ENDPOINT_ANTHROPIC", "QUILLMARK_ENDPOINT_GOOGLE"}) {
      overrides_.push_back(std::make_unique<testing::ScopedEnvironment>(name, fake.baseUrl()));
    }
  }
  // The local server's base URL as a user would type it.
  std::string localBaseUrl() const { return fake.baseUrl() + "/v1"; }

  testing::FakeProviderServer fake;

private:
  std::vector<std::unique_ptr<testing::ScopedEnvironment>> overrides_;
};

inline ModelSettings sampleSettings(const std::string& model) {
  ModelSettings settings;
  settings.model = model;
  settings.prompt = "P";
  settings.temperature = 0.1;
  settings.maxTokens = 8000;
  settings.topP = 0.95;
  return settings;
}

}  // namespace quillmark::engine
