// The same request through quillmark-cli and through the bridge's command table makes the same
// batch on disk: the host and the CLI build their requests on one road into the core. The
// desktop's "Test 5 pages" and `transcribe --test-run` are the case that drifted before (the
// CLI left every document after the limit in its batch, unsent, and the batch failed).

#include "core/platform/app_database.hpp"
#include "core/platform/json_file.hpp"
#include "core/state/settings_store.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/bridge/command_table.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/steady_provider.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class CliBridgeParity : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home / "work");
    fs::create_directories(home / "docs");
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
    state::SettingsStore store(platform::AppDatabase::shared());
    auto settings = store.settings();
    settings["selectedProvider"] = "local";
    settings["providers"]["local"]["baseUrl"] = provider.baseUrl();
    store.saveSettings(settings);
    // Seven pages; the test run's five end inside the PDF and leave the last image out.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "z.jpg"}) testing::writeJpeg(home / "docs" / name);
    testing::writePdf(home / "docs" / "register.pdf", 3);
  }

  std::set<std::string> batchIds() const {
    std::set<std::string> ids;
    for (const auto& entry : fs::directory_iterator(home / "work" / "batches")) {
      ids.insert(entry.path().filename().string());
    }
    return ids;
  }

  // The batch made since `before`, as it would be compared by a user: what it holds, not the
  // ids and times that differ from run to run.
  Json newBatch(const std::set<std::string>& before) const {
    std::string id;
    for (const std::string& candidate : batchIds()) {
      if (!before.count(candidate)) id = candidate;
    }
    if (id.empty()) return nullptr;
    const fs::path folder = home / "work" / "batches" / id;
    if (!fs::exists(folder / "manifest.json")) return nullptr;
    const Json manifest = *platform::readJsonFile(folder / "manifest.json");
    Json stats = manifest["stats"];
    stats.erase("endTime");
    Json batch = {{"name", manifest["name"]}, {"status", manifest["status"]}, {"provider", manifest["provider"]},
                  {"stats", stats}};
    for (const Json& file : manifest["files"]) {
      batch["files"].push_back({{"originalName", file["originalName"]}, {"type", file["type"]},
                                {"status", file["status"]}, {"pageCount", file.value("pageCount", Json())}});
    }
    std::vector<std::string> pages;
    if (!fs::exists(folder / "transcriptions")) return batch;
    for (const auto& entry : fs::directory_iterator(folder / "transcriptions")) {
      if (entry.path().extension() != ".json") continue;
      const Json record = *platform::readJsonFile(entry.path());
      // The steady provider numbers its replies in the order requests arrive, which differs run to run.
      const bool transcribed = record["transcription"].get<std::string>().starts_with("Text of request");
      pages.push_back(record["fileName"].get<std::string>() + (transcribed ? " | transcribed" : " | empty"));
    }
    std::sort(pages.begin(), pages.end());
    batch["pages"] = pages;
    return batch;
  }

  // Starts the run and waits for its batch to end on disk and the window's run to be over.
  void runThroughTheBridge(const Json& args, const std::set<std::string>& before) {
    CommandContext context{"win-1", &services};
    const CommandReply started = CommandTable::standard().run("run_start", args.dump(), context);
    ASSERT_TRUE(started.ok) << started.payload;
    for (int wait = 0; wait < 3000; ++wait) {
      const Json state = Json::parse(CommandTable::standard().run("run_state", "{}", context).payload);
      Json batch;
      try {
        batch = newBatch(before);
      } catch (const std::exception&) {
        // A record or the manifest caught between its temporary file and its rename; look again.
      }
      const bool ended = batch.is_object() && (batch["status"] == "completed" || batch["status"] == "error");
      if (ended && state["isProcessing"] == false) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the bridge's run did not end";
  }

  testing::ProcessResult runTheCli(const std::vector<std::string>& arguments) const {
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments,
                               {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / ".local/share").string()}});
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  testing::SteadyProviderServer provider;
  RecordingServices services;
};

TEST_F(CliBridgeParity, TheTestRunMakesTheSameBatch) {
  // The queue as the New screen sends it after adding the folder: its documents in order.
  Json files = Json::array();
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "register.pdf", "z.jpg"}) {
    files.push_back({{"path", (home / "docs" / name).string()}});
  }
  std::set<std::string> before;
  runThroughTheBridge({{"files", files}, {"testRun", true}, {"sourceFolder", (home / "docs").string()}}, before);
  const Json desktop = newBatch(before);

  before = batchIds();
  const testing::ProcessResult cli = runTheCli({"transcribe", (home / "docs").string(), "--test-run"});
  const Json commandLine = newBatch(before);
  EXPECT_EQ(cli.exitStatus, 0) << cli.err << "\n" << commandLine.dump() << "\n" << desktop.dump();

  EXPECT_EQ(desktop["name"], "Test run (5 pages)");
  EXPECT_EQ(desktop["files"].size(), 4u) << "the last image is not part of the test";
  EXPECT_EQ(desktop["pages"].size(), 5u);
  EXPECT_EQ(commandLine, desktop);
}

TEST_F(CliBridgeParity, AWholeRunMakesTheSameBatch) {
  Json files = Json::array();
  for (const char* name : {"a.jpg", "b.jpg"}) files.push_back({{"path", (home / "docs" / name).string()}});
  std::set<std::string> before;
  runThroughTheBridge({{"files", files}, {"name", "Letters"}, {"workers", 2}}, before);
  const Json desktop = newBatch(before);

  before = batchIds();
  const testing::ProcessResult cli = runTheCli({"transcribe", (home / "docs" / "a.jpg").string(),
                                            (home / "docs" / "b.jpg").string(), "--name", "Letters", "--workers", "2"});
  ASSERT_EQ(cli.exitStatus, 0) << cli.err;
  EXPECT_EQ(newBatch(before), desktop);
  EXPECT_EQ(desktop["status"], "completed");
}

}  // namespace
}  // namespace quillmark::host
