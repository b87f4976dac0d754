// The updater through the bridge: the offer from a loopback update host, the "Update available"
// question built from it, and an install that fails showing "Update failed" without restarting.

#include "host/src/bridge/command_table.hpp"

#include "tests/host/recording_services.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Records every question as a single line "window: title | message | accept / reject" and declines
// it by returning false. It also records each error shown and each restart target, without
// restarting anything.
class UpdateServices : public RecordingServices {
public:
  bool askChoice(const std::string& window, const ChoiceQuestion& question) override {
    asked.push_back(window + ": " + question.title + " | " + question.message + " | " + question.acceptText +
                    " / " + question.rejectText);
    return false;
  }
  void showError(const std::string& window, const std::string& title, const std::string& message) override {
    errors.push_back(window + ": " + title + " | " + message);
  }
  void restartInto(const std::string& program) override { restarted.push_back(program); }

  std::vector<std::string> asked;
  std::vector<std::string> errors;
  std::vector<std::string> restarted;
};

// Starts a loopback host that serves `description` at /quillmark/latest.json. The string is read
// on every request, so each test sets it after construction and before calling update_check.
class UpdateCommands : public ::testing::Test {
protected:
  UpdateCommands() {
    server.server().Get("/quillmark/latest.json", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(description, "application/json");
    });
    server.start();
    // Created only after start() because the server's base URL is not known until then. The
    // variable points the updater at this server.
    endpoint = std::make_unique<testing::ScopedEnvironment>("QUILLMARK_ENDPOINT_UPDATES", server.baseUrl());
  }

  CommandReply run(const std::string& command, const Json& args = Json::object()) {
    CommandContext context{"win-1", &services};
    return CommandTable::standard().run(command, args.dump(), context);
  }

  // Members are built in this order, so HOME and the XDG data and cache folders are redirected
  // into the temp folder before the server and the commands run.
  testing::TempFolder home;
  testing::ScopedEnvironment homeVariable{"HOME", home.path().string()};
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", (home / ".local/share").string()};
  testing::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", (home / ".cache").string()};
  testing::LoopbackServer server;
  std::unique_ptr<testing::ScopedEnvironment> endpoint;
  std::string description;
  UpdateServices services;
};

TEST_F(UpdateCommands, OfferIsAskedAboutAndAFailedInstallSaysSoWithoutRestarting) {
  // Only the URL and signature fields of a package are given. The install later fails because of
  // where the test binary runs, whatever these hold.
  const Json portable = {{"url", "/quillmark/quillmark-portable.tar.zst"}, {"signature", "unused"}};
  description = Json{{"version", "2099.1.1"}, {"date", "2099-01-01"}, {"notes", "All new"},
                     {"packages", {{"portable", portable}}}}.dump();
  const CommandReply offer = run("update_check", {{"forced", true}});
  ASSERT_TRUE(offer.ok) << offer.payload;
  const Json offered = Json::parse(offer.payload);
  EXPECT_EQ(offered["version"], "2099.1.1");
  EXPECT_EQ(offered["body"], "All new");
  // The running version is read from the reply so the expected question text can include it.
  const std::string current = offered["currentVersion"];

  // update_ask shows the question built from the last offer. Because askChoice declines, the reply
  // is accepted:false.
  EXPECT_EQ(run("update_ask").payload, R"({"accepted":false})");
  EXPECT_EQ(services.asked, std::vector<std::string>{"win-1: Update available | Quillmark 2099.1.1 is available. You have " +
                                                     current + ".\n\nThe app will close while it installs, then reopen. | "
                                                               "Update Now / Later"});

  // The test binary is no installed copy, so nothing may be installed over it.
  const CommandReply install = run("update_install");
  EXPECT_FALSE(install.ok);
  EXPECT_NE(install.payload.find("could not be installed"), std::string::npos) << install.payload;
  // The failure is also shown to the user in the asking window, and the check below makes sure no
  // restart was attempted.
  EXPECT_EQ(services.errors, std::vector<std::string>{"win-1: Update failed | The update could not be installed. You "
                                                      "can download the latest version manually."});
  EXPECT_TRUE(services.restarted.empty());
}

TEST_F(UpdateCommands, NothingNewerLeavesNothingToInstall) {
  // An offered version older than the running one yields a null offer.
  description = R"({"version": "2000.1.1"})";
  const CommandReply offer = run("update_check", {{"forced", true}});
  ASSERT_TRUE(offer.ok) << offer.payload;
  EXPECT_EQ(offer.payload, "null");
  // Installing with no offer held fails with a DataError and shows no error dialog.
  EXPECT_EQ(run("update_install").payload, "DataError: No update has been offered");
  EXPECT_TRUE(services.errors.empty());
}

}  // namespace
}  // namespace quillmark::host
