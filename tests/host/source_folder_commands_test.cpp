// A batch's source folder through the bridge: a folder the user picks is remembered only when
// it can be read, and a folder that has gone away still answers when access is not checked
// (a failed run's "Retry failed" asks for it again) but not when it is.

#include "host/src/bridge/command_table.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

CommandReply call(const char* command, const Json& args) {
  CommandContext context{"win-1", nullptr};
  return CommandTable::standard().run(command, args.dump(), context);
}

TEST(SourceFolderCommands, RememberedFolderIsFoundUntilItGoesAway) {
  quillmark::testing::TempFolder home;
  const auto letters = home.path() / "Letters";
  std::filesystem::create_directories(letters);
  const std::string batch = "batch-source-folder-test";

  const CommandReply remembered = call("batch_remember_source_folder", {{"batchId", batch}, {"path", letters.string()}});
  ASSERT_TRUE(remembered.ok) << remembered.payload;
  EXPECT_EQ(Json::parse(remembered.payload)["name"], "Letters");
  EXPECT_EQ(Json::parse(call("batch_source_folder", {{"batchId", batch}}).payload)["path"], letters.string());

  std::filesystem::remove_all(letters);
  EXPECT_EQ(call("batch_source_folder", {{"batchId", batch}}).payload, "null");
  EXPECT_EQ(call("batch_source_permission", {{"batchId", batch}}).payload, "null");
  const CommandReply unchecked = call("batch_source_folder", {{"batchId", batch}, {"checkPermission", false}});
  EXPECT_EQ(Json::parse(unchecked.payload)["path"], letters.string());
}

TEST(SourceFolderCommands, RefusesAFolderThatCannotBeReadAndABadBatchId) {
  quillmark::testing::TempFolder home;
  const CommandReply missing =
      call("batch_remember_source_folder", {{"batchId", "b1"}, {"path", (home.path() / "gone").string()}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.payload.rfind("OperationError: ", 0), 0u) << missing.payload;

  const CommandReply outside = call("batch_remember_source_folder", {{"batchId", "../b1"}, {"path", home.path().string()}});
  EXPECT_FALSE(outside.ok);
}

}  // namespace
}  // namespace quillmark::host
