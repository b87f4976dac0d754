/*
 * Persists the settings part under one key of the database's LocalStorage table. load parses the
 * part and rewrites it when the stored version differs, and save overwrites the whole part.
 * saveChanges and changeSettings each do their read, merge and write inside one database_.update
 * callback. That callback receives the stored text and returns the text to store, so the merge
 * works against whatever another process stored meanwhile. applyChanges is the three-way merge
 * that saveChanges relies on.
 */
#include "core/state/settings_store.hpp"

#include "core/platform/app_database.hpp"

namespace quillmark::state {

using Json = nlohmann::ordered_json;
using platform::KeyValueTable;

namespace {

// Writes into `target` what changed from `before` to `after`: objects field by field (a field
// `after` dropped is dropped), anything else whole.
void applyChanges(Json& target, const Json& before, const Json& after) {
  // If any side is not an object, `after` is taken whole.
  if (!before.is_object() || !after.is_object() || !target.is_object()) {
    target = after;
    return;
  }
  // Example: before {a:1,b:2}, after {a:1,b:3}, target {a:1,b:5,c:9} gives {a:1,b:3,c:9}. The
  // unchanged a is skipped, b comes from after, and c is left as it was.
  for (const auto& [key, value] : after.items()) {
    const auto old = before.find(key);
    // A field equal in before and after was not changed by this window, so the stored value,
    // possibly another writer's, stays.
    if (old != before.end() && *old == value) continue;
    // For a new field, or one the target lacks, there is nothing to merge into, so it is copied
    // whole.
    if (old == before.end() || !target.contains(key)) {
      target[key] = value;
    } else {
      applyChanges(target[key], *old, value);
    }
  }
  // Fields this window removed are removed from the target, even if another writer changed them.
  for (const auto& [key, value] : before.items()) {
    if (!after.contains(key)) target.erase(key);
  }
}

}  // namespace

SettingsStore::SettingsStore(platform::AppDatabase& database) : database_(database) {}

LoadedSettings SettingsStore::load(std::chrono::system_clock::time_point now) {
  const std::optional<std::string> text = database_.get(KeyValueTable::LocalStorage, kSettingsStorageKey);
  ParsedSettingsPart parsed = parseSettingsPart(text, now);
  LoadedSettings loaded{text, parsed.version, std::move(parsed.state)};
  // Only a present text of another version is rewritten. A missing text stays missing, so loading
  // never creates the key.
  if (parsed.present && parsed.version != kSettingsVersion) {
    loaded.text = settingsPartText(loaded.state);
    database_.set(KeyValueTable::LocalStorage, kSettingsStorageKey, *loaded.text);
  }
  return loaded;
}

std::pair<std::string, bool> SettingsStore::save(const nlohmann::ordered_json& state) {
  const std::string text = settingsPartText(state);
  bool written = false;
  database_.update(KeyValueTable::LocalStorage, kSettingsStorageKey, [&](const std::optional<std::string>& stored) {
    // `written` reports whether the stored text differed. The same text is returned either way.
    written = stored != text;
    return text;
  });
  return {text, written};
}

std::pair<std::string, bool> SettingsStore::saveChanges(const nlohmann::ordered_json& base,
                                                        const nlohmann::ordered_json& state) {
  const auto now = std::chrono::system_clock::now();
  // Both snapshots go through the same normalisation as the stored part, so fields that differ
  // only by defaults compare equal in applyChanges.
  const Json before = settingsPartFromState(base, now);
  const Json after = settingsPartFromState(state, now);
  bool written = false;
  const auto text = database_.update(
      KeyValueTable::LocalStorage, kSettingsStorageKey, [&](const std::optional<std::string>& stored) {
        // The merge is made over what is stored at this moment, not over `base`.
        Json merged = parseSettingsPart(stored, now).state;
        applyChanges(merged, before, after);
        // The merged part is normalised again, so the stored text is always a normalised part.
        std::string changed = settingsPartText(settingsPartFromState(merged, now));
        written = stored != changed;
        return changed;
      });
  // An empty string when update yields no text.
  return {text.value_or(std::string()), written};
}

nlohmann::ordered_json SettingsStore::settings(std::chrono::system_clock::time_point now) {
  // Goes through load, so merely reading settings can migrate and rewrite an old-version text.
  return load(now).state["settings"];
}

nlohmann::ordered_json SettingsStore::changeSettings(const SettingsChange& change) {
  const auto now = std::chrono::system_clock::now();
  Json settings;
  database_.update(KeyValueTable::LocalStorage, kSettingsStorageKey, [&](const std::optional<std::string>& stored) {
    Json state = parseSettingsPart(stored, now).state;
    // `change` receives the normalised settings. If it throws, the callback exits before any text
    // is returned.
    settings = change(state["settings"]);
    state["settings"] = settings;
    // Stored with the current version and keys blanked. The record returned to the caller is what
    // `change` produced, so it may still carry keys the stored text does not.
    return settingsPartText(state);
  });
  return settings;
}

void SettingsStore::saveSettings(const nlohmann::ordered_json& settings) {
  // The stored record passed to the callback is ignored.
  changeSettings([&](const Json&) { return settings; });
}

}  // namespace quillmark::state
