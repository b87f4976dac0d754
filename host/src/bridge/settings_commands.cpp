// The settings part and the shared local storage, kept in the app database so that every
// window and quillmark-cli see one copy. A change from one window reaches the others at once
// as the host events "qm:settings" and "qm:storage".

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/host_services.hpp"

#include "core/platform/app_database.hpp"
#include "core/state/settings_store.hpp"
#include "core/util/error.hpp"

namespace quillmark::host {
namespace {

using Json = nlohmann::ordered_json;
using platform::KeyValueTable;

platform::AppDatabase& database() { return platform::AppDatabase::shared(); }

// The settings text goes only through settings_save, which keeps keys out of it.
std::string storageKey(const nlohmann::json& key) {
  const std::string name = key.get<std::string>();
  if (name == state::kSettingsStorageKey) {
    throw util::Error(util::ErrorKind::Invalid, "the settings are stored through settings_save", "Data");
  }
  return name;
}

void tellOtherWindows(CommandContext& context, const std::string& name, const Json& payload) {
  if (context.services) context.services->emitEventToOthers(context.windowLabel, name, payload);
}

nlohmann::json loadSettings() {
  const state::LoadedSettings loaded = state::SettingsStore(database()).load();
  return Json{{"text", loaded.text ? Json(*loaded.text) : Json()},
              {"version", loaded.version},
              {"state", loaded.state}};
}

nlohmann::json saveSettings(const nlohmann::json& args, CommandContext& context) {
  const Json state = Json::parse(args.at("state").dump());
  state::SettingsStore store(database());
  // With the part the window last knew, only its own changes are written: a change another
  // window or quillmark-cli made meanwhile stays.
  const auto [text, written] = args.contains("base") ? store.saveChanges(Json::parse(args.at("base").dump()), state)
                                                     : store.save(state);
  const Json normalised = state::parseSettingsPart(text, std::chrono::system_clock::now()).state;
  if (written) tellOtherWindows(context, "qm:settings", Json{{"text", text}, {"state", normalised}});
  // The stored part itself: a change another process made meanwhile reaches the window with it.
  return Json{{"text", text}, {"state", normalised}};
}

void addLocalStorageCommands(CommandTable& table) {
  table.add("local_storage_get", [](const nlohmann::json& args, CommandContext&) {
    nlohmann::json found = nlohmann::json::object();
    for (const auto& key : args.at("keys")) {
      if (auto value = database().get(KeyValueTable::LocalStorage, storageKey(key))) found[key.get<std::string>()] = *value;
    }
    return found;
  });
  table.add("local_storage_set", [](const nlohmann::json& args, CommandContext& context) {
    Json changes = Json::object();
    for (const auto& [key, value] : args.at("items").items()) {
      const std::string name = storageKey(key);
      const auto old = database().get(KeyValueTable::LocalStorage, name);
      database().set(KeyValueTable::LocalStorage, name, value.get<std::string>());
      changes[name] = {{"oldValue", old ? Json(*old) : Json()}, {"newValue", value.get<std::string>()}};
    }
    tellOtherWindows(context, "qm:storage", changes);
    return nlohmann::json();
  });
  table.add("local_storage_remove", [](const nlohmann::json& args, CommandContext& context) {
    Json changes = Json::object();
    for (const auto& key : args.at("keys")) {
      const std::string name = storageKey(key);
      const auto old = database().get(KeyValueTable::LocalStorage, name);
      database().remove(KeyValueTable::LocalStorage, name);
      changes[name] = {{"oldValue", old ? Json(*old) : Json()}, {"newValue", nullptr}};
    }
    tellOtherWindows(context, "qm:storage", changes);
    return nlohmann::json();
  });
  table.add("local_storage_keys", [](const nlohmann::json& args, CommandContext&) {
    return nlohmann::json(database().keys(KeyValueTable::LocalStorage, args.value("prefix", std::string())));
  });
}

}  // namespace

void addSettingsCommands(CommandTable& table) {
  // settings_load {} -> {text, version, state}: the shared settings part, normalised.
  table.add("settings_load", [](const nlohmann::json&, CommandContext&) { return loadSettings(); });
  // settings_save {state, base?} -> {text, state}: stores the settings part with every key
  // blanked; with `base` (the part the window last loaded or wrote) only the fields it changed.
  // Answers the stored part as it is afterwards, normalised.
  table.add("settings_save", [](const nlohmann::json& args, CommandContext& context) {
    return saveSettings(args, context);
  });
  addLocalStorageCommands(table);
}

}  // namespace quillmark::host
