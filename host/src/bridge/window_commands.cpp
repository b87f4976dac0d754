// Commands about windows, the menu, the theme and native pickers.

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include "core/util/error.hpp"

#include <cstdlib>
#include <set>

namespace quillmark::host {
namespace {

// The menu actions a forwarded key may perform; exit and the save-folder items are not.
const std::set<std::string>& shortcutActions() {
  static const std::set<std::string> actions = {"new-window", "close-window", "zoom-in", "zoom-out",
                                                "zoom-reset"};
  return actions;
}

std::string stringArgument(const nlohmann::json& args, const char* name) {
  const auto value = args.find(name);
  return value != args.end() && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace

void addWindowCommands(CommandTable& table) {
  // menu_shortcut {id}: a menu action for a key the page forwarded; others are ignored.
  table.add("menu_shortcut", [](const nlohmann::json& args, CommandContext& context) {
    const std::string id = stringArgument(args, "id");
    if (shortcutActions().count(id)) context.requireServices().performMenuAction(context.windowLabel, id);
    return nlohmann::json();
  });
  // remember_theme {theme}: the theme new windows' frames start with.
  table.add("remember_theme", [](const nlohmann::json& args, CommandContext& context) {
    context.requireServices().rememberTheme(stringArgument(args, "theme"));
    return nlohmann::json();
  });
  // set_window_theme {theme}: this window's frame and menu follow the page's theme.
  table.add("set_window_theme", [](const nlohmann::json& args, CommandContext& context) {
    context.requireServices().setWindowTheme(context.windowLabel, stringArgument(args, "theme"));
    return nlohmann::json();
  });
  // pick_folder {title, startIn?} -> path or null when cancelled.
  table.add("pick_folder", [](const nlohmann::json& args, CommandContext& context) {
    const auto path = context.requireServices().pickFolder(context.windowLabel, stringArgument(args, "title"),
                                                     stringArgument(args, "startIn"));
    return path ? nlohmann::json(*path) : nlohmann::json();
  });
  // open_external {url}: a link to an outside page opens in the default browser (http, https,
  // mailto, tel only).
  table.add("open_external", [](const nlohmann::json& args, CommandContext& context) {
    context.requireServices().openExternal(stringArgument(args, "url"));
    return nlohmann::json();
  });
}

void addTestCommands(CommandTable& table) {
  // Only end-to-end tests set QUILLMARK_TEST_HOOKS; the native windows and menu are otherwise
  // out of the page's reach. Read-only.
  const char* hooks = std::getenv("QUILLMARK_TEST_HOOKS");
  if (!hooks || std::string(hooks) != "1") return;
  table.add("test_describe_windows", [](const nlohmann::json&, CommandContext& context) {
    return context.requireServices().describeWindows();
  });
}

}  // namespace quillmark::host
