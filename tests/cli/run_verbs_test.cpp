// quillmark-cli transcribe and resume as a user runs them, against a steady provider on
// loopback: the batch on disk, the exit statuses, Ctrl+C, and a run killed halfway that a
// resume completes with every page on disk exactly once.

#include "core/platform/json_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/sample_documents.hpp"
#include "tests/support/steady_provider.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <thread>

namespace quillmark::cli {
namespace {

using namespace std::chrono_literals;
using testing::runProcess;

// Each test gets a folder holding docs, out and work/batches, plus two separate homes. otherHome
// stands for a second data folder that shares the same working folder.
class RunVerbs : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"work/batches", "docs", "out"}) std::filesystem::create_directories(folder / name);
  }

  // Only the OpenAI endpoint is redirected, to the given loopback provider. Each test builds its
  // own provider, so the environment is built for each provider.
  std::vector<std::pair<std::string, std::string>> environment(const testing::SteadyProviderServer& provider) const {
    // A home of its own: default settings, its own app database, lock file and source folders.
    return {{"HOME", home.path().string()},      {"XDG_DATA_HOME", ""},
            {"XDG_CONFIG_HOME", ""},             {"QUILLMARK_ENDPOINT_OPENAI", provider.baseUrl()},
            {"QUILLMARK_API_KEY", "sk-test"}};
  }
  // The base transcribe command: the docs folder, OpenAI and the test's working folder, with any
  // extra options appended at the end.
  std::vector<std::string> transcribe(std::vector<std::string> extra) const {
    std::vector<std::string> arguments = {"transcribe", (folder / "docs").string(), "--provider", "openai",
                                          "--working-folder", (folder / "work").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
  }
  std::filesystem::path transcriptions(const std::string& batchId) const {
    return folder / "work" / "batches" / batchId / "transcriptions";
  }
  // Returns the names ending in .json in the batch's transcriptions folder. It is empty when the
  // folder does not exist yet, so it can be polled before the run writes anything.
  std::set<std::string> savedPages(const std::string& batchId) const {
    std::set<std::string> pages;
    if (!std::filesystem::is_directory(transcriptions(batchId))) return pages;
    for (const auto& entry : std::filesystem::directory_iterator(transcriptions(batchId))) {
      const auto name = entry.path().filename().string();
      if (name.ends_with(".json")) pages.insert(name);
    }
    return pages;
  }
  // Dereferences readJsonFile's result, so the manifest must exist when this is called.
  nlohmann::ordered_json manifest(const std::string& batchId) const {
    return *platform::readJsonFile(folder / "work" / "batches" / batchId / "manifest.json");
  }
  // Returns the batch id only when work/batches holds exactly one entry. Otherwise it returns an
  // empty string, which the polling loops treat as not yet known.
  std::string onlyBatch() const {
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "work" / "batches")) {
      ids.push_back(entry.path().filename().string());
    }
    return ids.size() == 1 ? ids.front() : "";
  }

  testing::TempFolder folder;
  testing::TempFolder home;
  testing::TempFolder otherHome;
};

// The text up to the first newline, or all of it when there is no newline.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(RunVerbs, TranscribeSavesEveryPagePrintsTheBatchAndLogsItsLines) {
  testing::SteadyProviderServer provider;
  testing::writeJpeg(folder / "docs" / "letter.jpg");
  testing::writePdf(folder / "docs" / "register.pdf", 2);
  // One JPEG and a two-page PDF: two documents and three pages.
  const auto result = runProcess(QUILLMARK_CLI_PATH, transcribe({"--workers", "2", "--name", "Letters"}),
                                 environment(provider));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const std::string id = firstLine(result.out);
  // Without --json, stdout carries only the batch id and its newline; the log lines go to stderr.
  EXPECT_EQ(result.out, id + "\n");
  // A JPEG saves one record named by its file id, and a PDF saves one record per page with a
  // -page-N suffix. This relies on the manifest listing letter.jpg before register.pdf.
  EXPECT_EQ(savedPages(id), (std::set<std::string>{manifest(id)["files"][0]["id"].get<std::string>() + ".json",
                                                   manifest(id)["files"][1]["id"].get<std::string>() + "-page-1.json",
                                                   manifest(id)["files"][1]["id"].get<std::string>() + "-page-2.json"}));
  EXPECT_EQ(manifest(id)["name"], "Letters");
  EXPECT_EQ(manifest(id)["status"], "completed");
  EXPECT_NE(result.err.find("info: Created batch: Letters\n"), std::string::npos) << result.err;
  // The count is of documents (2), not of pages (3).
  EXPECT_NE(result.err.find("success: Completed processing 2 items (0 failed)\n"), std::string::npos);
}

