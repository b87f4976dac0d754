/*
 * Gives bridge commands the shared folder-reference store, plus the working folder and settings
 * read anew on each call.
 */
#include "host/src/bridge/core_context.hpp"

#include "core/platform/app_database.hpp"
#include "core/storage/working_folder.hpp"

#include <map>
#include <memory>
#include <mutex>

namespace quillmark::host {

storage::HandleStore& sharedHandles() {
  // One store for each app database the process reaches, as AppDatabase::shared follows the home.
  static std::mutex mutex;
  // Keyed by database address, so each database AppDatabase::shared returns gets its own store;
  // stores are never erased, so returned references stay valid.
  static std::map<platform::AppDatabase*, std::unique_ptr<storage::HandleStore>> stores;
  platform::AppDatabase& database = platform::AppDatabase::shared();
  std::lock_guard lock(mutex);
  std::unique_ptr<storage::HandleStore>& store = stores[&database];
  if (!store) store = std::make_unique<storage::HandleStore>(database);
  return *store;
}

frontend::FrontendContext coreContext() {
  frontend::FrontendContext context;
  // Restored on every call, so a folder changed or removed since the last command is seen.
  context.workingFolder = storage::restoreWorkingFolder(sharedHandles());
  context.handles = &sharedHandles();
  return context;
}

frontend::AppSettings currentSettings() { return frontend::loadAppSettings(platform::AppDatabase::shared()); }

}  // namespace quillmark::host
