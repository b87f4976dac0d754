/*
 * Runs the ocr command on a page image drawn with OpenCV and checks its word records, first as
 * JSON and then as tab-separated lines. A parameterized test then checks the exit status and
 * message for no argument, a missing file and a file that is not an image. Each test works in its
 * own temporary folder.
 */
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

namespace quillmark::cli {
namespace {

using testing::runProcess;

// A PNG page with two lines of text drawn in.
std::filesystem::path drawnPage(const testing::TempFolder& folder) {
  // A white grayscale page 1000 wide and 500 high, with the two text baselines at y 150 and y 330.
  cv::Mat page(500, 1000, CV_8UC1, cv::Scalar(255));
  cv::putText(page, "Manor court roll", {80, 150}, cv::FONT_HERSHEY_DUPLEX, 2.0, cv::Scalar(0), 3,
              cv::LINE_AA);
  cv::putText(page, "tenants and fines", {80, 330}, cv::FONT_HERSHEY_DUPLEX, 2.0, cv::Scalar(0), 3,
              cv::LINE_AA);
  const auto path = folder / "page.png";
  cv::imwrite(path.string(), page);
  return path;
}

TEST(CliOcr, PrintsTheWordRecordsAsJsonAndAsLines) {
  testing::TempFolder folder;
  const auto page = drawnPage(folder);

  const auto json = runProcess(QUILLMARK_CLI_PATH, {"ocr", page.string(), "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  // ordered_json keeps the key order, so the test can check that "text" comes first.
  const auto words = nlohmann::ordered_json::parse(json.out);
  // Two lines of three words each give six records.
  ASSERT_EQ(words.size(), 6u) << json.out;
  EXPECT_EQ(words[0].begin().key(), "text");
  EXPECT_EQ(words[0]["text"], "Manor");
  EXPECT_EQ(words[5]["text"], "fines");
  EXPECT_EQ(words[5]["line"], 1);
  const auto box = words[0]["box"];
  // Box values are fractions of the page: the left edge is near 80/1000 = 0.08 and the fourth
  // value near 150/500 = 0.30.
  EXPECT_NEAR(box[0].get<double>(), 0.08, 0.01);
  EXPECT_GT(box[2].get<double>(), box[0].get<double>());
  EXPECT_NEAR(box[3].get<double>(), 0.30, 0.01);

  const auto plain = runProcess(QUILLMARK_CLI_PATH, {"ocr", page.string()});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(plain.out.substr(0, plain.out.find('\n')).substr(0, 9), "0\tManor\t0");
}

struct OcrFailure {
  const char* name;
  bool writeFile;
  const char* content;
  int exitStatus;
  const char* message;
};

class CliOcrFailures : public ::testing::TestWithParam<OcrFailure> {};

TEST_P(CliOcrFailures, ExitWithTheReason) {
  testing::TempFolder folder;
  const auto file = folder / "input.jpg";
  if (GetParam().writeFile) std::ofstream(file) << GetParam().content;
  std::vector<std::string> arguments = {"ocr"};
  // NoImage leaves the path off entirely, while Missing passes a path that was never written.
  if (std::string(GetParam().name) != "NoImage") arguments.push_back(file.string());
  const auto result = runProcess(QUILLMARK_CLI_PATH, arguments);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CliOcrFailures,
    ::testing::Values(OcrFailure{"NoImage", false, "", 2, "ocr needs an image file"},
                      OcrFailure{"Missing", false, "", 1, "input.jpg"},
                      OcrFailure{"NotAnImage", true, "plain words", 1,
                                 "the page image could not be read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::cli
