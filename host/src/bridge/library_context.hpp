#pragma once
// The Library as a bridge command reaches it: the working folder, the app database, and the
// window's Activity Log, where the lines reach that window as "qm:library-log" {entry}.

#include "core/library/library_context.hpp"
#include "host/src/bridge/command_table.hpp"

namespace quillmark::host {

// Throws util::Error (Invalid, name "Operation") "Select a working folder first." without one.
library::LibraryContext libraryContextFor(const CommandContext& command);

}  // namespace quillmark::host
