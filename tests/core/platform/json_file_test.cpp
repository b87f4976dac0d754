/*
 * Tests writeJsonFile and readJsonFile. Files are written with two-space indents in insertion
 * order, and they read back equal. Replacing a file leaves no temporary file behind. A missing
 * file reads as an empty optional, while broken JSON throws a Format error naming the file. A
 * failed write leaves earlier files as they were and adds no stray file.
 */
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::platform {
namespace {

using testing::TempFolder;

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(JsonFile, WritesTwoSpaceIndentInKeyOrderAndReadsItBack) {
  TempFolder folder;
  // ordered_json keeps insertion order, so zeta is written before alpha.
  nlohmann::ordered_json value;
  value["zeta"] = 1;
  value["alpha"] = {{"nested", "ü"}};
  writeJsonFile(folder / "record.json", value);
  EXPECT_EQ(readText(folder / "record.json"),
            "{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"nested\": \"ü\"\n  }\n}\n");
  EXPECT_EQ(readJsonFile(folder / "record.json"), value);
}

TEST(JsonFile, ReplacingLeavesNoTemporaryFilesBehind) {
  TempFolder folder;
  writeJsonFile(folder / "a.json", {{"v", 1}});
  writeJsonFile(folder / "a.json", {{"v", 2}});
  EXPECT_EQ((*readJsonFile(folder / "a.json"))["v"], 2);
  int files = 0;
  // After two writes, a.json must be the folder's only entry.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(JsonFile, MissingFileIsNothingAndBrokenFileIsAFormatError) {
  TempFolder folder;
  EXPECT_FALSE(readJsonFile(folder / "absent.json").has_value());
  std::ofstream(folder / "broken.json") << "{\"half\": ";
  try {
    readJsonFile(folder / "broken.json");
    FAIL() << "expected an error";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Format);
    EXPECT_NE(std::string(error.what()).find("broken.json is not valid JSON"), std::string::npos);
  }
}

TEST(JsonFile, FailedWriteKeepsTheOldFile) {
  TempFolder folder;
  writeJsonFile(folder / "keep.json", {{"v", "old"}});
  // A folder in place of the target makes the final rename fail after the data was written.
  std::filesystem::create_directories(folder / "blocked.json" / "child");
  EXPECT_THROW(writeJsonFile(folder / "blocked.json", {{"v", "new"}}), util::Error);
  // A missing parent folder is not created; the write throws instead.
  EXPECT_THROW(writeJsonFile(folder / "missing-folder" / "x.json", {{"v", 1}}), util::Error);
  EXPECT_EQ((*readJsonFile(folder / "keep.json"))["v"], "old");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 2);  // keep.json and the blocking folder; no stray temporary file
}

}  // namespace
}  // namespace quillmark::platform
