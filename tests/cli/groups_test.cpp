// quillmark-cli groups, run as a user runs it: groups made, filled, shown and emptied; two
// processes adding files to one group at once; a groups file that cannot be read.

#include "tests/cli/library_verbs.hpp"
#include "tests/support/child_process.hpp"

#include <gmock/gmock.h>

#include <set>

namespace quillmark::cli {
namespace {

class GroupsVerbs : public LibraryVerbs {
protected:
  fs::path groupsFile() const { return home / "work" / "library" / "groups.json"; }

  // Reads the groups file byte for byte, so a test can prove a command left it untouched.
  std::string groupsText() const {
    std::ifstream in(groupsFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Joins each listed member's `relativePath` and `state` with a space, keeping the order of
  // `groups show`.
  std::vector<std::string> memberPaths(const std::string& group) const {
    std::vector<std::string> paths;
    for (const auto& line : testing::jsonLines(run({"groups", "show", group, "--json"}).out)) {
      paths.push_back(line.at("relativePath").get<std::string>() + " " + line.at("state").get<std::string>());
    }
    return paths;
  }
};

TEST_F(GroupsVerbs, MakeFillShowAndEmptyAGroup) {
  writeFile("1890/june.pdf", "%PDF-1.4");
  writeFile("july.pdf", "%PDF-1.4");
  addedId();
  // The name is trimmed, so "  Harrington family " is stored as "Harrington family". A blank name
  // becomes "Untitled group". The first and second groups made here get #E5484D and #F76B15.
  const auto created = run({"groups", "create", "  Harrington family "});
  ASSERT_EQ(created.exitStatus, 0) << created.err;
  EXPECT_THAT(created.out, ::testing::EndsWith("\tHarrington family\t#E5484D\t0 files\n"));
  EXPECT_THAT(run({"groups", "create", " "}).out, ::testing::EndsWith("\tUntitled group\t#F76B15\t0 files\n"));

  // The group name matches regardless of case. Files are given both as an absolute path inside the
  // library and as a path relative to its root, and both resolve to members.
  const auto added = run({"groups", "add", "harrington FAMILY", "Gazette", (library / "1890/june.pdf").string(), "july.pdf"});
  ASSERT_EQ(added.exitStatus, 0) << added.err;
  EXPECT_THAT(added.out, ::testing::EndsWith("\t2 files\n"));
  // A file that is not in the library fails with 1. Naming no file at all is a usage error, 2.
  EXPECT_EQ(run({"groups", "add", "Harrington family", "Gazette", "nowhere.pdf"}).exitStatus, 1);
  EXPECT_EQ(run({"groups", "add", "Harrington family", "Gazette"}).exitStatus, 2);
  EXPECT_THAT(memberPaths("Harrington family"), ::testing::ElementsAre("1890/june.pdf available", "july.pdf available"));

  // Removing the library keeps the group's members. They are then counted as unavailable and shown
  // with state `libraryMissing`.
  ASSERT_EQ(run({"library", "remove", "Gazette"}).exitStatus, 0);
  EXPECT_THAT(run({"groups"}).out, ::testing::HasSubstr("\tHarrington family\t#E5484D\t2 files · 2 unavailable\n"));
  EXPECT_THAT(memberPaths("Harrington family"), ::testing::Each(::testing::EndsWith(" libraryMissing")));
  // `groups remove` is given the library's id here, where `add` was given its name.
  const std::string id = addedId();
  ASSERT_EQ(run({"groups", "remove", "Harrington family", id, "july.pdf"}).exitStatus, 0);
  EXPECT_THAT(memberPaths("Harrington family"), ::testing::ElementsAre("1890/june.pdf available"));

  EXPECT_EQ(run({"groups", "color", "Harrington family", "#46a758"}).exitStatus, 0);
  // A colour must be written like #46a758. A colour name such as "green" exits 1.
  EXPECT_EQ(run({"groups", "color", "Harrington family", "green"}).exitStatus, 1);
  EXPECT_EQ(run({"groups", "delete", "Untitled group"}).exitStatus, 0);
  const auto listed = testing::jsonLines(run({"groups", "--json"}).out);
  ASSERT_EQ(listed.size(), 1U);
  EXPECT_EQ(listed[0].at("displayColor"), "#46a758");
  // Removing members and deleting groups never deletes the file from the library folder.
  EXPECT_TRUE(fs::exists(library / "july.pdf"));
}

TEST_F(GroupsVerbs, TwoProcessesAddingFilesAtOnceLoseNone) {
  constexpr int kFilesEach = 12;
  std::set<std::string> expected;
  std::string scripts[2];
  // Splits 24 files by parity between two shell scripts, each running the program once per file.
  // `|| exit 1` ends a script at its first failed add.
  for (int i = 0; i < 2 * kFilesEach; ++i) {
    const std::string name = "doc-" + std::to_string(i) + ".pdf";
    writeFile(name, "%PDF-1.4");
    expected.insert(name + " available");
    scripts[i % 2] += std::string(QUILLMARK_CLI_PATH) + " groups add Research Gazette " + name + " --working-folder '" +
                      (home / "work").string() + "' >/dev/null || exit 1\n";
  }
  addedId();
  ASSERT_EQ(run({"groups", "create", "Research"}).exitStatus, 0);
  fs::create_directories(home / "first");
  fs::create_directories(home / "second");
  // Both children run at the same time, each in its own working directory, and both add to the
  // same group.
  testing::ChildProcess first("/bin/sh", {"-c", scripts[0]}, environment(), home / "first");
  testing::ChildProcess second("/bin/sh", {"-c", scripts[1]}, environment(), home / "second");
  EXPECT_EQ(first.wait().exitStatus, 0);
  EXPECT_EQ(second.wait().exitStatus, 0);
  const auto paths = memberPaths("Research");
  // Comparing as a set proves no file was lost. Comparing the size proves none was listed twice.
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()), expected);
  EXPECT_EQ(paths.size(), expected.size());
}

TEST_F(GroupsVerbs, AnUnreadableGroupsFileFailsEveryCommandAndIsLeftAsItIs) {
  fs::create_directories(groupsFile().parent_path());
  // The member has only `libraryId`, which the program rejects as a member without the fields it
  // needs.
  std::ofstream(groupsFile()) << R"({"groups": [{"id": "a", "name": "Family", "members": [{"libraryId": "l"}]}]})";
  const std::string before = groupsText();
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"groups"}, {"groups", "create", "New"}, {"groups", "delete", "a"}}) {
    const auto result = run(command);
    EXPECT_EQ(result.exitStatus, 1) << command.back();
    EXPECT_THAT(result.err, ::testing::HasSubstr("could not be read (a group or a member without the fields it needs)"));
  }
  // Reading, creating and deleting all fail on this file, and its bytes stay as they were.
  EXPECT_EQ(groupsText(), before);
}

}  // namespace
}  // namespace quillmark::cli