TEST_F(RunVerbs, AFailedDocumentExitsThreeAndJsonPrintsTheFinalizedManifest) {
  testing::SteadyProviderServer provider;
  testing::writeJpeg(folder / "docs" / "a.jpg");
  // A file named .pdf whose content is not a PDF makes one document fail while the JPEG completes.
  std::ofstream(folder / "docs" / "b.pdf") << "not a pdf";
  const auto result = runProcess(QUILLMARK_CLI_PATH, transcribe({"--json"}), environment(provider));
  // Exit 3 marks a run that finished with failed documents. It is distinct from usage errors (2)
  // and other failures (1).
  ASSERT_EQ(result.exitStatus, 3) << result.err;
  const auto printed = nlohmann::ordered_json::parse(result.out);
  EXPECT_EQ(printed["status"], "error");
  EXPECT_EQ(printed["stats"]["completed"], 1);
  EXPECT_EQ(printed["stats"]["failed"], 1);
  // The printed JSON is the finalized manifest and equals what is saved on disk.
  EXPECT_EQ(printed, manifest(printed["id"]));
}

TEST_F(RunVerbs, UsageErrorsExitTwo) {
  testing::SteadyProviderServer provider;
  // The cases are a transcribe with no input path, --workers and --page-limit values the CLI must
  // reject, a missing input file, and a resume without a batch id.
  const std::vector<std::vector<std::string>> cases = {
      {"transcribe", "--provider", "openai"},
      transcribe({"--workers", "6"}),
      transcribe({"--page-limit", "0"}),
      {"transcribe", (folder / "missing.jpg").string(), "--provider", "openai"},
      {"resume"},
  };
  for (const auto& arguments : cases) {
    const auto result = runProcess(QUILLMARK_CLI_PATH, arguments, environment(provider));
    // arguments.back() tells which case failed.
    EXPECT_EQ(result.exitStatus, 2) << arguments.back() << ": " << result.err;
  }
  // Usage errors are caught before any request reaches the provider.
  EXPECT_EQ(provider.requestCount(), 0);
}

TEST_F(RunVerbs, CtrlCCancelsKeepsTheFinishedPagesAndExits130) {
  // A slowed provider and a single worker keep the run going long enough to interrupt it after the
  // first page is saved.
  testing::SteadyProviderServer provider(300ms);
  for (int page = 1; page <= 8; ++page) testing::writeJpeg(folder / "docs" / ("p" + std::to_string(page) + ".jpg"));
  testing::ChildProcess run(QUILLMARK_CLI_PATH, transcribe({"--workers", "1"}), environment(provider), folder / "out");
  std::string id;
  // Polls every 10 ms for up to about 10 seconds, first for the batch id and then for the first
  // saved page.
  for (int wait = 0; wait < 1000 && (id.empty() || savedPages(id).empty()); ++wait) {
    std::this_thread::sleep_for(10ms);
    if (id.empty() && std::filesystem::exists(folder / "work" / "batches")) id = onlyBatch();
  }
  ASSERT_FALSE(savedPages(id).empty());
  run.signal(SIGINT);
  const auto result = run.wait();
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  // The batch id was printed before the interrupt and is still the only thing on stdout.
  EXPECT_EQ(result.out, id + "\n");
  const auto saved = manifest(id);
  EXPECT_EQ(saved["status"], "error") << "the documents never sent are marked, the batch stays";
  // The manifest's completed count must match the records on disk, and fewer than 8 records proves
  // the interrupt cut the run short.
  EXPECT_EQ(saved["stats"]["completed"].get<std::size_t>(), savedPages(id).size());
  EXPECT_LT(savedPages(id).size(), 8u);
}

