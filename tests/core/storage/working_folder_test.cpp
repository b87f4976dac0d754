/*
 * Tests for choosing, remembering and forgetting the working folder, per-batch source folders,
 * size text and ISO time. The folder choices are kept through a HandleStore backed by an app
 * database in a temporary folder, so restore and forget act on that store. config.json in the
 * chosen folder is checked on disk between calls. Size formatting is checked against a table of
 * byte counts and their expected text.
 */
#include "core/platform/json_file.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/size_format.hpp"
#include "core/storage/source_folders.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::storage {
namespace {

// Members are built in declaration order, so the database opens inside temp before handles takes a
// reference to it.
class WorkingFolder : public ::testing::Test {
protected:
  testing::TempFolder temp;
  std::unique_ptr<platform::AppDatabase> database = platform::AppDatabase::Open(temp / "app.db");
  HandleStore handles{*database};
};

// Choosing a folder returns it, makes its batches subfolder and writes config.json with version
// 1.0.0 and a parseable lastOpened. A later restore returns the same folder.
TEST_F(WorkingFolder, ChoosingAFolderLaysItOutAndRemembersIt) {
  const auto chosen = temp / "Quillmark";
  std::filesystem::create_directories(chosen);
  EXPECT_EQ(selectWorkingFolder(handles, chosen), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(chosen / "batches"));
  auto config = *platform::readJsonFile(chosen / "config.json");
  EXPECT_EQ(config["version"], "1.0.0");
  EXPECT_TRUE(parseIsoTime(config["lastOpened"].get<std::string>()));
  EXPECT_EQ(restoreWorkingFolder(handles), chosen);

  // Choosing it again refreshes lastOpened and keeps the rest of the file.
  config["version"] = "0.9.0";
  // Both fields are set to known old values so the next choice can show which one it rewrites.
  config["lastOpened"] = "2020-01-01T00:00:00.000Z";
  platform::writeJsonFile(chosen / "config.json", config);
  selectWorkingFolder(handles, chosen);
  config = *platform::readJsonFile(chosen / "config.json");
  EXPECT_EQ(config["version"], "0.9.0");
  EXPECT_NE(config["lastOpened"], "2020-01-01T00:00:00.000Z");

  // Disconnecting forgets the folder but leaves its config.json in place.
  disconnectWorkingFolder(handles);
  EXPECT_FALSE(restoreWorkingFolder(handles));
  EXPECT_TRUE(std::filesystem::exists(chosen / "config.json"));
}

// A remembered folder that was deleted makes restore return empty and drops the stored handle.
// Choosing a folder that was never made throws.
TEST_F(WorkingFolder, AFolderThatIsGoneIsForgottenAtStart) {
  const auto chosen = temp / "gone";
  std::filesystem::create_directories(chosen);
  selectWorkingFolder(handles, chosen);
  std::filesystem::remove_all(chosen);
  EXPECT_FALSE(restoreWorkingFolder(handles));
  EXPECT_FALSE(handles.getFolder(kWorkingDirectoryKey)) << "the stale reference is dropped";
  EXPECT_THROW(selectWorkingFolder(handles, temp / "never-made"), util::Error);
}

// A source folder is kept per batch id. Once it is deleted it reads as empty, unless the third
// argument is false, which returns the stored path without checking it.
TEST_F(WorkingFolder, SourceFoldersAreRememberedPerBatchAndCheckedForAccess) {
  const auto source = temp / "scans";
  std::filesystem::create_directories(source);
  rememberSourceFolder(handles, "batch-1", source);
  EXPECT_EQ(getSourceFolder(handles, "batch-1"), source);
  EXPECT_FALSE(getSourceFolder(handles, "batch-2"));
  std::filesystem::remove_all(source);
  EXPECT_FALSE(getSourceFolder(handles, "batch-1"));
  EXPECT_EQ(getSourceFolder(handles, "batch-1", false), source);
}

struct SizeCase {
  std::uintmax_t bytes;
  const char* text;
};

class StorageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StorageSize, UsesTheLargestUnitWithOneDecimal) {
  EXPECT_EQ(formatStorageSize(GetParam().bytes), GetParam().text);
}

// Worked cases: 1536 is 1.5 KB, 2097152 is exactly 2 MB with no ".0", and 1048575 rounds to 1024
// KB because the unit is picked before rounding. 5 TiB stays as 5120 GB, since GB is the largest
// unit.
INSTANTIATE_TEST_SUITE_P(Table, StorageSize,
                         ::testing::Values(SizeCase{0, "0 B"}, SizeCase{1023, "1023 B"}, SizeCase{1536, "1.5 KB"},
                                           SizeCase{2097152, "2 MB"}, SizeCase{1048575, "1024 KB"},
                                           SizeCase{1073741824, "1 GB"},
                                           SizeCase{5ULL << 40, "5120 GB"}));

// ".12" reads as 120 ms, and 10:30+01:00 is the same instant as 09:30Z. An empty string, a word,
// month 13 and an unknown zone letter all fail to parse.
TEST(IsoTime, ReadsZonesAndWritesUtcWithMilliseconds) {
  const auto utc = parseIsoTime("2026-03-01T09:30:00.120Z");
  ASSERT_TRUE(utc);
  EXPECT_EQ(formatIsoTime(*utc), "2026-03-01T09:30:00.120Z");
  EXPECT_EQ(parseIsoTime("2026-03-01T10:30:00.12+01:00"), utc);
  for (const char* bad : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-03-01T09:30:00Q"}) {
    EXPECT_FALSE(parseIsoTime(bad)) << bad;
  }
}

}  // namespace
}  // namespace quillmark::storage
