#include "host/src/bridge/core_context.hpp"

#include "core/platform/app_database.hpp"
#include "core/storage/working_folder.hpp"

namespace quillmark::host {

storage::HandleStore& sharedHandles() {
  static storage::HandleStore handles(platform::AppDatabase::shared());
  return handles;
}

frontend::FrontendContext coreContext() {
  frontend::FrontendContext context;
  context.workingFolder = storage::restoreWorkingFolder(sharedHandles());
  context.handles = &sharedHandles();
  return context;
}

frontend::AppSettings currentSettings() { return frontend::loadAppSettings(platform::AppDatabase::shared()); }

}  // namespace quillmark::host
