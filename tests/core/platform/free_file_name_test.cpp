#include "core/platform/free_file_name.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quillmark::platform {
namespace {

namespace fs = std::filesystem;

struct FreeNameCase {
  const char* name;
  std::vector<std::string> existing;
  const char* expected;
};

class FreeFileName : public ::testing::TestWithParam<FreeNameCase> {};

TEST_P(FreeFileName, NumbersATakenName) {
  const auto& param = GetParam();
  const fs::path folder = "/saves";
  const auto taken = [&](const fs::path& path) {
    return std::find(param.existing.begin(), param.existing.end(), path.filename().string()) !=
           param.existing.end();
  };
  EXPECT_EQ(freeFileName(folder, param.name, taken), folder / param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FreeFileName,
    ::testing::Values(FreeNameCase{"report.pdf", {}, "report.pdf"},
                      FreeNameCase{"report.pdf", {"report.pdf"}, "report (2).pdf"},
                      FreeNameCase{"report.pdf", {"report.pdf", "report (2).pdf"}, "report (3).pdf"},
                      FreeNameCase{"notes", {"notes"}, "notes (2)"},
                      FreeNameCase{"page.tar.gz", {"page.tar.gz"}, "page.tar (2).gz"}));

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path fileWith(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

TEST(MoveToFreeName, NeverReplacesAFileALinkOrAFolder) {
  testing::TempFolder home;
  const fs::path saves = home / "saves";
  fs::create_directories(saves / "report (3).pdf");
  fileWith(saves / "report.pdf", "first");
  fs::create_symlink(home / "nowhere", saves / "report (2).pdf");

  const fs::path saved = moveToFreeName(fileWith(home / "finished", "second"), saves, "report.pdf");
  EXPECT_EQ(saved, saves / "report (4).pdf");
  EXPECT_EQ(contentOf(saved), "second");
  EXPECT_EQ(contentOf(saves / "report.pdf"), "first");
  EXPECT_TRUE(fs::is_symlink(saves / "report (2).pdf"));
  EXPECT_FALSE(fs::exists(home / "finished"));
}

TEST(MoveToFreeName, FailureNamesTheFileAndKeepsTheFinishedOne) {
  testing::TempFolder home;
  const fs::path finished = fileWith(home / "finished", "text");
  try {
    moveToFreeName(finished, home / "missing", "report.pdf");
    FAIL() << "saved into a missing folder";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Could not save report.pdf: ", 0), 0u) << error.what();
  }
  EXPECT_EQ(contentOf(finished), "text");
}

}  // namespace
}  // namespace quillmark::platform
