// export_batch: a saved batch exported through the core and handed to the saved-files road.

#include "host/src/bridge/command_table.hpp"

#include "core/platform/app_database.hpp"
#include "core/platform/json_file.hpp"
#include "core/storage/working_folder.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A user's home with its own app database, a working folder and one saved batch of one page.
class ExportCommand : public ::testing::Test {
protected:
  // The batch is written by hand in the manifest and record form the core reads, and then work is
  // selected as the working folder. The environment members below are constructed before SetUp
  // runs, so HOME and XDG_DATA_HOME already point into the temporary home.
  void SetUp() override {
    const fs::path batch = home / "work" / "batches" / "batch-1";
    fs::create_directories(batch / "transcriptions");
    platform::writeJsonFile(batch / "transcriptions" / "p1.json",
                        {{"fileId", "p1"}, {"fileName", "p1.jpg"}, {"transcription", "text"}, {"model", "m"},
                         {"provider", "openai"}, {"timestamp", "2026-03-07T14:05:00.000Z"}});
    platform::writeJsonFile(batch / "manifest.json",
                        {{"id", "batch-1"}, {"name", "Diary"}, {"createdAt", "2026-03-07T14:00:00.000Z"},
                         {"updatedAt", "2026-03-07T14:00:00.000Z"}, {"status", "completed"},
                         {"provider", "openai"}, {"threadCount", 2},
                         {"files", Json::array({{{"id", "p1"}, {"originalName", "p1.jpg"}, {"type", "image"},
                                                 {"status", "completed"}}})},
                         {"stats", {{"total", 1}, {"completed", 1}, {"failed", 0}}}});
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
  }

  // Runs export_batch through the standard table as window win-1, with the recording services, so
  // that saved files can be inspected afterwards.
  CommandReply run(const Json& args) {
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run("export_batch", args.dump(), context);
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  RecordingServices services;
};

TEST_F(ExportCommand, HandsTheFileToTheSavedFilesRoad) {
  const CommandReply reply = run({{"batchId", "batch-1"}, {"format", "csv"}});
  ASSERT_TRUE(reply.ok) << reply.payload;
  // saved() lists each name and content pair handed to the saved-files road. The expected reply
  // assumes the recording services answer with a path under /saved/.
  const auto saved = services.saved();
  ASSERT_EQ(saved.size(), 1u);
  const auto& [name, content] = saved[0];
  // The name is the batch name, a separator and a part that varies, so only its two ends are
  // checked.
  EXPECT_TRUE(name.starts_with("Diary - ") && name.ends_with(".csv")) << name;
  // Only the header row and the first two quoted cells of the single page are fixed here.
  EXPECT_TRUE(content.starts_with("filename,transcription,provider,model,date,version\n\"p1.jpg\",\"text\""));
  EXPECT_EQ(Json::parse(reply.payload),
            (Json{{"saved", {{"name", name}, {"path", "/saved/" + name}}}, {"leftOut", Json::array()},
                  {"message", nullptr}}));
}

TEST_F(ExportCommand, FailuresAreNamedErrorsAndSaveNothing) {
  // Each case fails at a different point: an unknown format, a batch folder that does not exist,
  // and a format that needs the original images, which this batch never had. starts_with allows
  // further text after the expected message.
  const std::vector<std::pair<Json, std::string>> cases = {
      {{{"batchId", "batch-1"}, {"format", "docx"}}, "OperationError: Unknown format: docx"},
      {{{"batchId", "batch-9"}, {"format", "csv"}}, "OperationError: Batch batch-9 not found"},
      {{{"batchId", "batch-1"}, {"format", "page-xml"}},
       "OperationError: PAGE XML records each page image\u2019s size, so it needs the original images."}};
  for (const auto& [args, expected] : cases) {
    const CommandReply reply = run(args);
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.payload.starts_with(expected)) << reply.payload;
  }
  // Checked once all three cases have run, so a save made by any one of them fails here.
  EXPECT_TRUE(services.saved().empty());
}

}  // namespace
}  // namespace quillmark::host
