// The settings screen's bridge commands: the defaults its resets write back carry no key, and the
// local server test answers every outcome as {ok, text} rather than as a failed command.

#include "host/src/bridge/command_table.hpp"
#include "tests/support/loopback_server.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Serializes the arguments to text and runs the named command through the standard table for
// window "win-1", with no services object.
CommandReply call(const char* command, const Json& args) {
  CommandContext context{"win-1", nullptr};
  return CommandTable::standard().run(command, args.dump(), context);
}

// Resetting writes these defaults back, so every provider's apiKey must be the empty string.
TEST(SettingsScreenCommands, DefaultsHoldEveryProviderWithoutAKey) {
  const CommandReply reply = call("settings_defaults", Json::object());
  ASSERT_TRUE(reply.ok) << reply.payload;
  const Json defaults = Json::parse(reply.payload);
  for (const char* provider : {"openrouter", "google", "openai", "anthropic", "local"}) {
    EXPECT_EQ(defaults["providers"][provider]["apiKey"], "") << provider;
  }
  EXPECT_EQ(defaults["providers"]["local"]["baseUrl"], "http://localhost:11434/v1");
}

TEST(SettingsScreenCommands, LocalServerTestAnswersOutcomesAsResults) {
  testing::LoopbackServer server;
  server.server().Get("/v1/models", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"data":[{"id":"llava:7b"}]})", "application/json");
  });
  server.start();

  // The only route served is /v1/models, so the command has to reach it from a full
  // chat-completions URL and count the one model listed there.
  const CommandReply connected = call("local_server_test", {{"baseUrl", server.baseUrl() + "/v1/chat/completions"}});
  ASSERT_TRUE(connected.ok) << connected.payload;
  EXPECT_EQ(Json::parse(connected.payload), Json({{"ok", true}, {"text", "Connected! 1 model(s) available"}}));

  // An empty base URL is still a successful command; the failure is carried inside as ok:false
  // with a message.
  const CommandReply blank = call("local_server_test", {{"baseUrl", ""}, {"apiKey", "sk-1"}});
  ASSERT_TRUE(blank.ok) << blank.payload;
  EXPECT_EQ(Json::parse(blank.payload), Json({{"ok", false}, {"text", "No base URL configured"}}));

  // A base URL given as a number fails the command itself, and the payload starts with "DataError:
  // ".
  const CommandReply wrongType = call("local_server_test", {{"baseUrl", 11434}});
  EXPECT_FALSE(wrongType.ok);
  EXPECT_EQ(wrongType.payload.rfind("DataError: ", 0), 0u) << wrongType.payload;
}

}  // namespace
}  // namespace quillmark::host
