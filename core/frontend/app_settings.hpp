#pragma once
// The settings record as the desktop host and quillmark-cli use it: read once per command,
// typed, with every default filled in. Nothing outside the state module reads the record's
// JSON; the host and the CLI take their values from here.

#include "core/engine/transcribe_page.hpp"
#include "core/results/export_settings.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::platform {
class AppDatabase;
}

namespace quillmark::frontend {

struct AppSettings {
  std::string selectedProvider;             // always a provider of the table
  std::vector<std::string> selectedModels;  // the first is the primary; blanks left out
  int threadCount = 2;                      // within 1 to 5
  bool linePositions = false;
  bool batchMode = false;  // `runMode` "batch": in force only for a provider with batch jobs
  results::ExportSettings exports;
  std::string cleanupPrompt;  // the clean-up template in use; empty means the default
  // Every provider of the table with its record; keys are never here (they live in the
  // credential store) so `apiKey` is always empty.
  std::map<std::string, engine::ProviderSettings, std::less<>> providers;

  // The record of `provider`. Throws util::Error (Invalid) "Unknown provider: {id}".
  const engine::ProviderSettings& provider(std::string_view provider) const;
};

// From a normalised settings record (state::SettingsStore::settings()). Never throws: mistyped
// fields keep their defaults.
AppSettings appSettingsFrom(const nlohmann::ordered_json& settings);

// The stored settings of this user. Throws util::Error (Io) when the database fails.
AppSettings loadAppSettings(platform::AppDatabase& database);

}  // namespace quillmark::frontend
