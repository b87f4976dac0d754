// quillmark-cli render and prepare, run as a user runs them.

#include "core/images/image_codec.hpp"
#include "tests/core/images/pdf_fixture.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <sstream>

namespace quillmark::images {
namespace {

using images::testing::makePdf;
using images::testing::readBytes;
using images::testing::writeBytes;
using quillmark::testing::runProcess;

// Parses each line of standard output as its own JSON value, the form the CLI prints with --json.
// A blank line would make parse throw.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(RenderVerb, WritesTheAskedPagesAtTheAskedResolution) {
  quillmark::testing::TempFolder folder;
  // Page sizes are in units of 1/72 inch. Page 2 is 144 by 72, so at 150 dpi it renders 144 / 72 ×
  // 150 = 300 by 72 / 72 × 150 = 150.
  writeBytes(folder / "letters.pdf", makePdf({{72, 72, ""}, {144, 72, ""}, {72, 144, ""}}));
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"render", (folder / "letters.pdf").string(), "--pages", "2-3",
                                  "--dpi", "150", "--jobs", "2", "--out",
                                  (folder / "out").string(), "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  auto lines = jsonLines(result.out);
  ASSERT_EQ(lines.size(), 2u);
  // The lines are sorted by pageNumber so that the checks below do not depend on the order in
  // which the two jobs print.
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a["pageNumber"] < b["pageNumber"]; });
  // lines[0] is page 2 (144 → 300 wide), and lines[1] is page 3 (72 by 144 → 300 high).
  EXPECT_EQ(lines[0]["width"], 300);
  EXPECT_EQ(lines[1]["height"], 300);
  // Each output file is named after the PDF's stem plus -page-N.jpg, inside the --out folder.
  const cv::Mat second = decodeImage(readBytes(folder / "out" / "letters-page-2.jpg"));
  EXPECT_EQ(second.size(), cv::Size(300, 150));
  // Page 1 was outside --pages 2-3, so no file may exist for it.
  EXPECT_FALSE(std::filesystem::exists(folder / "out" / "letters-page-1.jpg"));
}

// One command line, the exit status it must end with, and a fragment that must appear in standard
// error.
struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;  // "{dir}" stands for the test's folder
  int exitStatus;
  const char* message;
};

class ImageVerbFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ImageVerbFailureTest, ExitsWithTheStatusAndSaysWhy) {
  const FailureCase& c = GetParam();
  quillmark::testing::TempFolder folder;
  // The fixtures are a valid one-page PDF, a PDF header followed by nothing usable, a .jpg holding
  // plain text, and a genuine 8 by 8 PNG.
  writeBytes(folder / "one.pdf", makePdf({{72, 72, ""}}));
  writeBytes(folder / "broken.pdf", "%PDF-1.4 and then nothing");
  writeBytes(folder / "photo.jpg", "not a photo");
  std::vector<unsigned char> png;
  cv::imencode(".png", cv::Mat(8, 8, CV_8UC3), png);
  writeBytes(folder / "page.png", std::string(png.begin(), png.end()));
  std::vector<std::string> arguments;
  for (std::string argument : c.arguments) {
    // Only the first {dir} in each argument is replaced, and no case uses it twice in one
    // argument.
    if (const auto at = argument.find("{dir}"); at != std::string::npos) {
      argument.replace(at, 5, folder.path().string());
    }
    arguments.push_back(argument);
  }
  const auto result = runProcess(QUILLMARK_CLI_PATH, arguments);
  EXPECT_EQ(result.exitStatus, c.exitStatus) << result.err;
  // The message only has to occur somewhere in standard error, so surrounding text such as a path
  // prefix does not matter.
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
}

// Across these cases, status 2 marks a bad command line: a missing --out, a bad --dpi or --pages,
// two edit sources or invalid edits. Status 1 marks an input that fails: a missing page, a broken
// PDF or undecodable bytes.
INSTANTIATE_TEST_SUITE_P(
    Verbs, ImageVerbFailureTest,
    ::testing::Values(
        FailureCase{"RenderWithoutOut", {"render", "{dir}/one.pdf"}, 2, "render needs --out DIR"},
        FailureCase{"RenderDpiZero", {"render", "{dir}/one.pdf", "--dpi", "0", "--out", "{dir}/o"}, 2,
                    "--dpi needs a whole number from 18 to 1200"},
        FailureCase{"RenderPagesBackwards", {"render", "{dir}/one.pdf", "--pages", "3-1", "--out", "{dir}/o"},
                    2, "--pages needs a whole number"},
        FailureCase{"RenderPageMissing", {"render", "{dir}/one.pdf", "--pages", "2", "--out", "{dir}/o"},
                    1, "one.pdf has no page 2"},
        FailureCase{"RenderBrokenPdf", {"render", "{dir}/broken.pdf", "--out", "{dir}/o"}, 1,
                    "broken.pdf could not"},
        FailureCase{"PrepareUndecodable", {"prepare", "{dir}/photo.jpg", "--out", "{dir}/x.jpg"}, 1,
                    "photo.jpg: Failed to load image"},
        FailureCase{"PrepareTwoEditSources",
                    {"prepare", "{dir}/page.png", "--edits", "{}", "--smart-adjust", "--out", "{dir}/x.jpg"},
                    2, "give one"},
        FailureCase{"PrepareBadEdits",
                    {"prepare", "{dir}/page.png", "--edits", R"({"rotation": 45})", "--out", "{dir}/x.jpg"},
                    2, "rotation must be a multiple of 90"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrepareVerb, WritesTheEditedUploadJpeg) {
  quillmark::testing::TempFolder folder;
  std::vector<unsigned char> png;
  cv::imencode(".png", cv::Mat(300, 200, CV_8UC3, cv::Scalar(0, 0, 255)), png);
  writeBytes(folder / "page.png", std::string(png.begin(), png.end()));
  // The leading @ passed to --edits makes the CLI read the edits from this file rather than parse
  // the argument itself as JSON.
  writeBytes(folder / "edits.json", R"({"rotation": 90, "grayscale": true})");
  const auto result = runProcess(QUILLMARK_CLI_PATH,
                                 {"prepare", (folder / "page.png").string(), "--edits",
                                  "@" + (folder / "edits.json").string(), "--out",
                                  (folder / "up.jpg").string(), "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const cv::Mat written = decodeImage(readBytes(folder / "up.jpg"));
  // The PNG is 200 wide and 300 high, so a quarter turn makes it 300 by 200.
  EXPECT_EQ(written.size(), cv::Size(300, 200));
  // at(100, 150) is row 100, column 150, well inside the image and away from any JPEG edge
  // effects.
  const cv::Vec3b pixel = written.at<cv::Vec3b>(100, 150);
  EXPECT_NEAR(pixel[0], 76, 3);  // red's gray value, 0.299 x 255
  EXPECT_NEAR(pixel[2], 76, 3);
  // The JSON line echoes the edits that were applied, here read back from the file.
  EXPECT_EQ(jsonLines(result.out).at(0)["edits"]["rotation"], 90);
}

}  // namespace
}  // namespace quillmark::images