TEST_F(RunVerbs, ARunKilledHalfwayIsCompletedByResumeWithEveryPageOnDiskExactlyOnce) {
  testing::SteadyProviderServer provider(50ms);
  // A 30-page PDF and ten JPEGs: 11 documents and 40 pages in all.
  testing::writePdf(folder / "docs" / "register.pdf", 30);
  for (int page = 1; page <= 10; ++page) testing::writeJpeg(folder / "docs" / ("loose" + std::to_string(page) + ".jpg"));
  std::string id;
  {
    testing::ChildProcess run(QUILLMARK_CLI_PATH, transcribe({"--workers", "3"}), environment(provider),
                              folder / "out");
    // Polls every 5 ms for up to about 15 seconds, until at least half of the 40 pages are saved.
    for (int wait = 0; wait < 3000 && (id.empty() || savedPages(id).size() < 20); ++wait) {
      std::this_thread::sleep_for(5ms);
      if (id.empty()) id = onlyBatch();
    }
    ASSERT_GE(savedPages(id).size(), 20u);
    run.signal(SIGKILL);
    // SIGKILL cannot be caught, so the run gets no chance to tidy up; the status is 128 + 9.
    EXPECT_EQ(run.wait().exitStatus, 128 + SIGKILL);
  }
  const std::size_t beforeResume = savedPages(id).size();
  // A resume sends with the provider chosen in Settings.
  ASSERT_EQ(runProcess(QUILLMARK_CLI_PATH, {"settings", "set", "selectedProvider", "openai"}, environment(provider))
                .exitStatus,
            0);
  // Fewer than 40 saved pages means the kill left work for the resume to send.
  ASSERT_LT(beforeResume, 40u) << "the kill came too late to leave work for the resume";
  const int requestsBefore = provider.requestCount();

  const auto resumed = runProcess(QUILLMARK_CLI_PATH,
                                  {"resume", id, "--working-folder", (folder / "work").string()},
                                  environment(provider));
  ASSERT_EQ(resumed.exitStatus, 0) << resumed.err;
  EXPECT_EQ(resumed.out, id + "\n");

  std::set<std::string> expected;
  const auto saved = manifest(id);
  // The expected names are rebuilt from the manifest: 30 per-page records for the PDF and one
  // record for each JPEG.
  for (const auto& file : saved["files"]) {
    const std::string fileId = file["id"];
    if (file["type"] == "pdf") {
      for (int page = 1; page <= 30; ++page) expected.insert(fileId + "-page-" + std::to_string(page) + ".json");
    } else {
      expected.insert(fileId + ".json");
    }
  }
  EXPECT_EQ(savedPages(id), expected);
  EXPECT_EQ(saved["status"], "completed");
  // 11 counts documents: one PDF and ten JPEGs.
  EXPECT_EQ(saved["stats"]["completed"], 11);
  // The resume sends only what is missing: at most the pages in flight at the kill again.
  EXPECT_LE(provider.requestCount() - requestsBefore, static_cast<int>(40 - beforeResume) + 3);
  for (const auto& page : expected) {
    const auto record = platform::readJsonFile(transcriptions(id) / page);
    ASSERT_TRUE(record) << page;
    // Each record's fileId plus .json must equal its own file name. So per-page records carry the
    // page suffix in fileId, and no record sits under another page's name.
    EXPECT_EQ((*record)["fileId"].get<std::string>() + ".json", page);
  }
}

// Regression: a batch made with --provider openai was resumed, without a word, on the provider
// in Settings.
TEST_F(RunVerbs, ResumeTakesProviderAndModelAndWarnsOfAnotherProviderThanTheBatchs) {
  testing::SteadyProviderServer provider;
  testing::writeJpeg(folder / "docs" / "a.jpg");
  auto env = environment(provider);
  // The OpenRouter endpoint goes to the same loopback provider. A resume on the Settings provider,
  // which the warning names as OpenRouter, therefore also succeeds.
  env.emplace_back("QUILLMARK_ENDPOINT_OPENROUTER", provider.baseUrl());
  const auto made = runProcess(QUILLMARK_CLI_PATH, transcribe({}), env);
  ASSERT_EQ(made.exitStatus, 0) << made.err;
  const std::string id = firstLine(made.out);
  const std::string work = (folder / "work").string();
  // Marks the first file as failed in the manifest and deletes its record, so each resume below
  // has exactly that page to redo.
  const auto undoPage = [&] {
    auto saved = manifest(id);
    saved["files"][0]["status"] = "error";
    platform::writeJsonFile(folder / "work" / "batches" / id / "manifest.json", saved);
    std::filesystem::remove(transcriptions(id) / (saved["files"][0]["id"].get<std::string>() + ".json"));
  };
  const std::string warning = "Batch " + id + " was made with OpenAI; resuming with OpenRouter. Use --provider openai";

  undoPage();
  // No --provider is given, so the resume uses the Settings provider and must warn that it differs
  // from the batch's provider.
  const auto onSettings = runProcess(QUILLMARK_CLI_PATH, {"resume", id, "--working-folder", work}, env);
  EXPECT_EQ(onSettings.exitStatus, 0) << onSettings.err;
  EXPECT_NE(onSettings.err.find(warning), std::string::npos) << onSettings.err;

  undoPage();
  // An explicit --provider that matches the batch gives no warning, and the saved record shows the
  // provider and model the resume used.
  const auto onItsOwn = runProcess(
      QUILLMARK_CLI_PATH, {"resume", id, "--provider", "openai", "--model", "gpt-resumed", "--working-folder", work}, env);
  EXPECT_EQ(onItsOwn.exitStatus, 0) << onItsOwn.err;
  EXPECT_EQ(onItsOwn.err.find("was made with"), std::string::npos) << onItsOwn.err;
  const auto record = platform::readJsonFile(transcriptions(id) / (manifest(id)["files"][0]["id"].get<std::string>() + ".json"));
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["provider"], "openai");
  EXPECT_EQ((*record)["model"], "gpt-resumed");
}

