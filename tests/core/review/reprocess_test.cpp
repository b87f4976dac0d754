// Reprocessing a saved page with more models through the real page driver and an
// OpenAI-protocol server on loopback: each answer a new version, a failing model logged and
// passed over, a page whose source is gone refused before anything is sent.

#include "core/catalogue/price_lookup.hpp"
#include "core/review/reprocess.hpp"
#include "core/storage/versions.hpp"
#include "tests/core/storage/batch_fixture.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/sample_documents.hpp"

#include <gtest/gtest.h>

namespace quillmark::review {
namespace {

using storage::Json;

// Prices every model at 1 and 10. With 1000 prompt and 100 completion tokens that is 1000 × 1 +
// 100 × 10 = 2000, which the log shows as $0.0020, so the figures count per million tokens.
class FixedPrices final : public catalogue::PriceLookup {
public:
  std::optional<catalogue::ModelPrice> findPrice(std::string_view, std::string_view) const override {
    return catalogue::ModelPrice{1, 10};
  }
};

class Reprocess : public ::testing::Test {
protected:
  // Sets up one completed batch whose page p1 names p1.jpg as its source, with a real JPEG of that
  // name in the scans folder. The openai endpoint variable is pointed at the loopback server.
  void SetUp() override {
    work_.writeManifest("b1", "completed", Json::array({storage::test::imageFile("p1")}));
    work_.writePage("b1", "p1", {{"sourceFileName", "p1.jpg"}});
    std::filesystem::create_directories(source());
    testing::writeJpeg(source() / "p1.jpg");
    endpoint_.emplace("QUILLMARK_ENDPOINT_OPENAI", provider_.baseUrl());
  }

  std::filesystem::path source() const { return work_.root() / "scans"; }

  // Builds a request to reprocess p1 of b1 with the given models. Prices come from FixedPrices,
  // and every log entry is kept in logs_ as "level: message".
  ReprocessRequest request(std::vector<std::string> models) {
    ReprocessRequest request;
    request.workingFolder = work_.root();
    request.batchId = "b1";
    request.pageId = "p1";
    request.sourceFolder = source();
    request.providerId = "openai";
    request.settings.apiKey = "sk-test";
    request.settings.primaryModel.model = "configured-model";
    request.settings.primaryModel.prompt = "Transcribe this page.";
    request.models = std::move(models);
    request.services.prices = &prices_;
    // The wait returns at once, true unless a stop was asked for, and the delay is zero, so no
    // wait in the run takes real time.
    request.timing = {[](std::chrono::milliseconds, std::stop_token stop) { return !stop.stop_requested(); },
                      [] { return std::chrono::milliseconds(0); }};
    request.log = [this](const processing::LogEntry& entry) { logs_.push_back(entry.level + ": " + entry.message); };
    return request;
  }

  storage::test::WorkingFolderFixture work_;
  testing::FakeProviderServer provider_;
  std::optional<testing::ScopedEnvironment> endpoint_;
  FixedPrices prices_;
  std::vector<std::string> logs_;
};

TEST_F(Reprocess, EachModelMakesAVersionAndAFailureDoesNotStopTheRest) {
  // model-b gets nothing but server errors (the script runs out); model-c answers.
  provider_.script({testing::chatCompletionReply("Text by A", "stop", {{"prompt_tokens", 1000}, {"completion_tokens", 100}})});
  // Only model-a's answer comes back. model-b's failure is logged and left out, and the call does
  // not throw.
  const auto first = reprocessPage(request({"model-a", "model-b"}));
  provider_.script({testing::chatCompletionReply("Text by C")});
  const auto second = reprocessPage(request({"model-c"}));

  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].model, "model-a");
  EXPECT_EQ(first[0].transcription, "Text by A");
  const auto versions = storage::listVersions(work_.batch("b1"), "p1");
  // There are two versions, from model-a and model-c; model-b made none.
  ASSERT_EQ(versions.size(), 2u);
  // The first request carries the model asked for, not the configured primary model.
  EXPECT_EQ(provider_.requests().front().json()["model"], "model-a");
  EXPECT_EQ(logs_.front(), "info: Processing with model-a...");
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "success: Created version with model-a (cost: $0.0020)"), logs_.end());
  EXPECT_TRUE(std::any_of(logs_.begin(), logs_.end(), [](const std::string& line) {
    return line.starts_with("error: Failed with model-b: ");
  }));
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "success: Created version with model-c"), logs_.end());
  ASSERT_EQ(second.size(), 1u);
}

TEST_F(Reprocess, WithoutItsSourceNothingIsSent) {
  auto gone = request({"model-a"});
  gone.sourceFolder = work_.root() / "elsewhere";
  EXPECT_TRUE(reprocessPage(gone).empty());
  // The refusal is the only log line, so no model was ever logged as started.
  EXPECT_EQ(logs_, (std::vector<std::string>{"error: Reprocess failed: Source file not found. Please relocate the source folder."}));
  EXPECT_TRUE(provider_.requests().empty());
}

}  // namespace
}  // namespace quillmark::review
