// transcribe-page through the page driver, run as a user runs it against a fake provider: the
// fallback model from Settings, and line positions placed on a real text recognition.

#include "tests/support/fake_providers.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillmark::cli {
namespace {

using testing::runProcess;
using Json = nlohmann::ordered_json;

// A fake server and a private HOME, with the OpenAI and OpenRouter endpoints both pointing at the
// fake.
class TranscribePage : public ::testing::Test {
protected:
  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"HOME", home.path().string()},
            {"XDG_DATA_HOME", ""},
            {"XDG_CONFIG_HOME", ""},
            {"QUILLMARK_ENDPOINT_OPENROUTER", fake.baseUrl()},
            {"QUILLMARK_ENDPOINT_OPENAI", fake.baseUrl()},
            {"QUILLMARK_API_KEY", "sk-test"}};
  }
  // A letter of two lines, large enough for the text recognition.
  std::string letter() const {
    // Draws a 1200 × 400 white page with two black lines of text and saves it as a JPEG in the
    // test folder; each call rewrites the same file.
    cv::Mat page(400, 1200, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(page, "Received of Mr Johnson", {60, 120}, cv::FONT_HERSHEY_DUPLEX, 1.6, cv::Scalar(0, 0, 0), 3);
    cv::putText(page, "the sum of twenty pounds", {60, 260}, cv::FONT_HERSHEY_DUPLEX, 1.6, cv::Scalar(0, 0, 0), 3);
    const auto path = (folder.path() / "letter.jpg").string();
    cv::imwrite(path, page);
    return path;
  }

  testing::FakeProviderServer fake;
  testing::TempFolder folder;
  testing::TempFolder home;
};

TEST_F(TranscribePage, FallbackModelFromSettingsAfterThePrimaryFails) {
  // The first reply is a refusal and the second a labelled transcription. The refusal counts as a
  // failure of the primary model.
  fake.script({testing::chatCompletionReply("I'm sorry, I can't read this."),
               testing::chatCompletionReply("Transcription: Received of Mr Johnson")});
  // --retries 0 stops any retry of the primary, so exactly two requests are expected: one to the
  // primary and one to the fallback.
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"transcribe-page", letter(), "--provider", "openai", "--model", "gpt-4.1",
                                  "--fallback", "--retries", "0", "--json"},
                                 environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Json record = Json::parse(result.out);
  // The "Transcription:" label is stripped from the fallback's reply.
  EXPECT_EQ(record["text"], "Received of Mr Johnson");
  EXPECT_EQ(record["usedFallback"], true);
  const auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 2u);
  const Json fallback = requests[1].json();
  // The record names the fallback model that was actually sent, which differs from the primary
  // given with --model. The fallback request uses the default transcription prompt.
  EXPECT_EQ(record["model"], fallback["model"]);
  EXPECT_NE(fallback["model"], "gpt-4.1");
  EXPECT_TRUE(fallback["messages"][0]["content"][0]["text"].get<std::string>().starts_with(
      "You are an expert historical-document transcriptionist"));

  // Replaces the script with one empty reply. Without --fallback, an empty transcription fails
  // with exit 1.
  fake.script({testing::chatCompletionReply("")});
  const auto failed = runProcess(QUILLMARK_CLI_PATH,
                                 {"transcribe-page", letter(), "--provider", "openai", "--retries", "0"},
                                 environment());
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_NE(failed.err.find("Empty transcription received"), std::string::npos) << failed.err;
}

TEST_F(TranscribePage, LinePositionsPrintTheLineBoxRecord) {
  // The box_2d values are on a 0–1000 scale, in the order top, left, bottom, right.
  fake.script({testing::chatCompletionReply(
      R"({"lines":[{"box_2d":[200,40,330,560],"text":"Received of Mr Johnson"},)"
      R"({"box_2d":[550,40,680,600],"text":"the sum of twenty pounds"}]})")});
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"transcribe-page", letter(), "--provider", "openrouter", "--model",
                                  "google/gemini-3.5-flash", "--line-positions", "--json"},
                                 environment());
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Json record = Json::parse(result.out);
  EXPECT_EQ(record["text"], "Received of Mr Johnson\nthe sum of twenty pounds");
  // The record's box is left, top, right, bottom as fractions of the page: 40/1000 = 0.04,
  // 200/1000 = 0.2, 560/1000 = 0.56 and 330/1000 = 0.33.
  EXPECT_EQ(record["lines"][0]["box"], Json::parse("[0.04,0.2,0.56,0.33]"));
  const Json& positions = record["positions"];
  // The positions come from running text recognition on the image, not from the model's boxes.
  EXPECT_EQ(positions["source"], "ocr");
  ASSERT_EQ(positions["lines"].size(), 2u);
  for (const auto& line : positions["lines"]) {
    EXPECT_EQ(line["source"], "ocr") << line.dump();
    // Both lines were drawn starting at x = 60 on a page 1200 pixels wide, and 60 / 1200 = 0.05.
    // So each recognized left edge must fall within 0.02 of that value.
    EXPECT_NEAR(line["box"][0].get<double>(), 0.05, 0.02) << line.dump();
  }
  // Asking for line positions makes the request carry a response_format.
  EXPECT_TRUE(fake.requests().at(0).json().contains("response_format"));
}

}  // namespace
}  // namespace quillmark::cli
