// What the settings screen asks of the host beyond the stored settings: the default records its
// Reset buttons write back and the ranges of its sliders (both live in the core, never in the
// page, so quillmark-cli refuses what the screen could not set), and the local
// model server's connection test. The host asks nothing of the network itself: the core's
// allow-listed client sends the test request.

#include "host/src/bridge/command_table.hpp"

#include "core/engine/local_server_test.hpp"
#include "core/engine/provider_client.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_limits.hpp"

namespace quillmark::host {

void addSettingsScreenCommands(CommandTable& table) {
  // settings_defaults {} -> the whole default settings record (every key "").
  table.add("settings_defaults", [](const nlohmann::json&, CommandContext&) {
    return nlohmann::json(state::defaultSettings());
  });
  // settings_limits {} -> {temperature, maxTokens, threadCount}: each {min, max, step}.
  table.add("settings_limits", [](const nlohmann::json&, CommandContext&) { return state::settingsLimitsJson(); });
  // local_server_test {baseUrl, apiKey?} -> {ok, text}: one GET of the server's model list.
  table.add("local_server_test", [](const nlohmann::json& args, CommandContext&) {
    const std::string baseUrl = args.value("baseUrl", std::string());
    const std::string apiKey = args.value("apiKey", std::string());
    const auto result =
        engine::testLocalServer(*engine::defaultClientServices().http, baseUrl, apiKey);
    return nlohmann::json{{"ok", result.ok}, {"text", result.text}};
  });
}

}  // namespace quillmark::host
