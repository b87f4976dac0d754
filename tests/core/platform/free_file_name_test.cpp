/*
 * Tests freeFileName, which picks an unused name in a folder by adding a number, and
 * moveToFreeName, which moves a finished file into a folder under such a name. freeFileName takes
 * a predicate that says whether a path is taken, so the table cases run against a fixed list of
 * names without touching the disk. The moveToFreeName tests build real files, links and folders in
 * a temporary home. They check what is kept, what is moved and which stale partial copies are
 * removed.
 */
#include "core/platform/free_file_name.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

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
  // The predicate compares only the file name, so the folder /saves never has to exist.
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
  // Each taken name is a different kind of entry: report.pdf is a file, (2) a dangling symlink and
  // (3) a folder. All three count as taken, so the move lands on (4).
  fs::create_directories(saves / "report (3).pdf");
  fileWith(saves / "report.pdf", "first");
  fs::create_symlink(home / "nowhere", saves / "report (2).pdf");

  const fs::path saved = moveToFreeName(fileWith(home / "finished", "second"), saves, "report.pdf");
  EXPECT_EQ(saved, saves / "report (4).pdf");
  EXPECT_EQ(contentOf(saved), "second");
  EXPECT_EQ(contentOf(saves / "report.pdf"), "first");
  EXPECT_TRUE(fs::is_symlink(saves / "report (2).pdf"));
  // The source is gone afterwards, so the file was moved, not copied.
  EXPECT_FALSE(fs::exists(home / "finished"));
}

TEST(MoveToFreeName, FailureNamesTheFileAndKeepsTheFinishedOne) {
  testing::TempFolder home;
  const fs::path finished = fileWith(home / "finished", "text");
  try {
    // The target folder does not exist, so the move fails. The message must start with the
    // requested name, and the source must stay as it was.
    moveToFreeName(finished, home / "missing", "report.pdf");
    FAIL() << "saved into a missing folder";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Could not save report.pdf: ", 0), 0u) << error.what();
  }
  EXPECT_EQ(contentOf(finished), "text");
}

TEST(MoveToFreeName, RemovesOnlyStalePartialCopiesOfOurs) {
  testing::TempFolder home;
  const fs::path saves = home / "saves";
  fs::create_directories(saves);
  // The stale names are hidden .part files named after a save, with an optional numeric " (n)".
  // Among the kept ones, .fresh.pdf.part is recent, "(x)" is not a number, report.pdf.part has no
  // leading dot and .part has no name; the .odt copy is old yet kept.
  const std::vector<std::string> stale = {".Letters - 2026-01-01_10-00.pdf.part", ".page 4.png (2).part"};
  const std::vector<std::string> kept = {".fresh.pdf.part",  // a save still copying
                                         ".notes.odt.part", ".report.pdf (x).part", "report.pdf.part", ".part"};
  // Backdated by two hours; only the fresh copy keeps its current time.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& name : stale) fs::last_write_time(fileWith(saves / name, "half"), longAgo);
  for (const auto& name : kept) {
    fileWith(saves / name, "other");
    if (name != ".fresh.pdf.part") fs::last_write_time(saves / name, longAgo);
  }

  // The clean-up runs during an unrelated save (report.csv), so it does not depend on the
  // requested name.
  moveToFreeName(fileWith(home / "finished", "whole"), saves, "report.csv");
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(saves / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(saves / name)) << name;
}

}  // namespace
}  // namespace quillmark::platform
