// A window's queue through the bridge: saved under the window's own session, offered to the next
// window once the first is closed, and taken by only one of two windows that restore it.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/window_sessions.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Runs a command as the given window and parses its JSON reply; a failed reply becomes a test
// failure and returns a null Json, so later checks fail on their own instead of throwing inside
// parse.
Json call(const std::string& window, const char* command, const Json& args = Json::object()) {
  CommandContext context{window, nullptr};
  const CommandReply reply = CommandTable::standard().run(command, args.dump(), context);
  EXPECT_TRUE(reply.ok) << command << ": " << reply.payload;
  return reply.ok ? Json::parse(reply.payload) : Json();
}

TEST(QueueCommands, AClosedWindowsQueueIsOfferedToTheNextAndTakenOnce) {
  quillmark::testing::TempFolder home;
  const auto letters = home / "Letters";
  std::filesystem::create_directories(letters);
  std::ofstream(letters / "one.jpg") << "jpeg";
  std::ofstream(letters / "two.jpg") << "jpeg";

  // The ids a and b are what the order passed to queue_save names, so the order refers to these
  // two entries.
  const Json one = {{"id", "a"}, {"name", "one.jpg"}, {"path", (letters / "one.jpg").string()}, {"type", "image"}};
  const Json two = {{"id", "b"}, {"name", "two.jpg"}, {"path", (letters / "two.jpg").string()}, {"type", "image"}};
  call("win-queue-1", "queue_save", {{"order", {"a", "b"}}, {"entries", {one, two}}});
  call("win-queue-1", "queue_source_folder", {{"path", letters.string()}});
  // The same, still open window asking to restore at start gets its own saved queue under
  // restored, not an offer, which is what a page reload sees.
  const Json reload = call("win-queue-1", "queue_restore_at_start");
  ASSERT_TRUE(reload["restored"].is_object()) << reload;
  EXPECT_EQ(reload["restored"]["files"].size(), 2u) << "a reload keeps the window's session";

  // Once win-queue-1's session ends its saved queue has no owner, which is why the next window is
  // offered it with reason orphan.
  endWindowSession("win-queue-1");
  const Json offer = call("win-queue-2", "queue_restore_at_start")["offer"];
  ASSERT_TRUE(offer.is_object());
  EXPECT_EQ(offer["reason"], "orphan");
  EXPECT_EQ(offer["count"], 2);
  EXPECT_EQ(offer["sourceName"], "Letters");

  // Taking the offer hands win-queue-2 the files in saved order, so the first entry is one.jpg.
  const Json taken = call("win-queue-2", "queue_restore_offered", {{"sid", offer["sid"]}});
  EXPECT_EQ(taken["files"].size(), 2u);
  EXPECT_EQ(taken["files"][0]["path"], (letters / "one.jpg").string());
  // A second window naming the same sid gets takenElsewhere instead of the files, so one queue
  // never ends up in two windows.
  const Json late = call("win-queue-3", "queue_restore_offered", {{"sid", offer["sid"]}});
  EXPECT_TRUE(late["takenElsewhere"].get<bool>()) << late;
  EXPECT_TRUE(call("win-queue-3", "queue_restore_at_start")["offer"].is_null()) << "window 2 is open";

  // Clearing empties the queue before its holder ends, so the window that starts after every
  // session has ended finds nothing to offer.
  call("win-queue-2", "queue_clear");
  endWindowSession("win-queue-2");
  endWindowSession("win-queue-3");
  EXPECT_TRUE(call("win-queue-4", "queue_restore_at_start")["offer"].is_null()) << "a cleared queue is not offered";
  endWindowSession("win-queue-4");
}

TEST(QueueCommands, TheOfferedSessionMustBeNamed) {
  CommandContext context{"win-queue-5", nullptr};
  // With no sid at all the command is refused; only the DataError prefix of the payload is
  // checked.
  const CommandReply reply = CommandTable::standard().run("queue_discard", "{}", context);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload.rfind("DataError: ", 0), 0u) << reply.payload;
  // A sid that names no offered session is refused as well.
  const CommandReply bad = CommandTable::standard().run("queue_discard", R"({"sid":"x:y"})", context);
  EXPECT_FALSE(bad.ok);
  endWindowSession("win-queue-5");
}

}  // namespace
}  // namespace quillmark::host
