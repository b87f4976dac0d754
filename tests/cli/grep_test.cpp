// quillmark-cli grep run as a user runs it, in a folder the test fills itself.

#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace quillmark::cli {
namespace {

using testing::runProcess;

// Writes two files into a temporary folder: `register.txt`, two pages split by a form feed, and
// the empty `empty.txt`.
class Grep : public ::testing::Test {
protected:
  void SetUp() override {
    // Page 1 is "Mr Hamngton said". Page 2 breaks "Mal-\noney" across a line, which lets the tests
    // check a match that spans a hyphenated line break.
    write("register.txt", "Mr Hamngton said\fpage two Mal-\noney and Smith\n");
    write("empty.txt", "");
  }

  void write(const std::string& name, const std::string& content) {
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }

  // Prepends the verb and turns every argument ending in `.txt` into a path in the test folder,
  // including the absent `missing.txt`. Other arguments, such as `.`, pass through unchanged.
  testing::ProcessResult grep(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "grep");
    for (std::string& argument : arguments) {
      if (argument.ends_with(".txt")) argument = (folder_ / argument).string();
    }
    return runProcess(QUILLMARK_CLI_PATH, arguments);
  }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  testing::TempFolder folder_;
};

TEST_F(Grep, PrintsFilePageAndContextOfEachMatchAcrossPages) {
  // The trailing `~` lets `harrington` match the misspelled "Hamngton". The empty file adds no
  // lines.
  const auto result = grep({"harrington~", "register.txt", "empty.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Each match prints file, page and the page's context, with the matched text between the ⟦ ⟧
  // brackets.
  EXPECT_EQ(result.out, path("register.txt") + ":1: Mr \u27E6Hamngton\u27E7 said\n");
}

TEST_F(Grep, OptionalWordsMatchOnAnyPage) {
  const auto result = grep({"maloney~ smith", "register.txt"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  // Each optional word gets its own line, and both hits are on page 2. "Mal- oney" matches
  // `maloney~` across the line break, which is printed as a space, as is the newline after
  // "Smith".
  EXPECT_EQ(result.out, path("register.txt") + ":2: page two \u27E6Mal- oney\u27E7 and Smith\n" +
                            path("register.txt") + ":2: page two Mal- oney and \u27E6Smith\u27E7 \n");
}

TEST_F(Grep, CountsMatchesPerFileInTextAndJson) {
  auto result = grep({"-c", "smith", "register.txt", "empty.txt"});
  EXPECT_EQ(result.exitStatus, 0);
  // `-c` prints one count per file, zero included.
  EXPECT_EQ(result.out, path("register.txt") + ":1\n" + path("empty.txt") + ":0\n");
  result = grep({"smith", "empty.txt", "--count", "--json"});
  // A zero total still exits 1 under `--count`.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(nlohmann::json::parse(result.out),
            nlohmann::json({{"type", "count"}, {"file", path("empty.txt")}, {"matches", 0}}));
}

TEST_F(Grep, JsonLinesCarryTypeRangeAndLine) {
  const auto result = grep({"--json", "smith", "register.txt"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const auto match = nlohmann::json::parse(result.out);
  EXPECT_EQ(match["type"], "match");
  EXPECT_EQ(match["page"], 2);
  // Smith starts 23 characters into page 2, since "page two Mal-\noney and " is 23 characters
  // long. It starts 9 characters into the line "oney and Smith", counted from zero, on that page's
  // second line.
  EXPECT_EQ(match["start"], 23);
  EXPECT_EQ(match["length"], 5);
  EXPECT_EQ(match["line"], 2);
  EXPECT_EQ(match["column"], 9);
}

struct ExitCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitStatus;
  const char* error;  // on stderr, empty when none
};

class GrepExit : public Grep, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(GrepExit, FollowsGrep) {
  const auto result = grep(GetParam().arguments);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  // An empty `error` string means stderr must stay empty. A non-empty one must appear in it.
  if (*GetParam().error) {
    EXPECT_NE(result.err.find(GetParam().error), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err, "");
  }
}

// The exit statuses follow grep: 0 for a match, 1 for none, 2 for an error. The missing-file row
// shows that an error's 2 wins even though `register.txt` matches. The query " ab " has only 2
// characters once trimmed, one short of the minimum of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, GrepExit,
    ::testing::Values(ExitCase{"match", {"smith", "register.txt"}, 0, ""},
                      ExitCase{"no_match", {"carter", "register.txt", "empty.txt"}, 1, ""},
                      ExitCase{"only_exclusions_match_nothing", {"-obituary", "register.txt"}, 1, ""},
                      ExitCase{"query_too_short", {" ab ", "register.txt"}, 2, "Enter at least 3 characters"},
                      ExitCase{"missing_file_still_searches_the_rest",
                               {"smith", "missing.txt", "register.txt"}, 2, "missing.txt: No such file"},
                      ExitCase{"folder", {"smith", "."}, 2, ".: Is a directory"},
                      ExitCase{"no_file", {"smith"}, 2, "grep needs a query and at least one file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Grep, MissingFileDoesNotHideMatchesInOthers) {
  const auto result = grep({"smith", "missing.txt", "register.txt"});
  // The match is still printed after the error about `missing.txt`, so one bad file does not stop
  // the search.
  EXPECT_EQ(result.out, path("register.txt") + ":2: page two Mal- oney and \u27E6Smith\u27E7 \n");
}

}  // namespace
}  // namespace quillmark::cli
