// quillmark-cli settings and key, run as a user runs them, against the real credential store
// (the throw-away keyring of scripts/lib/run-tests).

#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quillmark::state {
namespace {

using testing::ProcessResult;

class CliSettings : public ::testing::Test {
protected:
  testing::TempFolder home;

  std::vector<std::pair<std::string, std::string>> environment() const {
    return {{"HOME", home.path().string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()}};
  }
  ProcessResult cli(const std::vector<std::string>& arguments) const {
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments, environment());
  }
  ProcessResult cliWithInput(const std::string& input, const std::string& arguments) const {
    return testing::runProcess(
        "/bin/sh", {"-c", "printf '%s' '" + input + "' | '" + QUILLMARK_CLI_PATH + "' " + arguments}, environment());
  }
};

TEST_F(CliSettings, SetFieldsAreWhatShowAndTheAppReadBack) {
  EXPECT_EQ(cli({"settings", "set", "threadCount", "3"}).out, "threadCount = 3\n");
  EXPECT_EQ(cli({"settings", "set", "providers.local.baseUrl", "http://127.0.0.1:8080/v1"}).exitStatus, 0);
  const ProcessResult wrongType = cli({"settings", "set", "linePositions", "sometimes"});
  EXPECT_EQ(wrongType.exitStatus, 1);
  EXPECT_EQ(wrongType.err, "quillmark-cli: linePositions must be boolean\n");
  const auto shown = nlohmann::json::parse(cli({"settings", "show", "--json"}).out);
  EXPECT_EQ(shown["threadCount"], 3);
  EXPECT_EQ(shown["providers"]["local"]["baseUrl"], "http://127.0.0.1:8080/v1");
  EXPECT_EQ(shown["linePositions"], false);
}

TEST_F(CliSettings, KeysAreSetListedShownAsSetAndDeletedWithoutEverBeingPrinted) {
  const std::string key = "sk-ant-cli-test-4711";
  ASSERT_EQ(cliWithInput(key + "\n", "key set anthropic").exitStatus, 0);
  const ProcessResult listed = cli({"key", "list"});
  EXPECT_NE(listed.out.find("anthropic\n"), std::string::npos);
  const ProcessResult shown = cli({"settings", "show", "--json"});
  EXPECT_EQ(nlohmann::json::parse(shown.out)["providers"]["anthropic"]["apiKey"], "(set)");
  for (const auto& output : {listed.out, shown.out, listed.err, shown.err}) {
    EXPECT_EQ(output.find(key), std::string::npos);
  }
  ASSERT_EQ(cli({"key", "delete", "anthropic"}).exitStatus, 0);
  EXPECT_EQ(cli({"key", "list"}).out.find("anthropic"), std::string::npos);
  EXPECT_EQ(cli({"key", "delete", "anthropic"}).exitStatus, 0) << "deleting a missing key succeeds";
  EXPECT_EQ(cliWithInput("", "key set anthropic").err, "quillmark-cli: no key on standard input\n");
}

// Regression: two `settings set` at the same moment each read the record, changed their own
// field and wrote it whole, so one change was lost.
TEST_F(CliSettings, ConcurrentSetsOfDifferentFieldsBothStay) {
  constexpr int kPairs = 10;
  const std::string cliPath = QUILLMARK_CLI_PATH;
  for (int pair = 1; pair <= kPairs; ++pair) {
    const std::string url = "http://127.0.0.1:" + std::to_string(8000 + pair) + "/v1";
    const std::string folder = "/exports/" + std::to_string(pair);
    const std::string script = "'" + cliPath + "' settings set providers.local.baseUrl " + url + " >/dev/null & '" +
                               cliPath + "' settings set customOutputPath " + folder + " >/dev/null & wait";
    ASSERT_EQ(testing::runProcess("/bin/sh", {"-c", script}, environment()).exitStatus, 0);
    const auto shown = nlohmann::json::parse(cli({"settings", "show", "--json"}).out);
    ASSERT_EQ(shown["providers"]["local"]["baseUrl"], url) << "pair " << pair;
    ASSERT_EQ(shown["customOutputPath"], folder) << "pair " << pair;
  }
}

}  // namespace
}  // namespace quillmark::state
