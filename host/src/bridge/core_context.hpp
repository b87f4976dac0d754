#pragma once
// What every bridge command that reaches the core works with: the app database's remembered
// folders and the settings, read once per command.

#include "core/frontend/app_settings.hpp"
#include "core/frontend/run_requests.hpp"
#include "core/storage/handle_store.hpp"

namespace quillmark::host {

// The folder references of the app database; one store serves every command. Thread-safe.
storage::HandleStore& sharedHandles();

// The working folder as it is now (none when unset or gone) with the shared folder references
// and the system's credential store.
frontend::FrontendContext coreContext();

// The settings as they are stored now.
frontend::AppSettings currentSettings();

}  // namespace quillmark::host
