/*
 * Runs the built command-line program as a separate process and checks its version line, its help
 * text, how malformed command lines fail, and where `paths --json` places the settings, database
 * and downloads for a temporary home. The parameterized suite runs every table row through one
 * check: exit status 2, nothing on stdout, and the row's message plus a usage line on stderr. The
 * empty message of the `no_verb` row is found in any stderr, so that row checks only the status,
 * the empty stdout and the usage line.
 */
#include "core/build_config.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quillmark::cli {
namespace {

using testing::runProcess;

TEST(Cli, VersionIsTheApplicationVersion) {
  const auto result = runProcess(QUILLMARK_CLI_PATH, {"--version"});
  EXPECT_EQ(result.exitStatus, 0);
  // The whole of stdout must match, so any extra line or a missing trailing newline fails the
  // test.
  EXPECT_EQ(result.out, std::string("quillmark-cli ") + build::kVersion + "\n");
}

TEST(Cli, HelpListsTheVerbs) {
  const auto result = runProcess(QUILLMARK_CLI_PATH, {"--help"});
  EXPECT_EQ(result.exitStatus, 0);
  // Searching for a newline, two spaces and the verb requires `paths` to start an indented help
  // entry, not merely appear somewhere in the text.
  EXPECT_NE(result.out.find("\n  paths "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("--working-folder DIR"), std::string::npos);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitTwoWithAUsageLine) {
  const auto result = runProcess(QUILLMARK_CLI_PATH, GetParam().arguments);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("usage: quillmark-cli"), std::string::npos) << result.err;
}

// The name generator turns each row's name into the test's suffix, so a failure reports which row
// failed.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageErrors,
    ::testing::Values(UsageCase{"no_verb", {}, ""},
                      UsageCase{"unknown_verb", {"frobnicate"}, "quillmark-cli: unknown verb 'frobnicate'"},
                      UsageCase{"stray_argument", {"paths", "extra"}, "paths takes no arguments"},
                      UsageCase{"working_folder_without_value", {"paths", "--working-folder"},
                                "--working-folder needs a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, PathsFollowTheUsersFolders) {
  testing::TempFolder home;
  // XDG_DATA_HOME is set but empty, and the expected database path falls back to
  // HOME/.local/share. An empty value must therefore be treated like an unset one.
  const auto result = runProcess(QUILLMARK_CLI_PATH, {"paths", "--json"},
                                 {{"HOME", home.path().string()},
                                  {"XDG_CONFIG_HOME", (home / "config").string()},
                                  {"XDG_DATA_HOME", ""}});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto paths = nlohmann::json::parse(result.out);
  EXPECT_EQ(paths["settings"], (home / "config" / build::kAppId / "settings.json").string());
  EXPECT_EQ(paths["database"],
            (home / ".local" / "share" / build::kAppId / "quillmark.db").string());
  // Downloads are expected straight under HOME. No XDG variable is consulted for them.
  EXPECT_EQ(paths["downloads"], (home / "Downloads").string());
}

}  // namespace
}  // namespace quillmark::cli
