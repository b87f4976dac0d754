/*
 * Checks the bridge's command table from outside: a command name and its arguments as JSON text go
 * in through run, and a CommandReply comes back holding an ok flag and a payload string. One
 * sample table covers each reply form. A second, parameterised table maps each core error kind and
 * error name to the prefix the page sees. The standard table is checked for which names it answers
 * to and for a provider table that matches the interface fixture. Each test builds its own
 * CommandContext with a window label and no services.
 */
#include "core/util/error.hpp"
#include "host/src/bridge/command_table.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::host {
namespace {

// A table with one command of each outcome, so the reply forms are checked in one place.
CommandTable sampleTable() {
  // sampleTable builds a new table on each call, so the parameterised cases share no state.
  CommandTable table;
  // echo returns its parsed arguments together with the window label, so one passing case shows
  // that the arguments were parsed and that the context reached the handler.
  table.add("echo", [](const nlohmann::json& args, CommandContext& context) {
    return nlohmann::json{{"args", args}, {"window", context.windowLabel}};
  });
  // The explicit return type lets a lambda that only throws be added as a handler. The name "Data"
  // appears in the payload as the prefix DataError.
  table.add("named_failure", [](const nlohmann::json&, CommandContext&) -> nlohmann::json {
    throw util::Error(util::ErrorKind::Format, "the page image could not be read", "Data");
  });
  table.add("plain_failure", [](const nlohmann::json&, CommandContext&) -> nlohmann::json {
    // A std::runtime_error carries no kind and no name, so the expected payload is its message
    // alone, with no prefix.
    throw std::runtime_error("disk full");
  });
  table.add("needs_text", [](const nlohmann::json& args, CommandContext&) {
    // at() and get() throw on a missing key or a wrong type. The argument_of_wrong_type case
    // expects run to turn that throw into a DataError that names the command.
    return nlohmann::json(args.at("text").get<std::string>());
  });
  return table;
}

// One row of the table: the command and raw argument text that are sent, then the ok flag and
// exact payload expected back. name becomes the suffix of the test's name.
struct CommandCase {
  const char* name;
  const char* command;
  const char* argsJson;
  bool ok;
  const char* payload;
};

class BridgeReplies : public ::testing::TestWithParam<CommandCase> {};

TEST_P(BridgeReplies, Match) {
  // No services are given, because none of the sample handlers use them.
  CommandContext context{"win-3", nullptr};
  const CommandReply reply = sampleTable().run(GetParam().command, GetParam().argsJson, context);
  EXPECT_EQ(reply.ok, GetParam().ok);
  EXPECT_EQ(reply.payload, GetParam().payload);
}

// Empty argument text is read as an empty object. "{oops" fails to parse and "[1]" parses but is
// not an object, so each gives its own DataError naming echo. An unknown name gives a plain
// message with no prefix.
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeReplies,
    ::testing::Values(
        CommandCase{"success_carries_reply_json", "echo", R"({"a":1})", true,
                    R"({"args":{"a":1},"window":"win-3"})"},
        CommandCase{"empty_arguments_are_an_object", "echo", "", true,
                    R"({"args":{},"window":"win-3"})"},
        CommandCase{"named_error_keeps_its_name", "named_failure", "{}", false,
                    "DataError: the page image could not be read"},
        CommandCase{"other_errors_are_plain_text", "plain_failure", "{}", false, "disk full"},
        CommandCase{"unknown_command", "launch_missiles", "{}", false,
                    "Unknown command: launch_missiles"},
        CommandCase{"arguments_not_json", "echo", "{oops", false,
                    "DataError: the arguments of echo are not valid JSON"},
        CommandCase{"arguments_not_an_object", "echo", "[1]", false,
                    "DataError: the arguments of echo must be an object"},
        CommandCase{"argument_of_wrong_type", "needs_text", R"({"text":5})", false,
                    "DataError: the arguments of needs_text are not what it expects"}),
    [](const auto& info) { return std::string(info.param.name); });

// A core error without a name of its own reaches the page named by its kind; a named one
// keeps its name whatever its kind.
struct KindCase {
  const char* name;
  util::ErrorKind kind;
  // An empty string means the error has no name of its own, so its kind decides the prefix.
  const char* errorName;
  const char* payload;
};

class CoreErrorReplies : public ::testing::TestWithParam<KindCase> {};

TEST_P(CoreErrorReplies, AreNamedForThePage) {
  CommandTable table;
  table.add("fail", [](const nlohmann::json&, CommandContext&) -> nlohmann::json {
    // GetParam can be used inside the handler because run has already called it, and caught what
    // it threw, by the time the reply is returned.
    throw util::Error(GetParam().kind, "it went wrong", GetParam().errorName);
  });
  CommandContext context{"win-1", nullptr};
  const CommandReply reply = table.run("fail", "{}", context);
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.payload, GetParam().payload);
}

// Example: Io with no name gives OperationError, and Provider named RateLimit gives
// RateLimitError. A name wins over any kind, so Invalid named Operation gives OperationError, not
// DataError.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CoreErrorReplies,
    ::testing::Values(KindCase{"invalid", util::ErrorKind::Invalid, "", "DataError: it went wrong"},
                      KindCase{"unreadable", util::ErrorKind::Format, "", "DataError: it went wrong"},
                      KindCase{"io", util::ErrorKind::Io, "", "OperationError: it went wrong"},
                      KindCase{"provider", util::ErrorKind::Provider, "", "OperationError: it went wrong"},
                      KindCase{"internal", util::ErrorKind::Internal, "", "OperationError: it went wrong"},
                      KindCase{"cancelled", util::ErrorKind::Cancelled, "", "AbortError: it went wrong"},
                      KindCase{"named_invalid", util::ErrorKind::Invalid, "Operation",
                               "OperationError: it went wrong"},
                      KindCase{"named_provider", util::ErrorKind::Provider, "RateLimit",
                               "RateLimitError: it went wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StandardTable, ListsTheApplicationCommands) {
  EXPECT_TRUE(CommandTable::standard().contains("app_info"));
  // eval is a name the standard table must not answer to.
  EXPECT_FALSE(CommandTable::standard().contains("eval"));
}

// The interface's tests read the provider table from a fixture; it must be the core's table.
TEST(StandardTable, TheProviderTableIsTheOneTheInterfaceTestsUse) {
  CommandContext context{"win-1", nullptr};
  const CommandReply reply = CommandTable::standard().run("providers_table", "{}", context);
  ASSERT_TRUE(reply.ok) << reply.payload;
  // QUILLMARK_FIXTURES_DIR is a macro supplied to the compiler. Comparing parsed values ignores
  // whitespace and key order.
  std::ifstream fixture(std::string(QUILLMARK_FIXTURES_DIR) + "/providers.json");
  EXPECT_EQ(nlohmann::json::parse(reply.payload), nlohmann::json::parse(fixture))
      << "update tests/fixtures/providers.json with the table";
}

}  // namespace
}  // namespace quillmark::host
