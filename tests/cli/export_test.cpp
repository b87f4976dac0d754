/*
 * Runs the program's export verb against a working folder that the fixture builds under a
 * temporary home. The folder holds one batch, `batch-1`, whose manifest lists two completed image
 * pages, each with a transcription JSON, and a source folder holding a small PNG for p1 only. Each
 * test goes through `run`, which appends the working folder and clears the XDG variables so that
 * every path resolves under the temporary home. The tests check the printed path and file name,
 * that two formats exported within the same minute give two files, and that PAGE XML leaves out
 * pages whose image is missing and reports them. They also check which arguments fail, with which
 * exit status and message.
 */
#include "core/platform/json_file.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fstream>
#include <regex>

namespace quillmark::cli {
namespace {

using nlohmann::ordered_json;
using testing::ProcessResult;

// A working folder with one batch of two image pages, and a source folder holding one of them.
class ExportVerb : public ::testing::Test {
protected:
  void SetUp() override {
    const auto batch = home / "work" / "batches" / "batch-1";
    std::filesystem::create_directories(batch / "transcriptions");
    std::filesystem::create_directories(home / "source");
    ordered_json files = ordered_json::array();
    // Both pages get a manifest entry and a transcription file, but only p1 later gets an image.
    // This difference drives the PAGE XML test.
    for (const std::string page : {"p1", "p2"}) {
      files.push_back({{"id", page}, {"originalName", page + ".png"}, {"type", "image"}, {"status", "completed"}});
      platform::writeJsonFile(batch / "transcriptions" / (page + ".json"),
                          {{"fileId", page}, {"fileName", page + ".png"}, {"transcription", "text of " + page},
                           {"model", "m"}, {"provider", "openai"}, {"timestamp", "2026-03-07T14:05:00.000Z"},
                           {"sourceFileName", page + ".png"}});
    }
    // The batch name holds `:` and `/`, which must not reach the file name. The CSV test expects
    // `Letters: 1850/51` to come out as `Letters- 1850-51`.
    platform::writeJsonFile(batch / "manifest.json",
                        {{"id", "batch-1"}, {"name", "Letters: 1850/51"}, {"createdAt", "2026-03-07T14:00:00.000Z"},
                         {"updatedAt", "2026-03-07T14:00:00.000Z"}, {"status", "completed"}, {"provider", "openai"},
                         {"threadCount", 2}, {"files", files},
                         {"stats", {{"total", 2}, {"completed", 2}, {"failed", 0}}}});
    // A real 2-row by 3-column grey PNG is encoded, so that an export which reads the image's size
    // has a decodable file to read.
    std::vector<unsigned char> png;
    cv::imencode(".png", cv::Mat(2, 3, CV_8UC3, cv::Scalar(128, 128, 128)), png);
    std::ofstream(home / "source" / "p1.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // The arguments are taken by value, so appending `--working-folder` after the caller's own
  // arguments never changes the caller's vector.
  ProcessResult run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.end(), {"--working-folder", (home / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments,
                               {{"HOME", home.path().string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}});
  }

  testing::TempFolder home;
};

TEST_F(ExportVerb, WritesTheFileUnderItsOutputNameAndPrintsThePath) {
  const auto result = run({"export", "batch-1", "--format", "csv", "--out", (home / "out").string()});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The expected stdout is the output folder, the cleaned batch name, a `YYYY-MM-DD_HH-MM` stamp
  // and `.csv`, then one newline. The stamp is matched by pattern because it depends on when the
  // test runs.
  const std::regex expected((home / "out").string() + "/Letters- 1850-51 - \\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}\\.csv\n");
  EXPECT_TRUE(std::regex_match(result.out, expected)) << result.out;
  // Dropping the final newline leaves the path the export printed, which is then opened to read
  // the header.
  std::ifstream csv(result.out.substr(0, result.out.size() - 1));
  std::string header;
  std::getline(csv, header);
  EXPECT_EQ(header, "filename,transcription,provider,model,date,version");
}

// Regression: a text PDF and a PDF with images of one batch in the same minute share their
// name, and the second export replaced the first.
TEST_F(ExportVerb, ExportsOfTheSameNameNeverReplaceEachOther) {
  const std::string out = (home / "out").string();
  const auto text = run({"export", "batch-1", "--format", "pdf", "--out", out});
  const auto images = run({"export", "batch-1", "--format", "pdf-with-images", "--out", out});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  ASSERT_EQ(images.exitStatus, 0) << images.err;
  // The two printed paths must differ, and the folder must then hold exactly two entries, so
  // neither export overwrote the other.
  EXPECT_NE(text.out, images.out);
  const auto files = std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator());
  EXPECT_EQ(files, 2);
}

TEST_F(ExportVerb, PageXmlLeavesOutPagesWithoutTheirImageAndSaysSo) {
  // With `--json` the result is one JSON object whose `leftOut` lists the pages skipped; p2.png
  // has no image in the source folder.
  const auto result = run({"export", "batch-1", "--format", "page-xml", "--source", (home / "source").string(),
                           "--out", (home / "out").string(), "--json"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto line = nlohmann::json::parse(result.out);
  EXPECT_EQ(line["leftOut"], nlohmann::json::array({"p2.png"}));
  EXPECT_TRUE(std::filesystem::exists(line["path"].get<std::string>()));
  // The note about skipped pages still goes to stderr alongside the JSON. It spells "isn't" with a
  // right single quotation mark, so a plain apostrophe would not match.
  EXPECT_NE(result.err.find("PAGE XML left out 1 page whose image isn\u2019t in the source folder: p2.png."),
            std::string::npos)
      << result.err;
}

// In the table, status 2 marks a malformed command line (unknown or missing format), and 1 marks a
// failure found while running (missing batch, missing source folder).
struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitStatus;
  std::string message;
};

// Deriving from the fixture gives every row the same batch and source folder that SetUp writes.
class ExportVerbFailures : public ExportVerb, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportVerbFailures, ExitWithTheReason) {
  const auto result = run(GetParam().arguments);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus);
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // A failed export prints nothing on stdout, so scripts reading the path never get a partial
  // answer.
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportVerbFailures,
    ::testing::Values(
        FailureCase{"UnknownFormat", {"export", "batch-1", "--format", "docx"}, 2, "Unknown format: docx"},
        FailureCase{"NoFormat", {"export", "batch-1"}, 2, "export needs --format FORMAT"},
        FailureCase{"NoSuchBatch", {"export", "batch-9", "--format", "txt"}, 1, "Batch batch-9 not found"},
        FailureCase{"PageXmlWithoutSource",
                    {"export", "batch-1", "--format", "page-xml"},
                    1,
                    "PAGE XML records each page image\u2019s size, so it needs the original images."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::cli
