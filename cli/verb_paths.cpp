// quillmark-cli paths: where this user's settings and data live.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "core/platform/app_paths.hpp"

namespace quillmark::cli {

int runPaths(const VerbArguments& arguments) {
  if (!arguments.rest.empty()) throw UsageError{"paths takes no arguments"};
  const platform::AppPaths paths = platform::appPaths();
  const nlohmann::ordered_json rows = {
      {"settings", platform::hostSettingsFile().string()},
      {"database", platform::appDatabaseFile().string()},
      {"cache", paths.cacheFolder.string()},
      {"downloads", paths.downloadsFolder.string()},
  };
  if (arguments.common.json) {
    printJsonLine(rows);
    return kExitSuccess;
  }
  for (const auto& [name, value] : rows.items()) {
    printLine(name + ": " + value.get<std::string>());
  }
  return kExitSuccess;
}

}  // namespace quillmark::cli
