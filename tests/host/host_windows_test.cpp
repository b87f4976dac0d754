/*
 * Checks the desktop host's window-level pieces under Qt's offscreen platform. A table of bridge
 * commands runs against a recording HostServices, and each case compares both the reply and the
 * ordered host calls. The menu bar builder is checked for the enabled state of its items, their
 * identifiers and its JSON description. A later launch is checked handing its folder and arguments
 * to the instance already listening. The Qt tests call application() first because widgets and
 * local sockets need a QApplication.
 */
#include "host/src/app/menu_bar.hpp"
#include "host/src/app/single_instance.hpp"
#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"
#include "tests/support/temp_folder.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

// Builds the one QApplication on the first call and returns it on later calls. The platform
// variable must be set before the constructor runs. argc and argv are static because QApplication
// keeps referring to them for its whole lifetime.
QApplication& application() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "host_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// Records what the bridge asked of the host.
class RecordingServices : public HostServices {
public:
  // Each host call appends one text line, so the tests compare the exact calls and their order.
  std::vector<std::string> calls;
  void emitEvent(const std::optional<std::string>&, const std::string& name, const nlohmann::json&) override {
    calls.push_back("event " + name);
  }
  void emitEventToOthers(const std::string& label, const std::string& name, const nlohmann::json&) override {
    calls.push_back("event-others " + label + " " + name);
  }
  std::optional<std::string> pickFolder(const std::string& label, const std::string& title,
                                        const std::string&) override {
    calls.push_back("pick " + label + " " + title);
    // Answers as a cancelled picker would, so the pick_folder case expects a null reply.
    return std::nullopt;
  }
  void performMenuAction(const std::string&, const std::string& id) override { calls.push_back("menu " + id); }
  void rememberTheme(const std::string& theme) override { calls.push_back("remember " + theme); }
  void setWindowTheme(const std::string& label, const std::string& theme) override {
    calls.push_back("window-theme " + label + " " + theme);
  }
  void openExternal(const std::string& url) override { calls.push_back("open " + url); }
  nlohmann::json describeWindows() override { return nlohmann::json::array(); }
};

// One bridge call: the command, its JSON arguments, the expected reply payload and the host calls
// expected, in order. The name becomes the test's suffix.
struct BridgeCase {
  const char* name;
  const char* command;
  const char* argsJson;
  const char* reply;
  std::vector<std::string> calls;
};

class WindowCommands : public ::testing::TestWithParam<BridgeCase> {};

TEST_P(WindowCommands, ReachTheHostOnlyForWhatTheyMayDo) {
  RecordingServices services;
  // The label win-2 is what the theme and picker cases expect to see in their host calls.
  CommandContext context{"win-2", &services};
  const CommandReply reply = CommandTable::standard().run(GetParam().command, GetParam().argsJson, context);
  EXPECT_TRUE(reply.ok) << reply.payload;
  EXPECT_EQ(reply.payload, GetParam().reply);
  // An empty expected list means the command must not reach the host at all.
  EXPECT_EQ(services.calls, GetParam().calls);
}

// "exit", "set-save-folder" and an unknown id all succeed with null yet make no host call, so
// menu_shortcut passes on only the identifiers it accepts.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowCommands,
    ::testing::Values(
        BridgeCase{"new_window", "menu_shortcut", R"({"id":"new-window"})", "null", {"menu new-window"}},
        BridgeCase{"zoom_in", "menu_shortcut", R"({"id":"zoom-in"})", "null", {"menu zoom-in"}},
        BridgeCase{"exit_is_not_a_shortcut", "menu_shortcut", R"({"id":"exit"})", "null", {}},
        BridgeCase{"save_folder_is_not_a_shortcut", "menu_shortcut", R"({"id":"set-save-folder"})", "null", {}},
        BridgeCase{"unknown_id", "menu_shortcut", R"({"id":"launch"})", "null", {}},
        BridgeCase{"theme_for_this_window", "set_window_theme", R"({"theme":"dark"})", "null",
                   {"window-theme win-2 dark"}},
        BridgeCase{"picker_cancelled", "pick_folder", R"({"title":"Pick"})", "null", {"pick win-2 Pick"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuBar, ClearSaveFolderFollowsTheFolderAndItemsCarryTheirIdentifiers) {
  application();
  QWidget window;
  std::vector<QString> picked;
  // Two bars on one window. The flag decides whether clear-save-folder starts enabled.
  QMenuBar* without = buildMenuBar(&window, false, [&](const QString& id) { picked.push_back(id); });
  QMenuBar* with = buildMenuBar(&window, true, [&](const QString& id) { picked.push_back(id); });
  const auto enabled = [](const QMenuBar& bar) {
    // Menu actions are found by object name, which is the same identifier the callback receives.
    return bar.findChild<QAction*>(QStringLiteral("clear-save-folder"))->isEnabled();
  };
  EXPECT_FALSE(enabled(*without));
  EXPECT_TRUE(enabled(*with));
  // Triggering an action calls back with its identifier, not its text.
  with->findChild<QAction*>(QStringLiteral("zoom-out"))->trigger();
  EXPECT_EQ(picked, std::vector<QString>{QStringLiteral("zoom-out")});
  const nlohmann::json described = describeMenuBar(*with);
  // describeMenuBar yields menus in order, each with an items list carrying text and shortcut, so
  // these indexes pin item positions.
  EXPECT_EQ(described[0]["items"][3]["text"], "Set Save Folder\u2026");
  EXPECT_EQ(described[2]["items"][1]["shortcut"], "Ctrl+=");
}

TEST(SingleInstance, ALaterProcessHandsOverItsFolderAndArguments) {
  application();
  testing::TempFolder runtime;
  // Points the runtime folder at an empty temp folder before any hand-over is tried.
  testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
  // Hand-over returns false while no instance listens.
  EXPECT_FALSE(SingleInstance::handOver("/home/a", {"x"})) << "nobody listens yet";
  SingleInstance first;
  ASSERT_TRUE(first.listen());
  QString received;
  QObject::connect(&first, &SingleInstance::activated, [&](const QString& message) { received = message; });
  // The message arrives asynchronously. The loop below pumps events for up to 5 seconds until
  // activated has set it.
  EXPECT_TRUE(SingleInstance::handOver("/home/a", {"--flag", "file.pdf"}));
  QElapsedTimer timer;
  timer.start();
  while (received.isEmpty() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The folder and each argument are joined by '|' in the order given.
  EXPECT_EQ(received, QStringLiteral("/home/a|--flag|file.pdf"));
}

}  // namespace
}  // namespace quillmark::host
