// Commands about the application itself.

#include "core/build_config.hpp"
#include "core/state/providers.hpp"
#include "host/src/bridge/command_table.hpp"

namespace quillmark::host {

void addAppCommands(CommandTable& table) {
  // app_info {} -> {version}: the running application's version, for the interface's footer.
  table.add("app_info", [](const nlohmann::json&, CommandContext& context) {
    return nlohmann::json{{"version", build::kVersion}, {"window", context.windowLabel}};
  });
  // providers_table {} -> [{id, label, shortLabel, keyNeeded, batchJobs, serverAddress,
  // modelCatalogue, recommended}]: the core's provider table, which every screen reads.
  table.add("providers_table", [](const nlohmann::json&, CommandContext&) {
    return nlohmann::json(state::providerTableJson());
  });
}

}  // namespace quillmark::host
