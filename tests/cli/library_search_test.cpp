// quillmark-cli library search, run as a user runs it over a library made in the test: the
// result lines of the text layers and of a stored clean-up, UTF-16 offsets in --json, and
// grep's exit statuses.

#include "core/library/doc_hash.hpp"
#include "tests/cli/library_verbs.hpp"

#include <gmock/gmock.h>

#include <algorithm>

namespace quillmark::cli {
namespace {

// Splits stdout into lines and sorts them, so the comparison does not depend on the order in which
// search reports results across files and sources. An empty output gives an empty vector.
std::vector<std::string> sortedLines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The library holds a.pdf in folder 1890 with two pages and b.pdf at the top with one page, and is
// added once so it has an id. A clean-up record for b.pdf page 1 is written straight into the
// cache, named by document hash and page number.
class LibrarySearchVerb : public LibraryVerbs {
protected:
  LibrarySearchVerb() {
    // Page 2 reads "Harrington" exactly, while b.pdf's OCR reads "Hamngton", which only a fuzzy
    // query reaches.
    writePdf("1890/a.pdf", {"The county court met", "Harrington was there"});
    writePdf("b.pdf", {"Mr Hamngton of Cork"});
    addedId();
    // A clean-up of b.pdf's page, with characters before the match that UTF-16 counts apart.
    writeFile("QUILLMARK_CACHE/cleanups/" + library::docHashOf("b.pdf") + "_p1.json",
              nlohmann::json{{"docHash", library::docHashOf("b.pdf")}, {"pageNumber", 1}, {"mode", "text"},
                             {"cleanedText", "Émile \xF0\x9D\x94\x84 Harrington"}, {"model", "m"},
                             {"provider", "openai"}, {"createdAt", "2026-12-15T10:00:00.000Z"}}
                  .dump());
  }
};

TEST_F(LibrarySearchVerb, PrintsEachResultWithItsSourceAndTheJsonOffsetsInUtf16) {
  // The trailing tilde makes the query fuzzy, and the expected lines show it reaching both the
  // exact and the misspelt name.
  const auto found = run({"library", "search", "harrington~"});
  ASSERT_EQ(found.exitStatus, 0) << found.err;
  // Each line gives file, page and source, then the text with the match bracketed. The cleanup
  // line comes from the stored record, not from the PDF's text layer.
  EXPECT_EQ(sortedLines(found.out), (std::vector<std::string>{"1890/a.pdf:2:ocr:  ⟦Harrington⟧ was there",
                                                              "b.pdf:1:cleanup: Émile \xF0\x9D\x94\x84 ⟦Harrington⟧ ",
                                                              "b.pdf:1:ocr: Mr ⟦Hamngton⟧ of Cork"}));

  // With --folder given as an empty string inside the named library, the top-level b.pdf's
  // clean-up result is still expected.
  const auto json = run({"library", "search", "harrington~", "--json", "--folder", "", "--library", "Gazette"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  bool sawCleanup = false;
  for (const auto& line : testing::jsonLines(json.out)) {
    if (line.at("source") != "cleanup") continue;
    sawCleanup = true;
    // Worked count: "Émile " is 6 UTF-16 units, the four-byte character 2 and the space after it
    // 1, giving 9. The 10 letters of Harrington give the length.
    EXPECT_EQ(line.at("matchStart"), 9) << "É is one unit, the supplementary letter two";
    EXPECT_EQ(line.at("matchLength"), 10);
    EXPECT_EQ(line.at("file"), "b.pdf");
  }
  EXPECT_TRUE(sawCleanup);
}

// One row of expectations: the arguments after "library search", the exit status, and optional
// checks on stdout.
struct StatusCase {
  std::string name;
  std::vector<std::string> arguments;
  int exitStatus;
  std::string out;  // when not empty, the whole of stdout
  int lines = -1;   // when not -1, how many lines stdout has
};

class LibrarySearchStatus : public LibrarySearchVerb, public ::testing::WithParamInterface<StatusCase> {};

// Exit statuses follow grep: 0 when something matched, 1 when nothing did, and 2 for a refused
// query or an unknown library or folder option.
TEST_P(LibrarySearchStatus, FollowsGrep) {
  std::vector<std::string> arguments = {"library", "search"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const auto result = run(arguments);
  EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.err;
  // An empty `out` skips the comparison, so the cases expecting 1 or 2 check only the status.
  if (!GetParam().out.empty()) {
    EXPECT_EQ(result.out, GetParam().out);
  }
  if (GetParam().lines >= 0) {
    // Counts newline characters, so a last line without a newline would not be counted.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), GetParam().lines) << result.out;
  }
}

// With "/1890/" and -c, only a.pdf is counted, once, because b.pdf lies outside that folder. Three
// results exist, so --limit 2 leaves two lines. A two-letter query is refused with 2, and --folder
// without --library is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibrarySearchStatus,
    ::testing::Values(StatusCase{"NothingFound", {"Maloney"}, 1, ""},
                      StatusCase{"CountsPerFileInOneFolder", {"harrington~", "-c", "--library", "Gazette", "--folder", "/1890/"}, 0,
                                 "1890/a.pdf:1\n"},
                      StatusCase{"StopsAtTheLimit", {"harrington~", "--limit", "2"}, 0, "", 2},
                      StatusCase{"ExclusionOnly", {"-obituary"}, 1, ""},
                      StatusCase{"ShortQuery", {"ab"}, 2, ""},
                      StatusCase{"UnknownLibrary", {"county", "--library", "Elsewhere"}, 2, ""},
                      StatusCase{"FolderWithoutLibrary", {"county", "--folder", "1890"}, 2, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillmark::cli
