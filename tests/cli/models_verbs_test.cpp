// models and estimate run as a user runs them, with a home of their own and a loopback
// configuration endpoint.

#include "tests/support/blank_pdf.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace quillmark::cli {
namespace {

using testing::blankPdf;
using testing::runProcess;

// Gives each test its own home, a folder for estimate inputs, and a loopback server that answers
// /models.json with `status` and `body`.
class ModelsVerbs : public ::testing::Test {
protected:
  ModelsVerbs() {
    // The handler reads status and body when a request arrives, so setting them between runs
    // changes the next answer.
    config.server().Get("/models.json", [this](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(body, "application/json");
    });
    config.start();
  }

  testing::ProcessResult run(const std::vector<std::string>& arguments) const {
    // Runs the CLI in the C locale and points its configuration endpoint at the loopback server.
    return runProcess(QUILLMARK_CLI_PATH, arguments,
                      {{"HOME", home.path().string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""},
                       {"LANG", "C"}, {"QUILLMARK_ENDPOINT_CONFIG", config.baseUrl()}});
  }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  testing::TempFolder home;
  testing::TempFolder folder;
  testing::LoopbackServer config;
  int status = 200;
  std::string body;
};

TEST_F(ModelsVerbs, ListsAProvidersModelsByValueWithTheirFigures) {
  const auto table = run({"models", "--provider", "anthropic"});
  ASSERT_EQ(table.exitStatus, 0) << table.err;
  std::istringstream lines(table.out);
  std::string header, first;
  std::getline(lines, header);
  std::getline(lines, first);
  // rfind at position 0 checks that the header starts with these columns.
  EXPECT_EQ(header.rfind("PROVIDER   MODEL", 0), 0u) << header;
  // The first row after the header must be claude-sonnet-5.5, with its figures in fixed-width
  // columns.
  EXPECT_EQ(first, "anthropic  claude-sonnet-5.5  9.65   96.55  $2.00     $10.00    $0.011687");
  // The trailing space matches the whole name, so longer names that begin the same way are not
  // caught.
  EXPECT_EQ(table.out.find("claude-sonnet-4.5 "), std::string::npos) << "retired on 2026-11-30";

  const auto json = run({"models", "--provider", "openai", "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  std::istringstream jsonLines(json.out);
  std::string line;
  std::set<std::string> names;
  while (std::getline(jsonLines, line)) {
    const auto entry = nlohmann::json::parse(line);
    EXPECT_TRUE(entry.contains("value") && entry.contains("input_cost") && entry.contains("output_cost")) << line;
    // A model without an image price has a null value and no cost_per_image key.
    if (entry["name"] == "gpt-4o") {
      EXPECT_TRUE(entry["value"].is_null() && !entry.contains("cost_per_image"));
    }
    names.insert(entry["name"].get<std::string>());
  }
  // The OpenAI list less the names already retired: gpt-5-mini since 2026-12-11 (later
  // retirements would change a fixed count as the calendar moves on).
  EXPECT_GE(names.size(), 20u);
  EXPECT_EQ(names.count("gpt-5-mini"), 0u);
  EXPECT_EQ(names.count("gpt-6.1-terra"), 1u);

  // An unknown provider is a usage error and exits 2.
  EXPECT_EQ(run({"models", "--provider", "mistral"}).exitStatus, 2);
}

TEST_F(ModelsVerbs, RefreshStoresANewerListThatTheListingThenShows) {
  // The remote list is version 7 with a single openai model.
  body = R"({"version":7,"models":[{"name":"gpt-remote","provider":"openai","status":"success",)"
         R"("score":90,"input_cost":1,"output_cost":2,"cost_per_image":0.004}]})";
  const auto first = run({"models", "refresh"});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.out, "Updated to v7\n");
  // A second refresh within 30 minutes does not contact the server.
  EXPECT_EQ(run({"models", "refresh"}).out,
            "Checked less than 30 minutes ago; run 'models refresh --force' to check now\n");
  // --force checks again, but the same version 7 reports updated as false.
  EXPECT_EQ(run({"models", "refresh", "--force", "--json"}).out,
            R"({"success":true,"version":7,"updated":false})" "\n");

  const auto listed = run({"models", "--provider", "openai", "--json"});
  // After the refresh, only gpt-remote is listed for openai, with its numbers written as doubles.
  EXPECT_EQ(listed.out, R"({"name":"gpt-remote","provider":"openai","status":"success","score":90.0,)"
                        R"("input_cost":1.0,"output_cost":2.0,"cost_per_image":0.004,"value":7.8})" "\n");

  // A 500 from the server makes a forced refresh exit 1 and name the status.
  status = 500;
  const auto failed = run({"models", "refresh", "--force"});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_NE(failed.err.find("Server returned 500"), std::string::npos) << failed.err;
}

TEST_F(ModelsVerbs, EstimateCountsPagesAndPricesEachModel) {
  // The images are not decoded when pages are counted, so their content does not matter.
  write("a.jpg", "not decoded for counting");
  write("b.png", "");
  write("three.pdf", blankPdf(3, 200));
  write("broken.pdf", "%PDF-1.4 and then nothing");
  write("notes.txt", "skipped");
  const std::string path = folder.path().string();

  const auto batch = run({"estimate", path, "--provider", "anthropic", "--model", "claude-sonnet-5.5",
                          "--model", "claude-opus-5.5", "--batch"});
  ASSERT_EQ(batch.exitStatus, 0) << batch.err;
  // (0.011687 + 0.023422) × 6 pages × 0.5
  EXPECT_EQ(batch.out.substr(0, batch.out.find('\n')), "6 pages × 2 models · ~$0.11");
  // Worked price: (0.011687 + 0.023422) × 6 × 0.5 = 0.035109 × 3 = 0.105327, shown as ~$0.11.
  // broken.pdf is named on stderr.
  EXPECT_NE(batch.out.find("× 6 pages, halved for batch pricing."), std::string::npos) << batch.out;
  EXPECT_NE(batch.err.find("broken.pdf"), std::string::npos) << batch.err;

  // gpt-4o has no price data, so dollars is null.
  const auto unpriced = run({"estimate", (folder / "three.pdf").string(), "--provider", "openai", "--model", "gpt-4o", "--json"});
  ASSERT_EQ(unpriced.exitStatus, 0) << unpriced.err;
  const auto json = nlohmann::json::parse(unpriced.out);
  EXPECT_EQ(json["pages"], 3);
  EXPECT_TRUE(json["dollars"].is_null());
  EXPECT_EQ(json["estimate"], "no price data");

  // openrouter with --batch is refused as a usage error.
  EXPECT_EQ(run({"estimate", path, "--provider", "openrouter", "--batch"}).exitStatus, 2);
  // A single unsupported file leaves nothing to count and exits 1.
  const auto nothing = run({"estimate", (folder / "notes.txt").string()});
  EXPECT_EQ(nothing.exitStatus, 1);
  EXPECT_NE(nothing.err.find("Skipped unsupported file: notes.txt"), std::string::npos) << nothing.err;
}

}  // namespace
}  // namespace quillmark::cli
