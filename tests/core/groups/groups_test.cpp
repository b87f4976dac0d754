// Groups: the colour rule, what each change does to the groups file, the dialog's add-or-remove
// decision, members whose library was removed or whose file moved, and a groups file that
// cannot be read.

#include "core/groups/group_colour.hpp"
#include "core/groups/group_operations.hpp"
#include "core/groups/groups_file.hpp"
#include "core/groups/member_state.hpp"
#include "core/library/add_library.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/remove_library.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gmock/gmock.h>

#include <fstream>

namespace quillmark::groups {
namespace {

namespace fs = std::filesystem;

// Checks the group colour rules, the operations that rewrite a work folder's groups file, and how
// members resolve against registered libraries. Colour cases run as plain tables over LibraryGroup
// values built by coloured and paletteGroups. The rest use the Groups fixture, which gives each
// test a fresh temporary work folder and an app database, so libraries can be added and removed
// and member states resolved through a LibraryContext. The groups file is read back raw to check
// its layout, or to check that a failed change left it unchanged byte for byte.
LibraryGroup coloured(std::string id, std::optional<std::string> colour) {
  return {.id = std::move(id), .name = "g", .createdAt = "", .color = std::move(colour), .members = {}};
}

// Group i takes palette entry i, so count groups use each of the first count entries once; count
// is at most ten here.
std::vector<LibraryGroup> paletteGroups(std::size_t count) {
  std::vector<LibraryGroup> groups;
  for (std::size_t index = 0; index < count; ++index) {
    groups.push_back(coloured("g" + std::to_string(index), std::string(kGroupPalette[index])));
  }
  return groups;
}

struct HashCase {
  const char* name;
  std::string id;
  std::uint32_t hash;
  std::string_view colour;
};

class IdColour : public ::testing::TestWithParam<HashCase> {};

// A group without its own colour takes an entry picked by its id hash, while a set colour is
// returned as given.
TEST_P(IdColour, AGroupWithoutItsOwnColourTakesThePaletteEntryItsIdHashes) {
  const auto& [name, id, hash, colour] = GetParam();
  EXPECT_EQ(idHash(id), hash);
  EXPECT_EQ(colourOf(coloured(id, std::nullopt)), colour);
  EXPECT_EQ(colourOf(coloured(id, "#010203")), "#010203");
}

// The hashes follow a 31-times rolling sum: "a" is 97 and "ab" is 97 × 31 + 98 = 3105. The colours
// fit the hash modulo the ten-entry palette, so 0 picks entry 0, 97 picks entry 7 and 3105 picks
// entry 5.
INSTANTIATE_TEST_SUITE_P(
    Groups, IdColour,
    ::testing::Values(HashCase{"Empty", "", 0, "#E5484D"}, HashCase{"OneLetter", "a", 97, "#8E4EC6"},
                      HashCase{"TwoLetters", "ab", 3105, "#0090FF"},
                      // Past U+FFFF the hash runs over the two UTF-16 halves, as the page counts them.
                      HashCase{"SurrogatePair", "\xF0\x9D\x84\x9E", 1772394, "#12A594"},
                      // Long enough that the sum wraps around 32 bits.
                      HashCase{"UuidWrapsAround", "0f8fad5b-d9cb-469f-a165-70867728950e", 2245834414U, "#12A594"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NewColourCase {
  const char* name;
  std::vector<LibraryGroup> groups;
  std::string_view colour;
};

class NewColour : public ::testing::TestWithParam<NewColourCase> {};

// The least-used entry wins, with ties going to the earliest. With none used it is entry 0, with
// entries 0 to 2 used it is entry 3, and with all ten used once it starts over at entry 0.
TEST_P(NewColour, ANewGroupTakesTheLeastUsedPaletteColour) {
  EXPECT_EQ(newGroupColour(GetParam().groups), GetParam().colour);
}

// Returns the groups with one more appended, for building table cases.
std::vector<LibraryGroup> with(std::vector<LibraryGroup> groups, LibraryGroup more) {
  groups.push_back(std::move(more));
  return groups;
}

// A custom colour counts for no entry, so nine palette groups plus one custom group leave entry 9.
// "#e5484d" counts for entry 0 despite its case, so the next group gets entry 1. In the last case,
// entries 0 to 6 are used, "a" counts for 7 by its hash and "#D6409F" for 8, leaving 9.
INSTANTIATE_TEST_SUITE_P(
    Groups, NewColour,
    ::testing::Values(
        NewColourCase{"NoGroups", {}, "#E5484D"}, NewColourCase{"FirstThreeUsed", paletteGroups(3), "#46A758"},
        NewColourCase{"AllTenOnceStartsOver", paletteGroups(10), "#E5484D"},
        NewColourCase{"CustomColourCountsForNone", with(paletteGroups(9), coloured("c", "#123456")), "#8D8D86"},
        NewColourCase{"PaletteColourInLowerCaseCounts", {coloured("l", "#e5484d")}, "#F76B15"},
        // A group without a colour counts for the entry its id picks ("a" picks the eighth).
        NewColourCase{"OlderGroupCountsByItsHash",
                      with(with(paletteGroups(7), coloured("a", std::nullopt)), coloured("i", "#D6409F")),
                      "#8D8D86"}),
    [](const auto& info) { return std::string(info.param.name); });

// Creates the work folder inside the temporary folder and opens a database beside it before the
// test body runs.
class Groups : public ::testing::Test {
protected:
  Groups() : work(temp / "work") {
    fs::create_directories(work);
    database = platform::AppDatabase::Open(temp / "app.db");
  }

  library::LibraryContext context() { return {work, *database, {}}; }

  // The hash comes from the path, so two members with the same path share a hash whatever their
  // library.
  static GroupMember member(const std::string& libraryId, const std::string& path) {
    return {libraryId, library::docHashOf(path), path, fs::path(path).filename().string(), ""};
  }

  // The groups file's exact bytes, used to check its layout and that a failed call changed
  // nothing.
  std::string fileText() {
    std::ifstream in(groupsFile(work), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static std::vector<std::string> paths(const LibraryGroup& group) {
    std::vector<std::string> result;
    for (const auto& held : group.members) result.push_back(held.relativePath);
    return result;
  }

  quillmark::testing::TempFolder temp;
  fs::path work;
  std::unique_ptr<platform::AppDatabase> database;
};

TEST_F(Groups, CreateRenameRecolourAndDeleteKeepTheFileInCreationOrder) {
  // Names are trimmed, and a blank name becomes "Untitled group". Colours follow the least-used
  // rule, so the first group takes entry 0 and the second entry 1.
  const auto first = createGroup(work, "   ");
  const auto second = createGroup(work, "  Harrington family ");
  EXPECT_EQ(first.name, "Untitled group");
  EXPECT_EQ(first.color, "#E5484D");
  EXPECT_EQ(second.name, "Harrington family");
  EXPECT_EQ(second.color, "#F76B15");

  EXPECT_EQ(renameGroup(work, first.id, "  ")->name, "Untitled group");
  EXPECT_EQ(renameGroup(work, first.id, " Court case ")->name, "Court case");
  EXPECT_EQ(setGroupColour(work, second.id, "#abcdef")->color, "#abcdef");
  // Unlike "#abcdef", this value is refused with an error.
  EXPECT_THROW(setGroupColour(work, second.id, "red; background: url(x)"), util::Error);

  const std::string before = fileText();
  // An unknown id returns nothing, and the unchanged file text shows that nothing was written.
  EXPECT_FALSE(renameGroup(work, "no-such-id", "x"));
  EXPECT_FALSE(deleteGroup(work, "no-such-id"));
  EXPECT_EQ(fileText(), before);

  const auto listed = listGroups(work);
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].name, "Court case");
  EXPECT_EQ(listed[1].color, "#abcdef");
  // A name matches regardless of case.
  EXPECT_EQ(findGroupByIdOrName(listed, "court CASE").id, first.id);
  EXPECT_EQ(deleteGroup(work, first.id)->name, "Court case");
  EXPECT_EQ(listGroups(work).size(), 1U);
  // The file is an object holding a groups array, two-space indented, with id as each group's
  // first key.
  EXPECT_THAT(fileText(), ::testing::StartsWith("{\n  \"groups\": [\n    {\n      \"id\": "));
}

TEST_F(Groups, AFileAddedAgainFromANewPlaceIsUpdatedNotAddedTwice) {
  const auto group = createGroup(work, "Obituaries", {member("lib", "1890/june.pdf"), member("lib", "1891/july.pdf")});
  auto moved = member("lib", "1890/june.pdf");
  moved.relativePath = "Gazette/1890/june.pdf";
  moved.fileName = "june.pdf";
  // The moved june.pdf has the same library and hash as an existing member, so it replaces that
  // entry in place and keeps first position. The same hash under library "other" is a new member,
  // appended at the end.
  const auto added = addMembers(work, group.id, {moved, member("other", "1890/june.pdf")});
  ASSERT_TRUE(added);
  EXPECT_THAT(paths(*added), ::testing::ElementsAre("Gazette/1890/june.pdf", "1891/july.pdf", "1890/june.pdf"));
  EXPECT_FALSE(added->members[0].addedAt.empty());

  const auto removed = removeMembers(work, group.id, {member("lib", "1891/july.pdf")});
  EXPECT_THAT(paths(*removed), ::testing::ElementsAre("Gazette/1890/june.pdf", "1890/june.pdf"));
  // A member with an invalid hash is refused.
  EXPECT_THROW(addMembers(work, group.id, {{"lib", "not-a-hash", "a.pdf", "a.pdf", ""}}), util::Error);
}

TEST_F(Groups, TheClickedGroupDecidesWhetherARangeGainsOrLosesTheFiles) {
  std::vector<std::string> ids;
  for (const char* name : {"One", "Two", "Three", "Four", "Five"}) ids.push_back(createGroup(work, name).id);
  const std::vector<GroupMember> targets = {member("lib", "a.pdf"), member("lib", "b.pdf")};
  addMembers(work, ids[4], {targets[0]});

  // Groups 2 to 5, group 5 holding only one of the targets: all of them gain both.
  const std::vector<std::string> range(ids.begin() + 1, ids.end());
  // The clicked group 5 holds only a.pdf, so not every target is in it and the whole range from 2
  // to 5 gains both. Group 1 is outside the range and stays empty.
  const auto gained = toggleMembers(work, ids[4], range, targets);
  EXPECT_TRUE(gained.added);
  ASSERT_EQ(gained.changed.size(), 4U);
  for (const auto& group : listGroups(work)) {
    EXPECT_EQ(group.members.size(), group.id == ids[0] ? 0U : 2U) << group.name;
  }
  // Now group 5 holds every target: the same range loses them.
  const auto lost = toggleMembers(work, ids[4], range, targets);
  EXPECT_FALSE(lost.added);
  for (const auto& group : listGroups(work)) EXPECT_TRUE(group.members.empty()) << group.name;
}

TEST_F(Groups, MembersOfARemovedLibraryOrAMovedFileAreKeptAndMarked) {
  const fs::path root = temp / "Gazette";
  fs::create_directories(root / "1890");
  std::ofstream(root / "1890/june.pdf") << "%PDF-1.4";
  std::ofstream(root / "july.pdf") << "%PDF-1.4";
  const auto added = library::addLibrary(context(), root);
  const std::string id = added.library.id;
  const auto group = createGroup(work, "Family", {member(id, "1890/june.pdf"), member(id, "july.pdf"), member("gone", "x.pdf")});

  // After the move, july.pdf's member points at a path that no longer exists and resolves as
  // FileMissing; "gone" names no registered library.
  fs::rename(root / "july.pdf", root / "1890/july.pdf");
  const auto states = [&] {
    std::vector<MemberState> result;
    for (const auto& resolved : resolveMembers(context(), listGroups(work).front())) result.push_back(resolved.state);
    return result;
  };
  EXPECT_THAT(states(), ::testing::ElementsAre(MemberState::Available, MemberState::FileMissing, MemberState::LibraryMissing));
  EXPECT_EQ(resolveMembers(context(), group)[0].libraryName, "Gazette");

  // Once the library is removed every member resolves as LibraryMissing, and unavailableCount over
  // no libraries counts all three.
  library::removeLibrary(context(), id, {});
  EXPECT_THAT(states(), ::testing::Each(MemberState::LibraryMissing));
  EXPECT_EQ(unavailableCount({}, listGroups(work).front()), 3U);
  // Registered again, the folder comes back under its old id and so do its members.
  EXPECT_EQ(library::addLibrary(context(), root).library.id, id);
  EXPECT_THAT(states(), ::testing::ElementsAre(MemberState::Available, MemberState::FileMissing, MemberState::LibraryMissing));
}

// The Groups fixture, run once for each kind of broken file content.
class UnreadableGroupsFile : public Groups, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(UnreadableGroupsFile, IsAnErrorAndIsNeverOverwritten) {
  const std::string content = GetParam().second;
  fs::create_directories(groupsFile(work).parent_path());
  std::ofstream(groupsFile(work), std::ios::binary) << content;
  try {
    listGroups(work);
    ADD_FAILURE() << "read as a groups file";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Format);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("could not be read"));
  }
  // Creating a group fails too, and the broken content must remain as written.
  EXPECT_THROW(createGroup(work, "New"), util::Error);
  EXPECT_EQ(fileText(), content);
}

// Broken means not JSON, not an object, a group or member lacking its id or hash, or two groups
// sharing an id.
INSTANTIATE_TEST_SUITE_P(
    Groups, UnreadableGroupsFile,
    ::testing::Values(std::pair{"NotJson", "{ \"groups\": [ "}, std::pair{"NotAnObject", "[]"},
                      std::pair{"GroupWithoutId", R"({"groups": [{"name": "x", "members": []}]})"},
                      std::pair{"MemberWithoutHash", R"({"groups": [{"id": "a", "name": "x", "members": [{"libraryId": "l"}]}]})"},
                      std::pair{"TwoGroupsOneId", R"({"groups": [{"id": "a", "name": "x", "members": []}, {"id": "a", "name": "y", "members": []}]})"}),
    [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace quillmark::groups
