// The Library's search through the bridge: a window's run reports its state as events and its
// rows in the panel's order carry the same results quillmark-cli prints for the same query, and
// the Advanced Search fields become the query the core builds.

#include "core/platform/app_database.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/bridge/command_table.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each test makes a Gazette folder with two PDFs and adds it as a library through the CLI, so the
// host commands and the CLI read the same library.
class LibrarySearchCommands : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(home / "work");
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
    // Harrington on a.pdf's second page and Hamngton in b.pdf are the two results the fuzzy query
    // finds below.
    writePdf("1890/a.pdf", {"The county court met", "Harrington was there"});
    writePdf("b.pdf", {"Mr Hamngton of Cork"});
    // The library is added by the CLI process, not through the bridge.
    ASSERT_EQ(runTheCli({"library", "add", (home / "Gazette").string()}).exitStatus, 0);
  }

  void writePdf(const std::string& path, const std::vector<std::string>& pages) {
    std::vector<testing::TextPdfPage> drawn;
    // Each string becomes one page of text.
    for (const auto& text : pages) drawn.push_back({.content = testing::drawText(72, 700, text, true)});
    fs::create_directories((home / "Gazette" / path).parent_path());
    std::ofstream(home / "Gazette" / path, std::ios::binary) << testing::textPdf(drawn);
  }

  CommandReply call(const char* command, const Json& args) {
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  testing::ProcessResult runTheCli(const std::vector<std::string>& arguments) const {
    std::vector<std::string> withFolder = arguments;
    // The CLI gets the same working folder and the same HOME and XDG_DATA_HOME as the test
    // process.
    withFolder.insert(withFolder.end(), {"--working-folder", (home / "work").string()});
    return testing::runProcess(QUILLMARK_CLI_PATH, withFolder,
                               {{"HOME", home.path().string()}, {"XDG_DATA_HOME", (home / ".local/share").string()}});
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  RecordingServices services;
};

// What a user compares in a result: where it is and what it shows.
std::string described(const Json& result) {
  return result["relativePath"].get<std::string>() + ":" + std::to_string(result["pageNumber"].get<int>()) + ":" +
         result["source"].get<std::string>() + ":" + std::to_string(result["matchStart"].get<int>()) + ":" +
         result["context"].get<std::string>();
}

TEST_F(LibrarySearchCommands, TheWindowsRowsAreWhatTheCliPrints) {
  // The trailing ~ lets the misspelt Hamngton match as well.
  const CommandReply started = call("library_search_start", {{"query", "harrington~"}});
  ASSERT_TRUE(started.ok) << started.payload;
  EXPECT_EQ(Json::parse(started.payload)["isSearching"], true);
  Json state;
  // The search runs in the background. The state is polled every 10 ms, up to 3000 times (about 30
  // seconds), until isSearching turns false.
  for (int wait = 0; wait < 3000; ++wait) {
    state = Json::parse(call("library_search_state", Json::object()).payload);
    if (state["isSearching"] == false) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(state["resultCount"], 2) << state.dump();
  const auto events = services.eventsNamed("qm:library-search");
  ASSERT_FALSE(events.empty());
  // Search events go to the window that started the search.
  EXPECT_EQ(events.back().window, "win-1");

  // Rows are asked for sorted by file name, descending, from offset 0.
  const Json rows = Json::parse(call("library_search_rows", {{"offset", 0}, {"count", 10}, {"key", "fileName"}, {"dir", "desc"}}).payload);
  ASSERT_EQ(rows["total"], 2);
  std::vector<std::string> desktop;
  for (const Json& row : rows["rows"]) desktop.push_back(described(row));
  EXPECT_EQ(desktop.front().substr(0, 5), "b.pdf") << "b before a.pdf, descending";

  const auto cli = runTheCli({"library", "search", "harrington~", "--json"});
  ASSERT_EQ(cli.exitStatus, 0) << cli.err;
  std::set<std::string> printed;
  for (const Json& line : testing::jsonLines(cli.out)) printed.insert(described(line));
  // Compared as sets because the CLI prints in its own order.
  EXPECT_EQ(printed, std::set<std::string>(desktop.begin(), desktop.end()));

  // Clearing drops the state to null and sends the window an event with a null state.
  ASSERT_TRUE(call("library_search_clear", Json::object()).ok);
  EXPECT_EQ(call("library_search_state", Json::object()).payload, "null");
  EXPECT_TRUE(services.eventsNamed("qm:library-search").back().payload["state"].is_null());
}

TEST_F(LibrarySearchCommands, RefusesWhatCannotRunAndBuildsTheAdvancedQuery) {
  // A query of fewer than 3 characters is refused.
  const CommandReply shortQuery = call("library_search_start", {{"query", "ab"}});
  EXPECT_FALSE(shortQuery.ok);
  EXPECT_NE(shortQuery.payload.find("Enter at least 3 characters"), std::string::npos) << shortQuery.payload;
  // An empty libraryIds list is refused rather than read as every library.
  const CommandReply noLibrary = call("library_search_start", {{"query", "harrington"}, {"libraryIds", Json::array()}});
  EXPECT_FALSE(noLibrary.ok);
  EXPECT_NE(noLibrary.payload.find("Select at least one library first."), std::string::npos) << noLibrary.payload;

  const Json built = Json::parse(call("search_build_query", {{"word", "John Harrington"},
                                                             {"mode", "ocr"},
                                                             {"level", 2},
                                                             {"exclude", "obituary, for sale"},
                                                             {"excludeScope", "near"},
                                                             {"excludeDistance", 20}})
                                     .payload);
  // The phrase becomes a quoted fuzzy phrase with ~2 from the level. Each comma-separated
  // exclusion becomes a negated term, quoted when it holds a space, with ~20 from the near
  // distance.
  EXPECT_EQ(built["query"], "~\"John Harrington\"~2 -obituary~20 -\"for sale\"~20");
}

}  // namespace
}  // namespace quillmark::host
