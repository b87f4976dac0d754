// quillmark-cli paths: where this user's settings and data live.

#include "cli/output.hpp"
#include "cli/flags.hpp"
#include "core/platform/app_paths.hpp"

namespace quillmark::cli {

int runPaths(const Operands&, const CommonOptions& common) {
  const platform::AppPaths paths = platform::appPaths();
  // `ordered_json` keeps insertion order, so JSON and text both list settings, database, cache and
  // downloads in that order.
  const nlohmann::ordered_json rows = {
      {"settings", platform::hostSettingsFile().string()},
      {"database", platform::appDatabaseFile().string()},
      {"cache", paths.cacheFolder.string()},
      {"downloads", paths.downloadsFolder.string()},
  };
  if (common.json) {
    printJsonLine(rows);
    return kExitSuccess;
  }
  // `get<std::string>` works for every row because every value above was stored as a string.
  for (const auto& [name, value] : rows.items()) {
    printLine(name + ": " + value.get<std::string>());
  }
  return kExitSuccess;
}

Verb pathsVerb() {
  return makeVerb<Operands>({
      .name = "paths",
      .summary = "Show where settings, the app database and downloads live",
      .operands = "",
      .description = "Prints the host settings file, the app database, the cache folder and the\n"
                     "default downloads folder of the current user.",
      .exitStatus = "Exit status: 0 success, 2 usage error.",
      .run = runPaths,
  });
}

}  // namespace quillmark::cli
