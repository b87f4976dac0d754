// Groups through the bridge: what the page sends becomes the core's change and its reply, every
// change tells every window, bad arguments and an unreadable groups file are named errors, and a
// declined question deletes nothing.

#include "core/platform/app_database.hpp"
#include "core/storage/handle_store.hpp"
#include "core/storage/working_folder.hpp"
#include "host/src/bridge/command_table.hpp"
#include "tests/host/recording_services.hpp"
#include "tests/support/temp_folder.hpp"

#include <gmock/gmock.h>

#include <fstream>

namespace quillmark::host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A member whose library id matches nothing, so the group created with it counts one unavailable
// member. docHash is forty hex digits, the form that the bad-hash case breaks.
const Json kMember = {{"libraryId", "lib-gone"},
                      {"docHash", "0123456789abcdef0123456789abcdef01234567"},
                      {"relativePath", "1890/june.pdf"},
                      {"fileName", "june.pdf"}};

class GroupCommands : public ::testing::Test {
protected:
  // HOME and XDG_DATA_HOME are already set by the members below, so the shared app database and
  // the working folder belong to this test's own home.
  void SetUp() override {
    fs::create_directories(home / "work");
    storage::HandleStore handles(platform::AppDatabase::shared());
    storage::selectWorkingFolder(handles, home / "work");
  }

  CommandReply call(const char* command, const Json& args) {
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  // Returns null JSON on failure, so a later at() throws instead of reading an unrelated value.
  // The EXPECT records the payload.
  Json ok(const char* command, const Json& args) {
    const auto reply = call(command, args);
    EXPECT_TRUE(reply.ok) << command << ": " << reply.payload;
    return reply.ok ? Json::parse(reply.payload) : Json();
  }

  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  RecordingServices services;
};

TEST_F(GroupCommands, ChangesReplyWithTheGroupAndTellEveryWindow) {
  // Example: the name is trimmed from "  Family " to "Family", the first colour is assigned, and
  // the one member counts as unavailable.
  const Json created = ok("groups_create", {{"name", "  Family "}, {"members", {kMember}}});
  EXPECT_EQ(created.at("name"), "Family");
  EXPECT_EQ(created.at("displayColor"), "#E5484D");
  EXPECT_EQ(created.at("unavailableCount"), 1);
  const std::string id = created.at("id");

  // The unknown group id is passed over. The member was already in the group, so the toggle
  // removes it and reports added as false.
  const Json toggled = ok("groups_toggle_members", {{"id", id}, {"groupIds", {id, "no-such-group"}}, {"members", {kMember}}});
  EXPECT_EQ(toggled.at("added"), false);
  EXPECT_TRUE(toggled.at("groups").at(0).at("members").empty());
  // An unknown id gives a successful null reply, not an error.
  EXPECT_EQ(ok("groups_rename", {{"id", "no-such-group"}, {"name", "x"}}), Json());
  EXPECT_EQ(ok("groups_members", {{"id", "no-such-group"}}), Json());

  // RecordingServices declines every question: the group stays.
  EXPECT_EQ(ok("groups_delete", {{"id", id}}), Json({{"deleted", false}}));
  // The declined delete left the group in place, so the list still holds one group.
  EXPECT_EQ(ok("groups_list", Json::object()).size(), 1U);
  // Only the create and the toggle tell the windows. The rename and the read of an unknown id, and
  // the declined delete, send no event.
  EXPECT_EQ(services.eventsNamed("qm:groups-changed").size(), 2U);
}

TEST_F(GroupCommands, BadArgumentsAndAnUnreadableFileAreNamedErrors) {
  const std::string id = ok("groups_create", {{"name", "Family"}}).at("id");
  Json badHash = kMember;
  // A path-like value in place of forty hex digits.
  badHash["docHash"] = "../../etc";
  // Each case breaks one argument: a colour that is not a plain value, a member with a bad hash,
  // and members that are not a list.
  for (const auto& [command, args] : std::vector<std::pair<const char*, Json>>{
           {"groups_set_color", {{"id", id}, {"color", "red; background: url(x)"}}},
           {"groups_toggle_members", {{"id", id}, {"groupIds", {id}}, {"members", {badHash}}}},
           {"groups_create", {{"name", "x"}, {"members", "not a list"}}}}) {
    const auto reply = call(command, args);
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_THAT(reply.payload, ::testing::StartsWith("DataError: ")) << command;
  }
  // Truncated JSON, written into the library folder that the earlier groups_create made.
  std::ofstream(home / "work" / "library" / "groups.json") << "{ \"groups\": [";
  const auto listed = call("groups_list", Json::object());
  EXPECT_FALSE(listed.ok);
  // The message says the file was left untouched, not replaced with an empty one.
  EXPECT_THAT(listed.payload, ::testing::HasSubstr("could not be read (not valid JSON); it was left as it is."));
}

}  // namespace
}  // namespace quillmark::host