// The run lock lives with the batch, so a process with another data folder (another user
// account, a container, a second XDG_DATA_HOME) sees it too; and the manifest has one owner
// at a time, so a rename made during the run survives the run's own saves.
TEST_F(RunVerbs, WhileABatchRunsAnotherHomeCannotResumeOrDeleteItAndItsRenameIsKept) {
  // With one worker at 1200 ms per page, eight pages take roughly ten seconds. That leaves time
  // for the other commands while the run holds the batch.
  constexpr int kPages = 8;
  // Slow enough that the three commands below, each a fresh quillmark-cli, all start while the
  // run still holds the batch, even on a loaded machine.
  testing::SteadyProviderServer provider(1200ms);
  for (int page = 1; page <= kPages; ++page) testing::writeJpeg(folder / "docs" / ("p" + std::to_string(page) + ".jpg"));
  auto elsewhere = environment(provider);
  // The same variables, but with HOME (entry 0) swapped for otherHome. The other home sets its own
  // Settings provider because resume sends with that provider.
  elsewhere[0].second = otherHome.path().string();
  ASSERT_EQ(runProcess(QUILLMARK_CLI_PATH, {"settings", "set", "selectedProvider", "openai"}, elsewhere).exitStatus, 0);
  // Uses the --option=value form of the working folder flag.
  const std::string work = "--working-folder=" + (folder / "work").string();

  testing::ChildProcess run(QUILLMARK_CLI_PATH, transcribe({"--workers", "1"}), environment(provider), folder / "out");
  std::string id;
  for (int wait = 0; wait < 3000 && (id.empty() || savedPages(id).empty()); ++wait) {
    std::this_thread::sleep_for(5ms);
    if (id.empty()) id = onlyBatch();
  }
  ASSERT_FALSE(savedPages(id).empty());
  // These three commands start after the first page is saved, while the run still holds the batch.
  const auto resumed = runProcess(QUILLMARK_CLI_PATH, {"resume", id, work}, elsewhere);
  const auto deleted = runProcess(QUILLMARK_CLI_PATH, {"batch", "delete", id, work}, elsewhere);
  const auto renamed = runProcess(QUILLMARK_CLI_PATH, {"batch", "rename", id, "Renamed", "mid-run", work}, elsewhere);
  // Fewer than all pages saved after the three commands shows they ran while the run was still
  // going.
  ASSERT_LT(savedPages(id).size(), static_cast<std::size_t>(kPages)) << "the run ended before the test was done";

  EXPECT_EQ(resumed.exitStatus, 1);
  EXPECT_NE(resumed.err.find("Batch " + id + " is already being processed in another window or process"),
            std::string::npos) << resumed.err;
  EXPECT_EQ(deleted.exitStatus, 1);
  EXPECT_NE(deleted.err.find("Batch " + id + " is being processed in another window or process"), std::string::npos)
      << deleted.err;
  EXPECT_EQ(renamed.exitStatus, 0) << renamed.err;
  // The run completes despite the attempts from the other home.
  EXPECT_EQ(run.wait().exitStatus, 0);
  EXPECT_EQ(savedPages(id).size(), static_cast<std::size_t>(kPages));
  EXPECT_EQ(provider.requestCount(), kPages) << "no page was paid for twice";
  // The rename's two words are joined with a space, and the run's later manifest saves keep the
  // new name.
  EXPECT_EQ(manifest(id)["name"], "Renamed mid-run");
  EXPECT_EQ(manifest(id)["status"], "completed");

  // Once the run has ended, a resume of the completed batch just reports it as complete and sends
  // no request.
  const auto again = runProcess(QUILLMARK_CLI_PATH, {"resume", id, work}, elsewhere);
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.out, id + "\n");
  EXPECT_NE(again.err.find("Batch " + id + " is complete"), std::string::npos) << again.err;
  EXPECT_EQ(provider.requestCount(), kPages);
}

}  // namespace
}  // namespace quillmark::cli
